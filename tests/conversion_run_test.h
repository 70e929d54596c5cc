#ifndef QUORVANE_TESTS_CONVERSION_RUN_TEST_H_
#define QUORVANE_TESTS_CONVERSION_RUN_TEST_H_

#include <sstream>
#include <string>

#include "conversion/console_front_end.h"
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
  /// Runs `quorvane-cli argument`; keeps what it printed in out_ and err_.
  int RunCli(const std::string& argument) {
    std::ostringstream out, err;
    int status = ConsoleMain("quorvane-cli", argument, out, err);
    out_ = out.str();
    err_ = err.str();
    return status;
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
