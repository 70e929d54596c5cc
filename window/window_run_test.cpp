/*
 * Tests WindowRun through real conversions in a temporary directory. FakeWindow plays the
 * toolkit's window: it records printed lines and clears, runs a hook at each event pump so a test
 * can show, start or close mid-run, and on Unload calls Unloading and then MayClose, as a window
 * would. A run given a name reads the listing with that stem and writes the map beside it.
 */
#include "window/window_run.h"

#include <functional>
#include <string>
#include <vector>

#include "tests/temp_dir.h"

namespace quorvane {
namespace {

// The run copies the line after .dseg into DsegLines and into the map's .DSEG section.
constexpr char kListing[] =
    "          .dseg\r\n"
    "000060        counter: .byte 2\r\n";

// Stands in for a toolkit's window: holds the printed lines, lets a test act
// at the run's event pumps, and closes through the run as a window would.
class FakeWindow : public RunWindow {
 public:
  explicit FakeWindow(WindowRun* run) : run_(run) {}

  void ClearText() override {
    ++clears;
    lines.clear();
  }
  void PrintLine(std::string_view line) override { lines.emplace_back(line); }
  void PumpEvents() override {
    // The hook runs inside ConversionRun, while the run's state is kRunning.
    if (on_pump) on_pump();
  }
  void Unload() override {
    run_->Unloading();
    // Unloading comes first, so MayClose lets the close through although the run has not ended.
    unloaded = run_->MayClose();
  }

  std::vector<std::string> lines;
  int clears = 0;
  bool unloaded = false;
  std::function<void()> on_pump;

 private:
  WindowRun* run_;
};

class WindowRunTest : public TempDirTest {};

TEST_F(WindowRunTest, SuccessfulRunUnloadsAndExitsZero) {
  WriteFile(Path("main.lst"), kListing);
  WindowRun run(RunArguments(Path("main.asm")));
  FakeWindow window(&run);
  // False because no close was asked for during the run.
  EXPECT_FALSE(run.Start(&window));
  EXPECT_EQ(run.state(), WindowRun::State::kSucceeded);
  std::vector<std::string> expected = {"PASS 1 >>>>>>>>>>>>>",
                                       " Loading " + Path("main.lst"),
                                       " Output: " + Path("main.map")};
  EXPECT_EQ(window.lines, expected);
  EXPECT_TRUE(window.unloaded);
  EXPECT_EQ(run.ExitStatus(), 0);
  EXPECT_EQ(run.FailureReason(), "");
  EXPECT_EQ(run.fields().DsegLines, "000060        counter: .byte 2\r\n");
  EXPECT_EQ(ReadFile(Path("main.map")),
            ".DSEG\r\n000060        counter: .byte 2\r\n\r\n.ESEG\r\n\r\n");
}

TEST_F(WindowRunTest, FailedRunKeepsItsReasonAndExitsOne) {
  // No listing is written, so loading fails.
  WindowRun run(RunArguments(Path("missing.asm")));
  FakeWindow window(&run);
  EXPECT_FALSE(run.Start(&window));
  EXPECT_EQ(run.state(), WindowRun::State::kFailed);
  std::vector<std::string> expected = {
      "PASS 1 >>>>>>>>>>>>>", " Loading " + Path("missing.lst"), "Error"};
  EXPECT_EQ(window.lines, expected);
  // A failed run leaves the window open, so the user can read "Error".
  EXPECT_FALSE(window.unloaded);
  EXPECT_EQ(run.ExitStatus(), 1);
  // The system's wording of the reason differs between platforms.
  const std::string prefix = "cannot open '" + Path("missing.lst") + "': ";
  EXPECT_EQ(run.FailureReason().substr(0, prefix.size()), prefix);
  EXPECT_GT(run.FailureReason().size(), prefix.size());
  // The user closes the window now.
  EXPECT_TRUE(run.MayClose());
}

TEST_F(WindowRunTest, UsageErrorShowsErrorAndExitsTwo) {
  WriteFile(Path("main.lst"), kListing);
  // With a usage error, the run fails before loading anything, so the only line is "Error".
  RunArguments arguments(Path("main"));
  arguments.usage_error = "unknown option '--bogus'";
  WindowRun run(arguments);
  FakeWindow window(&run);
  EXPECT_FALSE(run.Start(&window));
  EXPECT_EQ(run.state(), WindowRun::State::kFailed);
  EXPECT_EQ(window.lines, std::vector<std::string>{"Error"});
  EXPECT_FALSE(window.unloaded);
  EXPECT_EQ(run.ExitStatus(), 2);
  EXPECT_EQ(run.FailureReason(), "unknown option '--bogus'");
  // The directory still holds only the listing, so no map was written.
  EXPECT_EQ(Listing(), "main.lst ");
  EXPECT_TRUE(run.MayClose());
}

TEST_F(WindowRunTest, RunsOnceWhateverActivations) {
  WindowRun run(RunArguments(Path("missing")));
  FakeWindow window(&run);
  EXPECT_TRUE(run.Shown());
  EXPECT_FALSE(run.Shown());
  // Shows and starts that arrive at the run's own event pumps.
  window.on_pump = [&run, &window] {
    EXPECT_FALSE(run.Shown());
    EXPECT_FALSE(run.Start(&window));
  };
  run.Start(&window);
  window.on_pump = nullptr;
  // After the run has ended, Start still does nothing, because the state is no longer kWaiting.
  run.Start(&window);
  EXPECT_FALSE(run.Shown());
  // One clear and three lines show that exactly one run took place.
  EXPECT_EQ(window.clears, 1);
  EXPECT_EQ(window.lines.back(), "Error");
  EXPECT_EQ(window.lines.size(), 3u);
}

TEST_F(WindowRunTest, CloseBeforeTheRunEndsIsHeldUntilThen) {
  WriteFile(Path("main.lst"), kListing);
  struct Row {
    const char* name;
    std::string argument;
    bool close_before_start;
    WindowRun::State outcome;
    bool close_at_end;  // what Start() returns
  };
  // A failed run that had a close asked for returns true from Start, so the window closes. A close
  // asked for before the start is refused, and exit status 1 stands until the run ends.
  const Row rows[] = {
      {"failed, closed at a pump", Path("missing"), false,
       WindowRun::State::kFailed, true},
      {"failed, closed before start", Path("missing"), true,
       WindowRun::State::kFailed, true},
      // The run unloads the window itself; nothing is left to close.
      {"succeeded, closed at a pump", Path("main"), false,
       WindowRun::State::kSucceeded, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WindowRun run(RunArguments(row.argument));
    FakeWindow window(&run);
    if (row.close_before_start) {
      EXPECT_FALSE(run.MayClose());
      EXPECT_EQ(run.ExitStatus(), 1);
      EXPECT_EQ(run.FailureReason(), "closed before the map was written");
    }
    // At every pump the close is refused and only recorded.
    window.on_pump = [&run] {
      EXPECT_FALSE(run.MayClose());
      EXPECT_EQ(run.state(), WindowRun::State::kRunning);
    };
    EXPECT_EQ(run.Start(&window), row.close_at_end);
    EXPECT_EQ(run.state(), row.outcome);
    // Once the run has ended, any close goes ahead.
    EXPECT_TRUE(run.MayClose());
  }
}

TEST_F(WindowRunTest, KeepsTheMemoryTextForTheProgramToPrint) {
  // A listing of an assembler the memory report knows.
  WriteFile(Path("main.lst"),
            "\nAVRA   Ver. 1.4.2 main.asm Fri Dec 11 04:02:35 2026\n\n"
            "          .dseg\n"
            "D:000060    counter:    .byte 2\n");
  struct Row {
    const char* name;
    std::string argument;
    std::string memory_path;
    bool handed_back;
  };
  // The text comes back only when the report was asked for without a file and the run succeeded.
  const Row rows[] = {
      {"report without a file", Path("main"), "", true},
      {"report in a file", Path("main"), Path("main.txt"), false},
      {"failed run", Path("missing"), "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunArguments arguments(row.argument);
    arguments.memory = true;
    arguments.memory_path = row.memory_path;
    // What the same run hands the console program.
    WindowRun unused(arguments);
    FakeWindow console(&unused);
    RunFields fields;
    std::string error, note, memory_text;
    ConversionRun(arguments, &fields, &console, &error, &note, &memory_text);

    WindowRun run(arguments);
    FakeWindow window(&run);
    run.Start(&window);
    // With a file path, the report goes to the file and memory_text stays empty.
    EXPECT_EQ(run.memory_text(), row.handed_back ? memory_text : "");
    EXPECT_EQ(run.note(), note);
  }
}

TEST_F(WindowRunTest, CheckStackExitsThreeAfterAWrittenMapWhereItMayNotFit) {
  // An ATtiny2313A program whose reset slot pushes without end; and one
  // whose start-up sets the stack pointer and stops.
  const std::string head =
      "\nAVRA   Ver. 1.4.2 main.asm Fri Dec 11 04:02:35 2026\n\n"
      "          .device ATtiny2313A\n"
      "          .cseg\n";
  struct Row {
    const char* name;
    std::string code;
    int status;
  };
  // The same listing head with two start-ups: one the stack check flags (status 3), one it passes
  // (status 0).
  const Row rows[] = {
      {"a push in a loop",
       "C:000000 920f      \tpush r0\n"
       "C:000001 cffe      \trjmp 0\n",
       3},
      {"fits",
       "C:000000 bf0d      \tout SPL, r16\n"
       "C:000001 cfff      \trjmp 1\n",
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteFile(Path("main.lst"), head + row.code);
    RunArguments arguments(Path("main"));
    arguments.check_stack = true;
    WindowRun run(arguments);
    FakeWindow window(&run);
    run.Start(&window);
    EXPECT_EQ(run.state(), WindowRun::State::kSucceeded);
    // A stack problem does not fail the run: it still unloads the window and writes the map.
    EXPECT_TRUE(window.unloaded);
    EXPECT_EQ(run.ExitStatus(), row.status);
    EXPECT_EQ(run.stack_problem().empty(), row.status == 0);
    EXPECT_EQ(run.FailureReason(), "");
    // The listings have no data lines, so both sections of the map are empty.
    EXPECT_EQ(ReadFile(Path("main.map")), ".DSEG\r\n\r\n.ESEG\r\n\r\n");
  }
}

}  // namespace
}  // namespace quorvane
