#include "conversion/source_filter.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64) || \
    (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define QUORVANE_SOURCE_FILTER_SSE2 1
#endif

namespace quorvane {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// The bytes of `word` equal to `c`, each marked by its high bit; exact for
// every byte, not only the first.
std::uint64_t EqualBytes(std::uint64_t word, unsigned char c) {
  std::uint64_t x = word ^ (kOnes * c);
  return ~(((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

#if defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__)
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
#elif defined(_WIN32)
constexpr bool kLittleEndian = true;
#else
constexpr bool kLittleEndian = false;
#endif

// Whether `text` holds a "." (or, with `colons`, a ":") before its first
// ";". Most program lines hold neither. On a little-endian machine eight
// bytes at a time tell that quickly, the word that holds the first of them
// telling which comes first, and the last few bytes are read as the end of
// a whole word; elsewhere a byte at a time.
template <bool colons>
bool MayMatter(std::string_view text) {
  // Which comes first in a word of the text, or -1 when neither is there.
  const auto first_in_word = [](const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    std::uint64_t semicolons = EqualBytes(word, ';');
    std::uint64_t marks = EqualBytes(word, '.');
    if (colons) marks |= EqualBytes(word, ':');
    if ((semicolons | marks) == 0) return -1;
    // The bytes before the first ";", all of them when there is none.
    std::uint64_t before = (semicolons & (~semicolons + 1)) - 1;
    return (marks & before) != 0 ? 1 : 0;
  };
  const char* p = text.data();
  const char* end = p + text.size();
  if (kLittleEndian && text.size() >= 8) {
    for (; end - p >= 8; p += 8) {
      int first = first_in_word(p);
      if (first >= 0) return first != 0;
    }
    // The last bytes as the end of a word whose other bytes, looked at
    // already, hold neither.
    if (p != end) return first_in_word(end - 8) > 0;
    return false;
  }
  for (; p != end; ++p) {
    if (*p == ';') return false;
    if (*p == '.' || (colons && *p == ':')) return true;
  }
  return false;
}

std::string_view Between(const char* begin, const char* end) {
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

// Lines are found 64 bytes at a time: one pass over a block marks all its
// line ends, where searching for the next CR and the next LF from every
// line cost two library calls a line.
constexpr std::size_t kBlock = 64;

// Bit i set where byte i of the block at `p` is a CR or a LF.
std::uint64_t LineEnds(const char* p) {
#if defined(QUORVANE_SOURCE_FILTER_SSE2)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  std::uint64_t ends = 0;
  for (int k = 0; k < 4; ++k) {
    __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    __m128i hits =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf));
    ends |= static_cast<std::uint64_t>(
                static_cast<std::uint32_t>(_mm_movemask_epi8(hits)))
            << (16 * k);
  }
  return ends;
#else
  std::uint64_t ends = 0;
  if (kLittleEndian) {
    for (std::size_t k = 0; k < kBlock / 8; ++k) {
      std::uint64_t word;
      std::memcpy(&word, p + 8 * k, sizeof word);
      std::uint64_t hits = EqualBytes(word, '\r') | EqualBytes(word, '\n');
      // The high bits of the eight bytes gathered, in their order, into the
      // top byte of the product.
      ends |= (((hits >> 7) * 0x0102040810204080) >> 56) << (8 * k);
    }
    return ends;
  }
  for (std::size_t i = 0; i < kBlock; ++i) {
    ends |= static_cast<std::uint64_t>(p[i] == '\r' || p[i] == '\n') << i;
  }
  return ends;
#endif
}

// The index of the lowest bit set in `bits`, which is not 0.
int LowestBit(std::uint64_t bits) {
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_ctzll(bits);
#else
  int n = 0;
  for (; (bits & 1) == 0; bits >>= 1) ++n;
  return n;
#endif
}

}  // namespace

SourceFilter::SourceFilter(const ListingLayout& layout, std::string* DsegLines,
                           std::string* EsegLines)
    : layout_(layout), DsegLines_(DsegLines), EsegLines_(EsegLines) {}

bool SourceFilter::Lines(std::string_view text) {
  if (text.empty() || ended_) return !ended_;
  const char* data = text.data();
  const std::size_t size = text.size();
  // Where the next line starts.
  std::size_t line = 0;
  for (std::size_t block = 0; block < size; block += kBlock) {
    std::uint64_t ends;
    if (size - block >= kBlock) {
      ends = LineEnds(data + block);
    } else {
      char tail[kBlock] = {};
      std::memcpy(tail, data + block, size - block);
      ends = LineEnds(tail);
    }
    for (; ends != 0; ends &= ends - 1) {
      std::size_t stop = block + static_cast<std::size_t>(LowestBit(ends));
      // The LF of a CR LF ends no line of its own.
      if (stop < line) continue;
      Line(Between(data + line, data + stop));
      if (ended_) return false;
      line = stop + 1;
      if (data[stop] == '\r' && line < size && data[line] == '\n') ++line;
    }
  }
  if (line < size) Line(Between(data + line, data + size));
  return !ended_;
}

void SourceFilter::Line(std::string_view line) {
  LayoutLine read = layout_.Read(line);
  switch (read.role) {
    case LineRole::kSource: {
      statement_block_ = nullptr;
      // In the code segment a colon alone changes nothing: only a
      // directive, which starts with a ".", can.
      bool may_matter = Segment_ == SegmentName::kCseg
                            ? MayMatter<false>(read.source)
                            : MayMatter<true>(read.source);
      if (!may_matter || !JudgeText(read.source, &Segment_)) return;
      std::string* block = Segment_ == SegmentName::kDseg   ? DsegLines_
                           : Segment_ == SegmentName::kEseg ? EsegLines_
                                                            : nullptr;
      if (block == nullptr) return;
      block->append(line.data(), line.size());
      block->append("\r\n", 2);
      statement_block_ = block;
      return;
    }
    case LineRole::kColumnsOnly:
      if (statement_block_ != nullptr) {
        statement_block_->append(line.data(), line.size());
        statement_block_->append("\r\n", 2);
      }
      return;
    case LineRole::kOther:
      return;
    case LineRole::kEnd:
      ended_ = true;
      return;
  }
}

}  // namespace quorvane
