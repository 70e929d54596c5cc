#include "conversion/source_filter.h"

#include <cstdint>
#include <cstring>

#include "conversion/block_bits.h"

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64) || \
    (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define QUORVANE_SOURCE_FILTER_SSE2 1
#endif

// The search for lines worth reading has vector paths on x86 in either
// width, chosen when the program runs.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define QUORVANE_QUIET_X86_PATHS 1
#include <immintrin.h>
#endif

namespace quorvane {

namespace {

// Whether `text` holds a "." (or, with `colons`, a ":") before its first
// ";". Most program lines hold neither. On a little-endian machine eight
// bytes at a time tell that quickly, the word that holds the first of them
// telling which comes first, and the last few bytes are read as the end of
// a whole word; elsewhere a byte at a time.
template <bool colons>
bool MayMatter(std::string_view text) {
  // Which comes first in a word of the text, or -1 when neither is there.
  const auto first_in_word = [](const char* at) {
    std::uint64_t word = LoadWord(at);
    std::uint64_t semicolons = BytesEqual(word, ';');
    std::uint64_t marks = BytesEqual(word, '.');
    if (colons) marks |= BytesEqual(word, ':');
    if ((semicolons | marks) == 0) return -1;
    // The bytes before the first ";", all of them when there is none.
    std::uint64_t before = (semicolons & (~semicolons + 1)) - 1;
    return (marks & before) != 0 ? 1 : 0;
  };
  const char* p = text.data();
  const char* end = p + text.size();
  if (text.size() >= 8) {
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
  for (std::size_t k = 0; k < kBlock / 8; ++k) {
    std::uint64_t word = LoadWord(p + 8 * k);
    ends |= GatherHighBits(BytesEqual(word, '\r') | BytesEqual(word, '\n'))
            << (8 * k);
  }
  return ends;
#endif
}

// The bits of a block of 64 bytes that tell where a line may matter in the
// code segment, bit i standing for byte i.
struct QuietMasks {
  std::uint64_t ends;     // CR or LF
  std::uint64_t lfs;      // LF
  std::uint64_t dots;     // a "." with "G" or "g" four bytes on: a directive,
                          // or the layout's segment mark ":D" or ":E"
  std::uint64_t markers;  // a byte such a line may start with
  std::uint64_t semicolons;
};

// The masks of the 64 bytes at `p`; the four bytes after them are read too.
// Eight bytes at a time.
template <bool kCount>
QuietMasks ClassifyQuietPlain(const char* p, const QuietStops& stops) {
  QuietMasks masks{0, 0, 0, 0, 0};
  for (int k = 0; k < 8; ++k) {
    std::uint64_t word = LoadWord(p + 8 * k);
    std::uint64_t next = LoadWord(p + 8 * k + 1) | (kOnes * 0x20);
    std::uint64_t ahead = LoadWord(p + 8 * k + 4) | (kOnes * 0x20);
    const int shift = 8 * k;
    const std::uint64_t lfs = BytesEqual(word, '\n');
    masks.ends |= GatherHighBits(BytesEqual(word, '\r') | lfs) << shift;
    if (kCount) masks.lfs |= GatherHighBits(lfs) << shift;
    masks.dots |=
        GatherHighBits((BytesEqual(word, '.') & BytesEqual(ahead, 'g')) |
                       (BytesEqual(word, stops.mark_lead) &
                        (BytesEqual(next, stops.mark_data) |
                         BytesEqual(next, stops.mark_eeprom))))
        << shift;
    masks.markers |= GatherHighBits(BytesEqual(word, stops.starts[0]) |
                                    BytesEqual(word, stops.starts[1]) |
                                    BytesEqual(word, stops.starts[2]) |
                                    BytesEqual(word, stops.starts[3]))
                     << shift;
    masks.semicolons |= GatherHighBits(BytesEqual(word, ';')) << shift;
  }
  return masks;
}

#ifdef QUORVANE_QUIET_X86_PATHS

// Built for SSE2 or AVX2 whatever the compiler's target (a 32-bit build
// assumes neither), and called only where the processor has it.

// A 32-bit Windows stack is aligned to 4 bytes only; these realign it for
// the vectors they may keep there.
#if defined(__i386__)
#define QUORVANE_QUIET_ALIGNS_STACK force_align_arg_pointer,
#else
#define QUORVANE_QUIET_ALIGNS_STACK
#endif

// With `kMarks`, also the layout's segment marks after a colon; without,
// the search costs no more than that for the directives and line starts.
template <bool kMarks, bool kCount>
inline __attribute__((always_inline, target("sse2"))) QuietMasks
ClassifyQuietSse2(const char* p, const QuietStops& stops) {
  QuietMasks masks{0, 0, 0, 0, 0};
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i dot = _mm_set1_epi8('.');
  const __m128i lower = _mm_set1_epi8(0x20);
  const __m128i g = _mm_set1_epi8('g');
  const __m128i m0 = _mm_set1_epi8(stops.starts[0]);
  const __m128i m1 = _mm_set1_epi8(stops.starts[1]);
  const __m128i m2 = _mm_set1_epi8(stops.starts[2]);
  const __m128i m3 = _mm_set1_epi8(stops.starts[3]);
  const __m128i lead = _mm_set1_epi8(stops.mark_lead);
  const __m128i data = _mm_set1_epi8(stops.mark_data);
  const __m128i eeprom = _mm_set1_epi8(stops.mark_eeprom);
  const __m128i semicolon = _mm_set1_epi8(';');
  for (int k = 0; k < 4; ++k) {
    const char* at = p + 16 * k;
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i ahead = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 4));
    const int shift = 16 * k;
#define QUORVANE_QUIET_BITS(found)                           \
  (static_cast<std::uint64_t>(                               \
       static_cast<std::uint16_t>(_mm_movemask_epi8(found))) \
   << shift)
    const __m128i lfs = _mm_cmpeq_epi8(bytes, lf);
    masks.ends |= QUORVANE_QUIET_BITS(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), lfs));
    if (kCount) masks.lfs |= QUORVANE_QUIET_BITS(lfs);
    __m128i dots = _mm_and_si128(_mm_cmpeq_epi8(bytes, dot),
                                 _mm_cmpeq_epi8(_mm_or_si128(ahead, lower), g));
    if (kMarks) {
      __m128i next = _mm_or_si128(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)), lower);
      dots = _mm_or_si128(
          dots, _mm_and_si128(_mm_cmpeq_epi8(bytes, lead),
                              _mm_or_si128(_mm_cmpeq_epi8(next, data),
                                           _mm_cmpeq_epi8(next, eeprom))));
    }
    masks.dots |= QUORVANE_QUIET_BITS(dots);
    masks.markers |= QUORVANE_QUIET_BITS(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, m0),
                                  _mm_cmpeq_epi8(bytes, m1)),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, m2),
                                  _mm_cmpeq_epi8(bytes, m3))));
    masks.semicolons |= QUORVANE_QUIET_BITS(_mm_cmpeq_epi8(bytes, semicolon));
#undef QUORVANE_QUIET_BITS
  }
  return masks;
}

template <bool kMarks, bool kCount>
inline __attribute__((always_inline, target("avx2"))) QuietMasks
ClassifyQuietAvx2(const char* p, const QuietStops& stops) {
  QuietMasks masks{0, 0, 0, 0, 0};
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i dot = _mm256_set1_epi8('.');
  const __m256i lower = _mm256_set1_epi8(0x20);
  const __m256i g = _mm256_set1_epi8('g');
  const __m256i m0 = _mm256_set1_epi8(stops.starts[0]);
  const __m256i m1 = _mm256_set1_epi8(stops.starts[1]);
  const __m256i m2 = _mm256_set1_epi8(stops.starts[2]);
  const __m256i m3 = _mm256_set1_epi8(stops.starts[3]);
  const __m256i lead = _mm256_set1_epi8(stops.mark_lead);
  const __m256i data = _mm256_set1_epi8(stops.mark_data);
  const __m256i eeprom = _mm256_set1_epi8(stops.mark_eeprom);
  const __m256i semicolon = _mm256_set1_epi8(';');
  for (int k = 0; k < 2; ++k) {
    const char* at = p + 32 * k;
    __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));

    __m256i ahead =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 4));
    const int shift = 32 * k;
#define QUORVANE_QUIET_BITS(found)                              \
  (static_cast<std::uint64_t>(                                  \
       static_cast<std::uint32_t>(_mm256_movemask_epi8(found))) \
   << shift)
    const __m256i lfs = _mm256_cmpeq_epi8(bytes, lf);
    masks.ends |=
        QUORVANE_QUIET_BITS(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, cr), lfs));
    if (kCount) masks.lfs |= QUORVANE_QUIET_BITS(lfs);
    __m256i dots =
        _mm256_and_si256(_mm256_cmpeq_epi8(bytes, dot),
                         _mm256_cmpeq_epi8(_mm256_or_si256(ahead, lower), g));
    if (kMarks) {
      __m256i next = _mm256_or_si256(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1)), lower);
      dots = _mm256_or_si256(
          dots, _mm256_and_si256(_mm256_cmpeq_epi8(bytes, lead),
                                 _mm256_or_si256(_mm256_cmpeq_epi8(next, data),
                                                 _mm256_cmpeq_epi8(next, eeprom))));
    }
    masks.dots |= QUORVANE_QUIET_BITS(dots);
    masks.markers |= QUORVANE_QUIET_BITS(_mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(bytes, m0),
                        _mm256_cmpeq_epi8(bytes, m1)),
        _mm256_or_si256(_mm256_cmpeq_epi8(bytes, m2),
                        _mm256_cmpeq_epi8(bytes, m3))));
    masks.semicolons |=
        QUORVANE_QUIET_BITS(_mm256_cmpeq_epi8(bytes, semicolon));
#undef QUORVANE_QUIET_BITS
  }
  return masks;
}

#endif  // QUORVANE_QUIET_X86_PATHS (the classifications)

// How far the search for a line worth reading has come.
struct QuietSearch {
  std::size_t line;  // the latest line start at or before the block
  bool starts_line;  // whether the block's first byte starts a line
  bool in_comment;   // whether the block's first byte lies in a comment
};

// Takes the masks of the block at `block` into `search`. Returns true when
// the block holds a byte that makes its line worth reading, whose line
// start `search->line` then is. With `kCount`, adds to `*lines` the lines
// that end in the block before that line, or in all of it: every LF, and
// every CR that no LF follows; `next_is_lf` tells of the byte after the
// block. Without, the masks hold no LFs and the search costs what it did
// before lines were counted.
template <bool kCount>
inline bool QuietHit(const QuietMasks& masks, std::size_t block,
                     bool next_is_lf, QuietSearch* search,
                     std::uint64_t* lines) {
  std::uint64_t line_starts =
      (masks.ends << 1) | (search->starts_line ? std::uint64_t{1} : 0);
  // Columns hold no ";": the first ";" of a line is the first of its
  // source text, and a directive after it is none.
  std::uint64_t comment =
      CommentBits(masks.ends, masks.semicolons, search->in_comment);
  std::uint64_t hits = (masks.dots & ~comment) | (masks.markers & line_starts);
  if (hits != 0) {
    int at = LowestBit(hits);
    line_starts &= at == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << at) - 1;
  }
  if (line_starts != 0) {
    search->line = block + static_cast<std::size_t>(HighestBit(line_starts));
  }
  search->in_comment = (comment >> 63) != 0;
  search->starts_line = (masks.ends >> 63) != 0;
  if (kCount) {
    const std::uint64_t followed_by_lf =
        (masks.lfs >> 1) | (next_is_lf ? std::uint64_t{1} << 63 : 0);
    std::uint64_t line_ends =
        masks.lfs | (masks.ends & ~masks.lfs & ~followed_by_lf);
    if (hits != 0) {
      // Only those before the line the search stops at; a line that began
      // in an earlier block has none in this one.
      const std::size_t before = search->line > block ? search->line - block : 0;
      line_ends &= before >= 64 ? ~std::uint64_t{0}
                                : (std::uint64_t{1} << before) - 1;
    }
    *lines += static_cast<std::uint64_t>(CountBits(line_ends));
  }
  return hits != 0;
}

// The search over the last bytes of `text`, fewer than a block and the
// four bytes it looks ahead, a block at a time through a copy.
template <bool kCount>
std::size_t SearchTail(std::string_view text, std::size_t block,
                       const QuietStops& stops, QuietSearch* search,
                       std::uint64_t* lines) {
  for (; block < text.size(); block += kBlock) {
    const std::size_t left = text.size() - block;
    char copy[kBlock + 4] = {};
    std::memcpy(copy, text.data() + block,
                left < sizeof copy ? left : sizeof copy);
    QuietMasks masks = ClassifyQuietPlain<kCount>(copy, stops);
    if (left < kBlock) {
      // Bytes past the end are no line end: only hits need clearing.
      std::uint64_t past = ~std::uint64_t{0} << left;
      masks.dots &= ~past;
      masks.markers &= ~past;
    }
    if (QuietHit<kCount>(masks, block, copy[kBlock] == '\n', search,
                         lines)) {
      return search->line;
    }
  }
  return text.size();
}

// The search, a block of 64 bytes at a time, classified by `classify`
// (written out once for each width, so that it is inlined).
template <bool kCount>
std::size_t SearchPlain(std::string_view text, std::size_t from,
                        const QuietStops& stops, std::uint64_t* lines) {
  QuietSearch search{from, true, false};
  std::size_t block = from;
  for (; text.size() - block >= kBlock + 4; block += kBlock) {
    if (QuietHit<kCount>(ClassifyQuietPlain<kCount>(text.data() + block, stops),
                         block, text[block + kBlock] == '\n', &search,
                         lines)) {
      return search.line;
    }
  }
  return SearchTail<kCount>(text, block, stops, &search, lines);
}

#ifdef QUORVANE_QUIET_X86_PATHS
template <bool kMarks, bool kCount>
__attribute__((QUORVANE_QUIET_ALIGNS_STACK target("sse2"))) std::size_t
SearchSse2(std::string_view text, std::size_t from,
           const QuietStops& stops, std::uint64_t* lines) {
  QuietSearch search{from, true, false};
  std::size_t block = from;
  for (; text.size() - block >= kBlock + 4; block += kBlock) {
    if (QuietHit<kCount>(
            ClassifyQuietSse2<kMarks, kCount>(text.data() + block, stops),
            block, text[block + kBlock] == '\n', &search, lines)) {
      return search.line;
    }
  }
  return SearchTail<kCount>(text, block, stops, &search, lines);
}

// Every processor with AVX2 counts bits in one instruction too.
template <bool kMarks, bool kCount>
__attribute__((QUORVANE_QUIET_ALIGNS_STACK target("avx2,popcnt"))) std::size_t
SearchAvx2(std::string_view text, std::size_t from,
           const QuietStops& stops, std::uint64_t* lines) {
  QuietSearch search{from, true, false};
  std::size_t block = from;
  for (; text.size() - block >= kBlock + 4; block += kBlock) {
    if (QuietHit<kCount>(
            ClassifyQuietAvx2<kMarks, kCount>(text.data() + block, stops),
            block, text[block + kBlock] == '\n', &search, lines)) {
      return search.line;
    }
  }
  return SearchTail<kCount>(text, block, stops, &search, lines);
}
#endif

using Search = std::size_t (*)(std::string_view text, std::size_t from,
                               const QuietStops& stops, std::uint64_t* lines);

// The search `search` asks for, as wide as the processor allows: AVX2,
// else SSE2 on x86 (32-bit and 64-bit), else eight bytes at a time; with
// `marks`, one that also stops at the layout's segment marks; with `count`,
// one that counts the lines it passes over.
template <bool kCount>
Search SearchFor(LineSearch search, bool marks) {
#ifdef QUORVANE_QUIET_X86_PATHS
  static const bool has_sse2 = __builtin_cpu_supports("sse2");
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  if (search == LineSearch::kSkipSimd && has_avx2) {
    return marks ? SearchAvx2<true, kCount> : SearchAvx2<false, kCount>;
  }
  if (search != LineSearch::kSkipPlain && has_sse2) {
    return marks ? SearchSse2<true, kCount> : SearchSse2<false, kCount>;
  }
#else
  (void)search;
  (void)marks;
#endif
  return SearchPlain<kCount>;
}

Search SearchFor(LineSearch search, bool marks, bool count) {
  return count ? SearchFor<true>(search, marks) : SearchFor<false>(search, marks);
}

// The stops a layout asks for, every unused place filled with a byte that
// lines do not hold, or whose hits cost only a line read.
QuietStops StopsOf(const ListingLayout& layout) {
  QuietStops stops{{'\n', '\n', '\n', '\n'}, '\0', ' ', ' '};
  const std::string_view starts = layout.QuietLineStarts();
  for (std::size_t i = 0; i < 4; ++i) {
    if (!starts.empty()) stops.starts[i] = starts[i < starts.size() ? i : 0];
  }
  if (layout.MarksSegmentAfterColon()) {
    stops.mark_lead = ':';
    stops.mark_data = 'd';
    stops.mark_eeprom = 'e';
  }
  return stops;
}

// Whether the columns of a line read as `read` prove the code segment.
bool ProvesCode(const LayoutLine& read) {
  return (read.role == LineRole::kSource ||
          read.role == LineRole::kColumnsOnly) &&
         read.proof == SegmentProof::kCode;
}

// The lines that end in `text` from `begin` to `end`: every LF, and every
// CR that no LF follows. Eight bytes at a time, or sixteen with SSE2.
std::uint64_t CountLinesNarrow(std::string_view text, std::size_t begin,
                               std::size_t end) {
  const char* p = text.data();
  std::uint64_t lines = 0;
  std::size_t i = begin;
  // Whether byte i + 1 exists to be looked at with a whole load.
  const std::size_t whole = text.size() > 16 ? text.size() - 16 : 0;
#if defined(QUORVANE_SOURCE_FILTER_SSE2)
  // Each byte of `counts` counts the line ends at its place, for at most
  // 255 blocks; then the bytes are summed into `sums`.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  __m128i sums = zero;
  while (i + 16 <= end && i < whole) {
    __m128i counts = zero;
    for (int blocks = 0; blocks < 255 && i + 16 <= end && i < whole;
         ++blocks, i += 16) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      __m128i next =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
      __m128i ends = _mm_or_si128(
          _mm_cmpeq_epi8(bytes, lf),
          _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(bytes, cr)));
      counts = _mm_sub_epi8(counts, ends);
    }
    sums = _mm_add_epi64(sums, _mm_sad_epu8(counts, zero));
  }
  lines += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<std::uint64_t>(
               _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
#else
  for (; i + 8 <= end && i < whole; i += 8) {
    std::uint64_t word = LoadWord(p + i);
    std::uint64_t next = LoadWord(p + i + 1);
    std::uint64_t ends = BytesEqual(word, '\n') |
                         (BytesEqual(word, '\r') & ~BytesEqual(next, '\n'));
    // A one in each byte that ends a line, summed into the top byte.
    lines += (((ends >> 7) & kOnes) * kOnes) >> 56;
  }
#endif
  for (; i < end; ++i) {
    if (p[i] == '\n' ||
        (p[i] == '\r' && (i + 1 >= text.size() || p[i + 1] != '\n'))) {
      ++lines;
    }
  }
  return lines;
}

#ifdef QUORVANE_QUIET_X86_PATHS
// As CountLinesNarrow, 32 bytes at a time.
__attribute__((QUORVANE_QUIET_ALIGNS_STACK target("avx2"))) std::uint64_t
CountLinesAvx2(std::string_view text, std::size_t begin, std::size_t end) {
  const char* p = text.data();
  const std::size_t whole = text.size() > 32 ? text.size() - 32 : 0;
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i zero = _mm256_setzero_si256();
  __m256i sums = zero;
  std::size_t i = begin;
  while (i + 32 <= end && i < whole) {
    __m256i counts = zero;
    for (int blocks = 0; blocks < 255 && i + 32 <= end && i < whole;
         ++blocks, i += 32) {
      __m256i bytes =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
      __m256i next =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 1));
      __m256i ends = _mm256_or_si256(
          _mm256_cmpeq_epi8(bytes, lf),
          _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf),
                              _mm256_cmpeq_epi8(bytes, cr)));
      counts = _mm256_sub_epi8(counts, ends);
    }
    sums = _mm256_add_epi64(sums, _mm256_sad_epu8(counts, zero));
  }
  alignas(32) std::uint64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
  return lanes[0] + lanes[1] + lanes[2] + lanes[3] +
         CountLinesNarrow(text, i, end);
}
#endif

// The lines that end in `text` from `begin` to `end`, counted as widely as
// the processor allows.
std::uint64_t CountLines(std::string_view text, std::size_t begin,
                         std::size_t end) {
#ifdef QUORVANE_QUIET_X86_PATHS
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  if (has_avx2) return CountLinesAvx2(text, begin, end);
#endif
  return CountLinesNarrow(text, begin, end);
}

// The end of the line that starts at `begin` in `text`: its first CR or
// LF, or the text's end.
std::size_t LineEnd(std::string_view text, std::size_t begin) {
  std::size_t stop = text.find_first_of("\r\n", begin);
  return stop == std::string_view::npos ? text.size() : stop;
}

// The start of the line after the one that ends at `stop`.
std::size_t NextLine(std::string_view text, std::size_t stop) {
  if (stop >= text.size()) return text.size();
  if (text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n') {
    return stop + 2;
  }
  return stop + 1;
}

}  // namespace

SourceFilter::SourceFilter(const ListingLayout& layout, std::string* DsegLines,
                           std::string* EsegLines, LineSearch search,
                           ProgramObserver* observer)
    : layout_(layout),
      search_(search),
      search_quiet_(SearchFor(search, layout.MarksSegmentAfterColon(),
                              observer != nullptr)),
      stops_(StopsOf(layout)),
      proves_data_(layout.ProvesDataSegments()),
      DsegLines_(DsegLines),
      EsegLines_(EsegLines),
      observer_(observer) {}

bool SourceFilter::Lines(std::string_view text) {
  if (ended_) {
    if (observer_ == nullptr) return false;
    AfterProgram(text, 0);
    return true;
  }
  if (text.empty()) return true;
  const char* data = text.data();
  const std::size_t size = text.size();
  // Where the next line starts, and whether the passing over quiet lines
  // has already stopped there.
  std::size_t line = 0;
  bool line_found = false;
  // The block whose line ends are being taken, and those not taken yet.
  std::size_t block = 0;
  std::uint64_t ends = 0;
  bool have_ends = false;
  for (;;) {
    if (!line_found && Quiet()) {
      const std::size_t from = line;
      // The lines passed over are counted in the same pass, by the
      // search made for an observer; it stays 0 without one.
      std::uint64_t passed = 0;
      line = search_quiet_(text, line, stops_, &passed);
      if (line >= size) {
        if (proves_data_) KeepPassedOver(text, from, passed);
        next_number_ += passed;
        return true;
      }
      if (proves_data_) ReadPassedOver(text, from, line, passed);
      next_number_ += passed;
      line_found = true;
      block = line;
      have_ends = false;
    }
    if (!have_ends) {
      if (block >= size) break;
      if (size - block >= kBlock) {
        ends = LineEnds(data + block);
      } else {
        char tail[kBlock] = {};
        std::memcpy(tail, data + block, size - block);
        ends = LineEnds(tail);
      }
      have_ends = true;
    }
    if (ends == 0) {
      block += kBlock;
      have_ends = false;
      continue;
    }
    std::size_t stop = block + static_cast<std::size_t>(LowestBit(ends));
    ends &= ends - 1;
    // The LF of a CR LF ends no line of its own.
    if (stop < line) continue;
    Line(Between(data + line, data + stop), next_number_++);
    line = NextLine(text, stop);
    if (ended_) {
      if (observer_ == nullptr) return false;
      AfterProgram(text, line);
      return true;
    }
    line_found = false;
  }
  if (line < size) Line(Between(data + line, data + size), next_number_++);
  if (ended_ && observer_ == nullptr) return false;
  return true;
}

void SourceFilter::AfterProgram(std::string_view text, std::size_t from) {
  while (from < text.size()) {
    const std::size_t stop = LineEnd(text, from);
    observer_->OtherLine(text.substr(from, stop - from));
    from = NextLine(text, stop);
  }
}

void SourceFilter::Finish() {
  if (!ended_) Release(Segment_);
}

bool SourceFilter::Quiet() const {
  return search_ != LineSearch::kLineByLine && Segment_ == SegmentName::kCseg &&
         statement_block_ == nullptr && !statement_held_ && held_.empty() &&
         (observer_ == nullptr || !observer_->WantsCode());
}

std::size_t SourceFilter::AfterLastCodeLine(std::string_view text,
                                            std::size_t from,
                                            std::size_t end) const {
  while (end > from) {
    // The line that ends just before `end`, without its line end.
    std::size_t stop = end;
    if (stop > from && text[stop - 1] == '\n') --stop;
    if (stop > from && text[stop - 1] == '\r') --stop;
    std::size_t begin = stop;
    while (begin > from && text[begin - 1] != '\n' && text[begin - 1] != '\r') {
      --begin;
    }
    if (ProvesCode(layout_.Read(text.substr(begin, stop - begin)))) {
      return end;
    }
    end = begin;
  }
  return from;
}

void SourceFilter::ReadPassedOver(std::string_view text, std::size_t from,
                                  std::size_t hit, std::uint64_t passed) {
  std::size_t begin = AfterLastCodeLine(text, from, hit);
  if (begin == from && from == 0 && passed_over_valid_) {
    std::string_view kept = passed_over_;
    for (std::uint64_t number : passed_over_numbers_) {
      const std::size_t stop = kept.find('\n');
      Line(kept.substr(0, stop), number);
      kept.remove_prefix(stop + 1);
    }
  }
  passed_over_.clear();
  passed_over_numbers_.clear();
  passed_over_valid_ = false;
  std::uint64_t number = next_number_;
  if (observer_ != nullptr) number += passed - CountLines(text, begin, hit);
  while (begin < hit) {
    const std::size_t stop = LineEnd(text, begin);
    Line(text.substr(begin, stop - begin), number++);
    begin = NextLine(text, stop);
  }
}

void SourceFilter::KeepPassedOver(std::string_view text, std::size_t from,
                                  std::uint64_t passed) {
  std::size_t begin = AfterLastCodeLine(text, from, text.size());
  if (!(begin == from && from == 0 && passed_over_valid_)) {
    passed_over_.clear();
    passed_over_numbers_.clear();
  }
  passed_over_valid_ = true;
  std::uint64_t number = next_number_;
  if (observer_ != nullptr) {
    number += passed - CountLines(text, begin, text.size());
  }
  // Only what reading the lines again needs: the lines that can hold a
  // label or a directive, the lines of columns alone, and of each run of
  // other source lines the first, which ends the statement above.
  bool ended_statement = false;
  while (begin < text.size()) {
    const std::size_t stop = LineEnd(text, begin);
    std::string_view line = text.substr(begin, stop - begin);
    LayoutLine read = layout_.Read(line);
    bool keep = false;
    if (read.role == LineRole::kColumnsOnly) {
      keep = true;
    } else if (read.role == LineRole::kSource) {
      if (MayMatter<true>(read.source)) {
        keep = true;
        ended_statement = false;
      } else if (!ended_statement) {
        keep = true;
        ended_statement = true;
      }
    }
    if (keep) {
      passed_over_.append(line).push_back('\n');
      passed_over_numbers_.push_back(number);
    }
    ++number;
    begin = NextLine(text, stop);
  }
}

std::string* SourceFilter::BlockOf(SegmentName segment) const {
  return segment == SegmentName::kDseg   ? DsegLines_
         : segment == SegmentName::kEseg ? EsegLines_
                                         : nullptr;
}

void SourceFilter::Release(SegmentName segment) {
  std::string* block = BlockOf(segment);
  if (!held_.empty()) {
    if (block != nullptr) {
      block->append(held_);
      if (observer_ != nullptr) {
        for (const HeldLabel& label : held_labels_) {
          std::string_view line(held_.data() + label.begin, label.size);
          observer_->Label(segment, line, layout_.Read(line), label.number);
        }
      }
    }
    held_.clear();
    held_labels_.clear();
  }
  if (statement_held_) {
    statement_held_ = false;
    statement_block_ = block;
  }
}

void SourceFilter::Prove(SegmentProof proof) {
  switch (proof) {
    case SegmentProof::kCode:
      Segment_ = SegmentName::kCseg;
      break;
    case SegmentProof::kData:
      Segment_ = SegmentName::kDseg;
      break;
    case SegmentProof::kEeprom:
      Segment_ = SegmentName::kEseg;
      break;
    case SegmentProof::kNotCode:
      // Names no segment, but confirms a data segment in force.
      if (Segment_ == SegmentName::kCseg) return;
      break;
    case SegmentProof::kNone:
      return;
  }
  Release(Segment_);
}

void SourceFilter::Line(std::string_view line, std::uint64_t number) {
  LayoutLine read = layout_.Read(line);
  switch (read.role) {
    case LineRole::kSource: {
      const bool proven =
          read.proof != SegmentProof::kNone &&
          (read.proof != SegmentProof::kNotCode ||
           Segment_ != SegmentName::kCseg);
      Prove(read.proof);
      statement_block_ = nullptr;
      statement_held_ = false;
      // In the code segment a colon alone changes nothing, unless the
      // label may yet turn out to lie in a data segment: only a directive,
      // which starts with a ".", can.
      bool may_matter = Segment_ == SegmentName::kCseg &&
                                (proven || !proves_data_)
                            ? MayMatter<false>(read.source)
                            : MayMatter<true>(read.source);
      if (may_matter) {
        SegmentName segment = Segment_;
        bool directive = false;
        const bool label = JudgeText(read.source, &segment, &directive);
        // Held lines lie in the segment in force before the directive.
        if (directive) Release(Segment_);
        Segment_ = segment;
        std::string* block = BlockOf(Segment_);
        if (!label) {
          // Nothing to collect.
        } else if (proven || directive ||
                   (Segment_ == SegmentName::kCseg && !proves_data_)) {
          if (block != nullptr) {
            block->append(line.data(), line.size());
            block->append("\r\n", 2);
            statement_block_ = block;
            if (observer_ != nullptr) {
              observer_->Label(Segment_, line, read, number);
            }
          }
        } else {
          held_labels_.push_back({held_.size(), line.size(), number});
          held_.append(line.data(), line.size());
          held_.append("\r\n", 2);
          statement_held_ = true;
        }
      }
      if (observer_ != nullptr) observer_->ProgramLine(Segment_, line, read, number);
      return;
    }
    case LineRole::kColumnsOnly:
      Prove(read.proof);
      if (statement_held_) {
        held_.append(line.data(), line.size());
        held_.append("\r\n", 2);
      } else if (statement_block_ != nullptr) {
        statement_block_->append(line.data(), line.size());
        statement_block_->append("\r\n", 2);
      }
      if (observer_ != nullptr) observer_->ProgramLine(Segment_, line, read, number);
      return;
    case LineRole::kOther:
      if (observer_ != nullptr) observer_->OtherLine(line);
      return;
    case LineRole::kEnd:
      // Where nothing proved a segment, the directives decide.
      Release(Segment_);
      ended_ = true;
      if (observer_ != nullptr) observer_->OtherLine(line);
      return;
  }
}

}  // namespace quorvane
