#include "conversion/listing_scanner.h"

#include <cstddef>
#include <memory>
#include <string_view>

#include "conversion/line_filter.h"
#include "conversion/listing_layout.h"
#include "conversion/memory_report.h"
#include "conversion/memory_scan.h"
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

namespace {

// Reads the listing's first lines into `*head` and returns the whole lines
// within its first kHeadSize bytes, which tell the assembler however the
// reader hands the lines out: an AVRASM2 listing may open with many lines
// of messages before its program shows its columns.
std::string_view ReadHead(LineReader* ListFile, std::string* head) {
  constexpr std::size_t kHeadSize = 64 * 1024;
  std::string_view lines;
  while (head->size() < kHeadSize && ListFile->ReadLines(&lines)) {
    head->append(lines);
  }
  std::string_view first = *head;
  if (first.size() > kHeadSize) {
    std::size_t last_end = first.find_last_of("\r\n", kHeadSize - 1);
    first = first.substr(
        0, last_end == std::string_view::npos ? kHeadSize : last_end + 1);
  }
  return first;
}

// The plain scan of the listing, of which `head` has been read.
void ScanRest(LineReader* ListFile, std::string_view head,
              std::string* DsegLines, std::string* EsegLines) {
  SegmentName Segment = SegmentName::kCseg;
  FilterLines(head, &Segment, DsegLines, EsegLines);
  std::string_view lines;
  while (ListFile->ReadLines(&lines)) {
    FilterLines(lines, &Segment, DsegLines, EsegLines);
  }
}

}  // namespace

std::string ScanListingLabelsOnly(LineReader* ListFile, std::string* DsegLines,
                                  std::string* EsegLines) {
  std::string head;
  std::unique_ptr<ListingLayout> layout =
      RecogniseLayout(ReadHead(ListFile, &head));
  if (layout == nullptr) {
    ScanRest(ListFile, head, DsegLines, EsegLines);
    return {};
  }
  SourceFilter filter(*layout, DsegLines, EsegLines);
  std::string_view lines;
  if (filter.Lines(head)) {
    while (ListFile->ReadLines(&lines) && filter.Lines(lines)) {
    }
  }
  filter.Finish();
  return layout->Name();
}

std::string ScanListingAndReport(LineReader* ListFile, bool labels_only,
                                 std::string* DsegLines,
                                 std::string* EsegLines, MemoryReport* report) {
  std::string head;
  const std::string_view first = ReadHead(ListFile, &head);
  std::unique_ptr<ListingLayout> layout = RecogniseLayout(first);
  if (layout == nullptr) {
    ScanRest(ListFile, head, DsegLines, EsegLines);
    return {};
  }
  MemoryScan scan(*layout);
  scan.ReadHead(first);
  // Without --labels-only the map is the plain scan's, made from the same
  // pieces of the listing as they are read.
  std::string unused_dseg, unused_eseg;
  SourceFilter filter(*layout, labels_only ? DsegLines : &unused_dseg,
                      labels_only ? EsegLines : &unused_eseg,
                      LineSearch::kSkipSimd, &scan);
  SegmentName Segment = SegmentName::kCseg;
  const auto scan_lines = [&](std::string_view lines) {
    if (!labels_only) FilterLines(lines, &Segment, DsegLines, EsegLines);
    filter.Lines(lines);
  };
  scan_lines(head);
  std::string_view lines;
  while (ListFile->ReadLines(&lines)) scan_lines(lines);
  filter.Finish();
  *report = scan.Report();
  return layout->Name();
}

}  // namespace quorvane
