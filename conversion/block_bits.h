#ifndef QUORVANE_CONVERSION_BLOCK_BITS_H_
#define QUORVANE_CONVERSION_BLOCK_BITS_H_

#include <cstdint>

// Bit work the two filters share when they classify text eight bytes at a
// time held in one 64-bit number, and read masks of 64 bytes, bit i standing
// for byte i.

namespace quorvane {

inline constexpr std::uint64_t kOnes = 0x0101010101010101;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080;

// The eight bytes from `p`, the first in the lowest byte. Written out so that
// compilers see one load (and a byte swap on big-endian machines).
inline std::uint64_t LoadWord(const char* p) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
  return std::uint64_t{b[0]} | std::uint64_t{b[1]} << 8 |
         std::uint64_t{b[2]} << 16 | std::uint64_t{b[3]} << 24 |
         std::uint64_t{b[4]} << 32 | std::uint64_t{b[5]} << 40 |
         std::uint64_t{b[6]} << 48 | std::uint64_t{b[7]} << 56;
}

// The high bit of each byte of `word` that equals `c`; the sum cannot carry
// from one byte into the next.
inline std::uint64_t BytesEqual(std::uint64_t word, unsigned char c) {
  std::uint64_t x = word ^ (kOnes * c);
  return ~(((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

// The high bits of the eight bytes as eight bits, the first byte's lowest.
inline std::uint64_t GatherHighBits(std::uint64_t high_bits) {
  return ((high_bits >> 7) * 0x0102040810204080) >> 56;
}

// The index of the lowest bit set in `bits`, which is not 0.
inline int LowestBit(std::uint64_t bits) {
#if defined(__GNUC__)
  return __builtin_ctzll(bits);
#else
  int n = 0;
  for (; (bits & 1) == 0; bits >>= 1) ++n;
  return n;
#endif
}

// The index of the highest bit set in `bits`, which is not 0.
inline int HighestBit(std::uint64_t bits) {
#if defined(__GNUC__)
  return 63 - __builtin_clzll(bits);
#else
  int n = 63;
  for (; (bits >> 63) == 0; bits <<= 1) --n;
  return n;
#endif
}

// The number of bits set in `bits`.
inline int CountBits(std::uint64_t bits) {
#if defined(__GNUC__)
  return __builtin_popcountll(bits);
#else
  int n = 0;
  for (; bits != 0; bits &= bits - 1) ++n;
  return n;
#endif
}

// Bits of the bytes that lie in a comment: from the first ";" of a line up to
// its line end. `open` says the block starts inside a comment. Adding a ";"
// bit to the run of non-line-end bits it stands in clears the run from there
// up and carries into the line end; later ";" bits of the run are set again
// by the same sum, hence the final or.
inline std::uint64_t CommentBits(std::uint64_t line_ends,
                                 std::uint64_t semicolons, bool open) {
  std::uint64_t text = ~line_ends;
  std::uint64_t sum = text + semicolons + (open ? 1 : 0);
  return (text & ~sum) | semicolons;
}

}  // namespace quorvane

#endif  // QUORVANE_CONVERSION_BLOCK_BITS_H_
