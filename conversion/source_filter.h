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

  const ListingLayout& layout_;
  const LineSearch search_;
  // Passes over the lines of `text` from the line start `from` that cannot
  // matter while Quiet(): to the first line holding a "." with "G" four
  // bytes on before its first ";" (a directive may start there) or starting
  // with one of the two bytes; text.size() when there is none.
  std::size_t (*const search_quiet_)(std::string_view text, std::size_t from,
                                     char start0, char start1);
  // The bytes the line after the program may start with, as the layout
  // names them (one given twice where it names one).
  char end_starts_[2];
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
