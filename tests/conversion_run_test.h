#ifndef QUORVANE_TESTS_CONVERSION_RUN_TEST_H_
#define QUORVANE_TESTS_CONVERSION_RUN_TEST_H_

#include <sstream>
#include <string>
#include <vector>

#include "conversion/listing_scanner.h"
#include "conversion/memory_report.h"
#include "frontend/command_options.h"
#include "frontend/console_front_end.h"
#include "runtime/command_line.h"
#include "runtime/text_file.h"
#include "tests/temp_dir.h"

namespace quorvane {

/// A listing with a label line in each segment, and the map made of it.
inline constexpr char kListing[] =
    "         .cseg\r\n"
    "000000 c000  reset: rjmp main\r\n"
    "          .dseg\r\n"
    "000060        counter: .byte 2 ; ticks: since reset\r\n"
    "          .eseg\r\n"
    "000000 0a     limit: .db 10\r\n"
    "          .cseg\r\n"
    "000001 cfff  main: rjmp main\r\n";
inline constexpr char kMap[] =
    ".DSEG\r\n"
    "000060        counter: .byte 2 ; ticks: since reset\r\n"
    "\r\n"
    ".ESEG\r\n"
    "000000 0a     limit: .db 10\r\n"
    "\r\n";

/// A listing of avra's, an assembler the memory report knows, that names no
/// part, and its map, the same with --labels-only as without.
inline constexpr char kAvraListing[] =
    "\n"
    "AVRA   Ver. 1.4.2 main.asm Fri Dec 11 04:02:35 2026\n"
    "\n"
    "          .dseg\n"
    "          .org 0x0100\n"
    "D:000100    counter:    .byte 2         ; ticks since reset\n"
    "          .eseg\n"
    "          limit:      .db 10\n"
    "E:000000 0A\n"
    "          .cseg\n"
    "C:000000 c000      main:       rjmp main\n";
inline constexpr char kAvraMap[] =
    ".DSEG\r\n"
    "D:000100    counter:    .byte 2         ; ticks since reset\r\n"
    "\r\n"
    ".ESEG\r\n"
    "          limit:      .db 10\r\n"
    "E:000000 0A\r\n"
    "\r\n";

// What an interruption test interrupts: the map alone, or the map and a
// memory report, whose temporaries are there together.
struct InterruptedRun {
  const char* name;
  const char* listing;
  const char* map;
  bool report;
};
inline constexpr InterruptedRun kInterruptedRuns[] = {
    {"the map", kListing, kMap, false},
    {"the map and a report", kAvraListing, kAvraMap, true},
};

/// What a run with --memory says of a listing that names no part.
inline constexpr char kNoPartNote[] =
    "quorvane-cli: note: the listing does not name its part: the memory "
    "report gives no capacity, use or free bytes\n";

/// The memory report of the listing at `listing` in `format`, as a run that
/// reads it makes it: what the scanner and the formatter give, whatever
/// that is.
inline std::string MemoryReportOf(const std::string& listing, bool labels_only,
                                  ReportFormat format) {
  TextFileReader reader(listing);
  std::string dseg, eseg;
  MemoryReport report;
  ScanListingAndReport(&reader, labels_only, &dseg, &eseg, &report);
  report.listing = listing;
  return FormatMemoryReport(report, format);
}

/// A listing of `lines` data-segment label lines, large enough that writing
/// its map takes a while, and that map.
struct LargeListing {
  std::string listing = ".dseg\n";
  std::string map = ".DSEG\r\n";

  explicit LargeListing(int lines) {
    for (int i = 0; i < lines; ++i) {
      const std::string line = "label" + std::to_string(i) + ": .byte 1";
      listing += line + "\n";
      map += line + "\r\n";
    }
    map += "\r\n.ESEG\r\n\r\n";
  }
};

/// Runs the console program in process in a fresh directory.
class ConversionRunTest : public TempDirTest {
 protected:
  /// Runs `quorvane-cli argument`, the argument one word; keeps what it
  /// printed in out_ and err_.
  int RunCli(const std::string& argument) { return RunCliWords({argument}); }

  /// Runs `quorvane-cli` with the command line `words`, as RunCli does.
  int RunCliWords(const std::vector<std::string>& words) {
    std::ostringstream out, err;
    int status =
        ConsoleMain("quorvane-cli",
                    ParseCommandOptions(words, kSlashQuestionIsHelp), out, err);
    out_ = out.str();
    err_ = err.str();
    return status;
  }

  /// Runs `quorvane-cli words`, where the map the words name, spelled `map`,
  /// is the listing `listing`, and checks that the run is refused with
  /// nothing written.
  void ExpectMapRefusedAsListing(const std::vector<std::string>& words,
                                 const std::string& listing,
                                 const std::string& map) {
    const std::string listing_bytes = ReadFile(listing);
    const std::string before = Listing();
    EXPECT_EQ(RunCliWords(words), 1);
    EXPECT_EQ(out_, "PASS 1 >>>>>>>>>>>>>\n Loading " + listing + "\nError\n");
    EXPECT_EQ(err_, "quorvane-cli: cannot write the map to '" + map +
                        "': it is the listing '" + listing + "'\n");
    EXPECT_EQ(ReadFile(listing), listing_bytes);
    EXPECT_EQ(Listing(), before);
  }

  /// What stdout shows for a run of `base` that fails before the map is
  /// created.
  static std::string FailedOpenOutput(const std::string& base) {
    return "PASS 1 >>>>>>>>>>>>>\n Loading " + base + ".lst\nError\n";
  }

  std::string out_;
  std::string err_;
};

}  // namespace quorvane

#endif  // QUORVANE_TESTS_CONVERSION_RUN_TEST_H_
