#ifndef QUORVANE_CONVERSION_LISTING_SCANNER_H_
#define QUORVANE_CONVERSION_LISTING_SCANNER_H_

#include <string>

namespace quorvane {

class LineReader;
struct MemoryReport;

/// Reads the listing to its end and appends every label line of the data
/// segment to `*DsegLines` and of the EEPROM segment to `*EsegLines`, each line
/// exactly as read and followed by CR LF. A line counts as a label line when it
/// holds a ":" before its first ";". The segment starts as code and is changed
/// by ".DSEG", ".CSEG" or ".ESEG" before the first ";", in any letter case;
/// when a line holds several, ".ESEG" wins over ".CSEG" over ".DSEG".
/// Throws whatever reading the listing throws; the blocks then hold what was
/// appended so far.
void ScanListing(LineReader* ListFile, std::string* DsegLines,
                 std::string* EsegLines);

/// As ScanListing, but judging only the program's own source text, as the
/// layout of the assembler that wrote the listing reads it (SourceFilter):
/// the label lines alone, without the columns, messages and summaries an
/// assembler adds. The assembler is recognised from the listing's first
/// lines. Returns its name; empty when no known assembler wrote the listing,
/// and the blocks then hold what ScanListing gives.
std::string ScanListingLabelsOnly(LineReader* ListFile, std::string* DsegLines,
                                  std::string* EsegLines);

/// Reads the listing once for both the map and the memory report: fills
/// the blocks as ScanListing does or, with `labels_only`, as
/// ScanListingLabelsOnly does, and `*report` (but for its `listing`) from
/// what the layout of the listing's assembler reads of it. Returns that
/// assembler's name; empty when no known assembler wrote the listing, and
/// `*report` is then left as it was.
std::string ScanListingAndReport(LineReader* ListFile, bool labels_only,
                                 std::string* DsegLines,
                                 std::string* EsegLines, MemoryReport* report);

}  // namespace quorvane

#endif  // QUORVANE_CONVERSION_LISTING_SCANNER_H_
