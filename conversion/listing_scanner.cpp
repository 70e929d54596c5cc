#include "conversion/listing_scanner.h"

#include <cstddef>
#include <memory>
#include <string_view>

#include "conversion/line_filter.h"
#include "conversion/listing_layout.h"
#include "conversion/memory_report.h"
#include "conversion/source_filter.h"
#include "runtime/line_reader.h"

namespace quorvane {

void ScanListing(LineReader* ListFile, std::string* DsegLines,
                 std::string* EsegLines) {
  SegmentName Segment = SegmentName::kCseg;
  // Large pieces of whole lines let the filter skip, in bulk, the many lines
  // that cannot matter.
  std::string_view lines;
  while (ListFile->ReadLines(&lines)) {
    FilterLines(lines, &Segment, DsegLines, EsegLines);
  }
}

std::string ScanListingLabelsOnly(LineReader* ListFile, std::string* DsegLines,
                                  std::string* EsegLines,
                                  MemoryReport* report) {
  // The first lines tell the assembler; an AVRASM2 listing may open with
  // many lines of messages before its program shows its columns.
  constexpr std::size_t kHeadSize = 64 * 1024;
  std::string head;
  std::string_view lines;
  while (head.size() < kHeadSize && ListFile->ReadLines(&lines)) {
    head.append(lines);
  }
  // The assembler is told from the same bytes however the reader hands
  // them out: the whole lines within the first kHeadSize bytes.
  std::string_view first = head;
  if (first.size() > kHeadSize) {
    std::size_t last_end = first.find_last_of("\r\n", kHeadSize - 1);
    first = first.substr(
        0, last_end == std::string_view::npos ? kHeadSize : last_end + 1);
  }
  std::unique_ptr<ListingLayout> layout = RecogniseLayout(first);
  if (layout == nullptr) {
    SegmentName Segment = SegmentName::kCseg;
    FilterLines(head, &Segment, DsegLines, EsegLines);
    while (ListFile->ReadLines(&lines)) {
      FilterLines(lines, &Segment, DsegLines, EsegLines);
    }
    return {};
  }
  SourceFilter filter(*layout, DsegLines, EsegLines);
  if (filter.Lines(head)) {
    while (ListFile->ReadLines(&lines) && filter.Lines(lines)) {
    }
  }
  filter.Finish();
  if (report != nullptr) report->assembler = layout->Name();
  return layout->Name();
}

std::string ScanListingAndReport(LineReader* ListFile, bool labels_only,
                                 std::string* DsegLines,
                                 std::string* EsegLines, MemoryReport* report) {
  (void)labels_only;
  return ScanListingLabelsOnly(ListFile, DsegLines, EsegLines, report);
}

}  // namespace quorvane
