#include "conversion/source_filter.h"

#include <cstdint>
#include <cstring>

namespace quorvane {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Whether a byte of `word` equals `c`.
std::uint64_t HasByte(std::uint64_t word, unsigned char c) {
  std::uint64_t x = word ^ (kOnes * c);
  return (x - kOnes) & ~x & kHighBits;
}

// Whether `text` holds a "." or a ":" before its first ";". Most program
// lines hold neither; eight bytes at a time tell that quickly.
bool MayMatter(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if ((HasByte(word, '.') | HasByte(word, ':') | HasByte(word, ';')) != 0) {
      break;
    }
  }
  for (; p != end; ++p) {
    if (*p == ';') return false;
    if (*p == '.' || *p == ':') return true;
  }
  return false;
}

std::string_view Between(const char* begin, const char* end) {
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

}  // namespace

SourceFilter::SourceFilter(const ListingLayout& layout, std::string* DsegLines,
                           std::string* EsegLines)
    : layout_(layout), DsegLines_(DsegLines), EsegLines_(EsegLines) {}

bool SourceFilter::Lines(std::string_view text) {
  if (text.empty()) return !ended_;
  const char* p = text.data();
  const char* end = p + text.size();
  // The next CR and the next LF, each searched for again only once passed,
  // so that a listing without CRs is not searched to its end for every line.
  const auto find = [&end](const char* from, char c) {
    return static_cast<const char*>(
        std::memchr(from, c, static_cast<std::size_t>(end - from)));
  };
  const char* next_cr = find(p, '\r');
  const char* next_lf = find(p, '\n');
  while (p != end && !ended_) {
    if (next_cr != nullptr && next_cr < p) next_cr = find(p, '\r');
    if (next_lf != nullptr && next_lf < p) next_lf = find(p, '\n');
    const char* stop = end;
    if (next_cr != nullptr && next_cr < stop) stop = next_cr;
    if (next_lf != nullptr && next_lf < stop) stop = next_lf;
    Line(Between(p, stop));
    if (stop == end) break;
    // A CR LF is one line end.
    p = stop + 1;
    if (*stop == '\r' && p != end && *p == '\n') ++p;
  }
  return !ended_;
}

void SourceFilter::Line(std::string_view line) {
  LayoutLine read = layout_.Read(line);
  switch (read.role) {
    case LineRole::kSource: {
      statement_block_ = nullptr;
      if (!MayMatter(read.source) || !JudgeText(read.source, &Segment_)) {
        return;
      }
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
