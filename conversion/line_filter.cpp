#include "conversion/line_filter.h"

#include <cstddef>
#include <cstdint>

#include "conversion/block_bits.h"

// Vector paths on x86 in either width; the rest of the program is not built
// for them, so each is chosen at run time.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define QUORVANE_HAVE_X86_PATHS 1
#include <immintrin.h>
#endif

namespace quorvane {

namespace {

struct Target {
  SegmentName* Segment;
  std::string* DsegLines;
  std::string* EsegLines;
};

constexpr char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// Whether `text` holds "SEG" right after `dot`, in any letter case.
bool SegFollows(std::string_view text, std::size_t dot) {
  return dot + 4 < text.size() && UpperAscii(text[dot + 2]) == 'S' &&
         UpperAscii(text[dot + 3]) == 'E' && UpperAscii(text[dot + 4]) == 'G';
}

// First CR or LF in [p, end), or end.
const char* FindLineEnd(const char* p, const char* end) {
  while (p != end && !IsLineEnd(*p)) ++p;
  return p;
}

// The block that label lines of the segment in force go to, or nullptr in
// the code segment.
std::string* BlockInForce(const Target& target) {
  switch (*target.Segment) {
    case SegmentName::kDseg:
      return target.DsegLines;
    case SegmentName::kEseg:
      return target.EsegLines;
    case SegmentName::kCseg:
      break;
  }
  return nullptr;
}

void AppendLine(const char* begin, const char* end, std::string* block) {
  block->append(begin, static_cast<std::size_t>(end - begin));
  block->append("\r\n", 2);
}

}  // namespace

bool JudgeText(std::string_view LineText, SegmentName* segment,
               bool* has_directive) {
  // Only the part before the first ";" is looked at; a directive or colon
  // in a comment means nothing. One pass finds the end of that part, any
  // colon, and the directives, which can only stand where a "." does.
  bool has_colon = false;
  bool dseg = false, cseg = false, eseg = false;
  std::size_t match_end = LineText.size();
  for (std::size_t i = 0; i < match_end; ++i) {
    char c = LineText[i];
    if (c == ';') {
      match_end = i;
    } else if (c == ':') {
      has_colon = true;
    } else if (c == '.' && SegFollows(LineText, i)) {
      switch (UpperAscii(LineText[i + 1])) {
        case 'D':
          dseg = true;
          break;
        case 'C':
          cseg = true;
          break;
        case 'E':
          eseg = true;
          break;
        default:
          break;
      }
    }
  }
  // Several directives on one line: the later test in this order wins,
  // whatever their order in the line.
  SegmentName& Segment = *segment;
  if (has_directive != nullptr) *has_directive = dseg || cseg || eseg;
  if (dseg) Segment = SegmentName::kDseg;
  if (cseg) Segment = SegmentName::kCseg;
  if (eseg) Segment = SegmentName::kEseg;
  return has_colon;
}

namespace {

void JudgeLine(std::string_view LineText, const Target& target) {
  if (!JudgeText(LineText, target.Segment)) return;
  std::string* block = BlockInForce(target);
  if (block == nullptr) return;
  AppendLine(LineText.data(), LineText.data() + LineText.size(), block);
}

void JudgeLine(const char* begin, const char* end, const Target& target) {
  JudgeLine(std::string_view(begin, static_cast<std::size_t>(end - begin)),
            target);
}

// Every CR and every LF ends a line here: the empty line this finds between
// the two bytes of a CR LF can never matter.
void FilterLineByLine(const char* begin, const char* end,
                      const Target& target) {
  while (begin != end) {
    const char* stop = FindLineEnd(begin, end);
    JudgeLine(begin, stop, target);
    if (stop == end) return;
    begin = stop + 1;
  }
}

constexpr std::ptrdiff_t kBlock = 64;
// How far past its block the classification of a block reads.
constexpr std::ptrdiff_t kLookAhead = 4;

// Where the bytes that can matter stand in a block of 64 bytes: bit i of each
// mask stands for byte i.
struct BlockMasks {
  std::uint64_t line_ends;
  std::uint64_t semicolons;
  // Bytes that make their line worth judging unless they stand in a comment:
  // a "." with "G" or "g" four bytes on, as every directive has and few other
  // dots do; and, when asked for, every ":".
  std::uint64_t wanted;
};

// A byte that makes its line worth judging.
struct Hit {
  const char* at;  // nullptr when there is none
  // Where the line ends, when the search followed it there and found no
  // directive before its comment: the hit is then a colon, and the line a
  // label line of the segment in force, which needs no further judging.
  // Otherwise nullptr.
  const char* label_end;
};

// How far the search for lines worth judging has come.
struct SearchState {
  const char* line;   // where the line holding block[0] starts
  const char* block;  // the next block to classify
  bool in_comment;    // whether block[0] lies in a comment
};

// How the blocks are classified: ClassifyPlain, or ClassifySse2 or
// ClassifyAvx2 where the processor has them.
using Classify = BlockMasks (*)(const char* p, bool colons);

// The hit at the lowest of `hits`, the wanted bytes outside a comment of the
// block `masks` at `state->block`, with `state->line` set to where its line
// starts; no hit when `hits` is 0. A line that goes on past the block is
// followed through the next blocks, as far as `end` lets `classify` look.
Hit FirstHit(std::uint64_t hits, const BlockMasks& masks, const char* end,
             Classify classify, SearchState* state) {
  if (hits == 0) return Hit{nullptr, nullptr};
  const char* block = state->block;
  std::uint64_t before = (std::uint64_t{1} << LowestBit(hits)) - 1;
  if ((masks.line_ends & before) != 0) {
    state->line = block + HighestBit(masks.line_ends & before) + 1;
  }
  Hit hit{block + LowestBit(hits), nullptr};
  // The search stopped at the line's first hit, in this block or an earlier
  // one, so a line whose hits from there on are all colons holds no
  // directive at all.
  std::uint64_t ends = masks.line_ends & ~before;
  bool open =
      (CommentBits(masks.line_ends, masks.semicolons, state->in_comment) >>
       63) != 0;
  for (;;) {
    std::uint64_t in_line = ends != 0
                                ? (std::uint64_t{1} << LowestBit(ends)) - 1
                                : ~std::uint64_t{0};
    for (std::uint64_t rest = hits & in_line; rest != 0; rest &= rest - 1) {
      if (block[LowestBit(rest)] != ':') return hit;
    }
    if (ends != 0) {
      hit.label_end = block + LowestBit(ends);
      return hit;
    }
    block += kBlock;
    if (end - block < kBlock + kLookAhead) return hit;
    // Further colons change nothing; a directive would.
    BlockMasks next = classify(block, false);
    std::uint64_t comment = CommentBits(next.line_ends, next.semicolons, open);
    open = (comment >> 63) != 0;
    hits = next.wanted & ~comment;
    ends = next.line_ends;
  }
}

// Returns the wanted bytes of the block outside a comment; when there are
// none, moves `state` on to the next block and returns 0.
std::uint64_t HitsInBlock(const BlockMasks& masks, SearchState* state) {
  std::uint64_t comment =
      CommentBits(masks.line_ends, masks.semicolons, state->in_comment);
  std::uint64_t hits = masks.wanted & ~comment;
  if (hits != 0) return hits;
  if (masks.line_ends != 0) {
    state->line = state->block + HighestBit(masks.line_ends) + 1;
  }
  state->in_comment = (comment >> 63) != 0;
  state->block += kBlock;
  return 0;
}

// The plain classification, eight bytes at a time.
BlockMasks ClassifyPlain(const char* p, bool colons) {
  const std::uint64_t colon_bits = colons ? kHighBits : 0;
  BlockMasks masks{0, 0, 0};
  for (int k = 0; k < kBlock; k += 8) {
    std::uint64_t word = LoadWord(p + k);
    std::uint64_t ahead = LoadWord(p + k + kLookAhead) | (kOnes * 0x20);
    std::uint64_t line_ends = BytesEqual(word, '\n') | BytesEqual(word, '\r');
    std::uint64_t wanted = (BytesEqual(word, '.') & BytesEqual(ahead, 'g')) |
                           (BytesEqual(word, ':') & colon_bits);
    masks.line_ends |= GatherHighBits(line_ends) << k;
    masks.semicolons |= GatherHighBits(BytesEqual(word, ';')) << k;
    masks.wanted |= GatherHighBits(wanted) << k;
  }
  return masks;
}

// Returns the first byte that makes its line worth judging, or no hit when
// fewer than a block and its look-ahead remain before `end`.
Hit FindHitPlain(SearchState* state, const char* end, bool colons) {
  SearchState local = *state;
  BlockMasks masks{0, 0, 0};
  std::uint64_t hits = 0;
  while (hits == 0 && end - local.block >= kBlock + kLookAhead) {
    masks = ClassifyPlain(local.block, colons);
    hits = HitsInBlock(masks, &local);
  }
  *state = local;
  return FirstHit(hits, masks, end, ClassifyPlain, state);
}

#ifdef QUORVANE_HAVE_X86_PATHS

// What follows is built for SSE2 or AVX2 whatever the compiler's target (a
// 32-bit build assumes neither), and called only where the processor has it.

// Helpers are inlined by force: a call would pass the vectors through memory.
#define QUORVANE_SSE2_HELPER \
  inline __attribute__((always_inline, target("sse2")))
#define QUORVANE_AVX2_HELPER \
  inline __attribute__((always_inline, target("avx2")))

// 32-bit Windows keeps the stack aligned to only 4 bytes, and a window
// procedure may be called that way, so the vector paths align it for
// themselves and all they call, where vectors may be kept on it.
#if defined(__i386__)
#define QUORVANE_ALIGNS_STACK force_align_arg_pointer,
#else
#define QUORVANE_ALIGNS_STACK
#endif

QUORVANE_SSE2_HELPER std::uint64_t Bits(__m128i found) {
  return static_cast<std::uint16_t>(_mm_movemask_epi8(found));
}

// Adds the 16 bytes from `q`, which stand `shift` bytes into their block.
QUORVANE_SSE2_HELPER void ClassifyQuarter(const char* q, int shift,
                                          __m128i colons, BlockMasks* masks) {
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
  __m128i ahead =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + kLookAhead));
  __m128i line_ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
  __m128i semicolons = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(';'));
  __m128i directive_dots =
      _mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')),
                    _mm_cmpeq_epi8(_mm_or_si128(ahead, _mm_set1_epi8(0x20)),
                                   _mm_set1_epi8('g')));
  __m128i wanted = _mm_or_si128(
      directive_dots,
      _mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(':')), colons));
  masks->line_ends |= Bits(line_ends) << shift;
  masks->semicolons |= Bits(semicolons) << shift;
  masks->wanted |= Bits(wanted) << shift;
}

QUORVANE_SSE2_HELPER BlockMasks ClassifySse2(const char* p, bool colons) {
  const __m128i colon_mask = _mm_set1_epi8(colons ? -1 : 0);
  BlockMasks masks{0, 0, 0};
  for (int k = 0; k < kBlock; k += 16) {
    ClassifyQuarter(p + k, k, colon_mask, &masks);
  }
  return masks;
}

__attribute__((QUORVANE_ALIGNS_STACK target("sse2"))) Hit FindHitSse2(
    SearchState* state, const char* end, bool colons) {
  SearchState local = *state;
  BlockMasks masks{0, 0, 0};
  std::uint64_t hits = 0;
  while (hits == 0 && end - local.block >= kBlock + kLookAhead) {
    masks = ClassifySse2(local.block, colons);
    hits = HitsInBlock(masks, &local);
  }
  *state = local;
  return FirstHit(hits, masks, end, ClassifySse2, state);
}

QUORVANE_AVX2_HELPER std::uint64_t Bits(__m256i found) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(found));
}

// Adds the 32 bytes from `q`, which stand `shift` bytes into their block.
QUORVANE_AVX2_HELPER void ClassifyHalf(const char* q, int shift, __m256i colons,
                                       BlockMasks* masks) {
  __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
  __m256i ahead =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + kLookAhead));
  __m256i line_ends =
      _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n')),
                      _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r')));
  __m256i semicolons = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(';'));
  __m256i directive_dots = _mm256_and_si256(
      _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('.')),
      _mm256_cmpeq_epi8(_mm256_or_si256(ahead, _mm256_set1_epi8(0x20)),
                        _mm256_set1_epi8('g')));
  __m256i wanted = _mm256_or_si256(
      directive_dots,
      _mm256_and_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(':')),
                       colons));
  masks->line_ends |= Bits(line_ends) << shift;
  masks->semicolons |= Bits(semicolons) << shift;
  masks->wanted |= Bits(wanted) << shift;
}

QUORVANE_AVX2_HELPER BlockMasks ClassifyAvx2(const char* p, bool colons) {
  const __m256i colon_mask = _mm256_set1_epi8(colons ? -1 : 0);
  BlockMasks masks{0, 0, 0};
  ClassifyHalf(p, 0, colon_mask, &masks);
  ClassifyHalf(p + 32, 32, colon_mask, &masks);
  return masks;
}

__attribute__((QUORVANE_ALIGNS_STACK target("avx2"))) Hit FindHitAvx2(
    SearchState* state, const char* end, bool colons) {
  SearchState local = *state;
  BlockMasks masks{0, 0, 0};
  std::uint64_t hits = 0;
  while (hits == 0 && end - local.block >= kBlock + kLookAhead) {
    masks = ClassifyAvx2(local.block, colons);
    hits = HitsInBlock(masks, &local);
  }
  *state = local;
  return FirstHit(hits, masks, end, ClassifyAvx2, state);
}

// Every x86-64 processor has SSE2, and every one Windows 8 and later run on;
// a 32-bit build still asks, as it may meet an older one.
bool HasSse2() {
  static const bool has_sse2 = __builtin_cpu_supports("sse2");
  return has_sse2;
}

bool HasAvx2() {
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  return has_avx2;
}
#endif

// Judges only the lines that can matter: those with a directive before their
// first ";", and, outside the code segment, those with a colon there. All
// other lines leave the segment and the blocks as they are, so whole blocks
// of them are passed over without finding where each line ends.
template <typename FindHit>
void FilterSkipping(const char* begin, const char* end, const Target& target,
                    FindHit find_hit) {
  SearchState state{begin, begin, false};
  for (;;) {
    // Colons are looked for only where there is a block to collect into.
    std::string* block = BlockInForce(target);
    Hit hit = find_hit(&state, end, block != nullptr);
    if (hit.at == nullptr) break;
    const char* stop = hit.label_end;
    if (stop != nullptr && end - stop >= 2 && stop[0] == '\r' &&
        stop[1] == '\n') {
      // The line's own CR LF is what the block needs after it.
      block->append(state.line,
                    static_cast<std::size_t>(stop + 2 - state.line));
      ++stop;
    } else if (stop != nullptr) {
      AppendLine(state.line, stop, block);
    } else {
      stop = FindLineEnd(hit.at, end);
      JudgeLine(state.line, stop, target);
      if (stop == end) return;
    }
    // A judged line may have changed the segment, and with it whether colons
    // count, so the search starts afresh after the line.
    state = SearchState{stop + 1, stop + 1, false};
  }
  FilterLineByLine(state.line, end, target);
}

}  // namespace

void FilterLines(std::string_view text, SegmentName* Segment,
                 std::string* DsegLines, std::string* EsegLines,
                 LineSearch search) {
  Target target{Segment, DsegLines, EsegLines};
  const char* begin = text.data();
  const char* end = begin + text.size();
  switch (search) {
    case LineSearch::kLineByLine:
      FilterLineByLine(begin, end, target);
      break;
    case LineSearch::kSkipPlain:
      FilterSkipping(begin, end, target, FindHitPlain);
      break;
    case LineSearch::kSkipSse2:
#ifdef QUORVANE_HAVE_X86_PATHS
      if (HasSse2()) {
        FilterSkipping(begin, end, target, FindHitSse2);
        break;
      }
#endif
      FilterSkipping(begin, end, target, FindHitPlain);
      break;
    case LineSearch::kSkipSimd:
#ifdef QUORVANE_HAVE_X86_PATHS
      if (HasAvx2()) {
        FilterSkipping(begin, end, target, FindHitAvx2);
        break;
      }
      if (HasSse2()) {
        FilterSkipping(begin, end, target, FindHitSse2);
        break;
      }
#endif
      FilterSkipping(begin, end, target, FindHitPlain);
      break;
  }
}

}  // namespace quorvane
