#ifndef QUORVANE_CONVERSION_SOURCE_FILTER_H_
#define QUORVANE_CONVERSION_SOURCE_FILTER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "conversion/line_filter.h"
#include "conversion/listing_layout.h"

namespace quorvane {

/// Judges a listing's lines by the scanner's rules, but on each line's
/// source text only, as the assembler's layout reads it, and only over the
/// program's own lines: the listing's header, the assembler's messages and
/// page headings, and everything after the program are never judged. A
/// line of the assembler's columns alone goes with the statement above it:
/// into the same block, when that statement was collected. Collected lines
/// are copied whole, columns and all, each followed by CR LF.
class SourceFilter {
 public:
  /// `search` says how the lines of the code segment that cannot matter
  /// are passed over: kLineByLine reads every line, the others as for
  /// FilterLines; all give the same blocks.
  SourceFilter(const ListingLayout& layout, std::string* DsegLines,
               std::string* EsegLines,
               LineSearch search = LineSearch::kSkipSimd);

  /// Judges every line of `text`, whole lines with their line ends (its
  /// last line may have none), as LineReader::ReadLines hands them out, and
  /// carries what it learns into the next call. Returns false once the
  /// program has ended, when the rest of the listing need not be read.
  bool Lines(std::string_view text);

 private:
  void Line(std::string_view line);
  // Whether the lines from here on may be passed over unread until one
  // holds a directive: in the code segment with no collected statement
  // open, nothing else changes the map.
  bool Quiet() const;
  // Where the first line from `from`, a line start in `text`, that may
  // matter while Quiet() starts; text.size() when none does.
  std::size_t NextLineWorthReading(std::string_view text,
                                   std::size_t from) const;

  const ListingLayout& layout_;
  const LineSearch search_;
  std::string* DsegLines_;
  std::string* EsegLines_;
  SegmentName Segment_ = SegmentName::kCseg;
  // The block the statement above went to; nullptr when it was not
  // collected.
  std::string* statement_block_ = nullptr;
  bool ended_ = false;
};

}  // namespace quorvane

#endif  // QUORVANE_CONVERSION_SOURCE_FILTER_H_
