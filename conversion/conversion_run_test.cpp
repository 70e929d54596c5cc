/*
 * Drives the conversion run against real files in the test folder, through the command-line
 * helpers (RunCli, RunCliWords, whose exit code is checked and whose stdout and stderr land in
 * out_ and err_) and directly through ConversionRun with a RecordingWindow. The tests check the
 * progress lines, the exact map bytes, the order of window calls and the diagnostics. They also
 * check that no failure, whether a refused path, a usage error, a memory limit or a file operation
 * failed on purpose, loses the earlier map or report or leaves an extra file. File faults are made
 * by failing the nth counted operation in turn, raising n until a run finishes without reaching
 * it.
 */
#include "conversion/conversion_run.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "conversion/memory_report.h"
#include "frontend/console_front_end.h"
#include "runtime/file_error.h"
#include "runtime/file_fault.h"
#include "runtime/line_reader.h"
#include "tests/allocation_limit.h"
#include "tests/conversion_run_test.h"
#include "tests/system_errors.h"

namespace quorvane {
namespace {

// Records what the run asks of its window, and can fail on request.
class RecordingWindow : public RunWindow {
 public:
  // Each call is recorded under a fixed word, and a printed line as "print " followed by the line,
  // so a test can compare the whole sequence with one vector.
  void ClearText() override { Record("clear"); }
  void PrintLine(std::string_view line) override {
    Record("print " + std::string(line));
  }
  void PumpEvents() override { Record("pump"); }
  void Unload() override { Record("unload"); }

  // Every window call in the order the run made it, including the one that threw.
  std::vector<std::string> calls;
  // The recorded text of the call that throws; every recorded text is non-empty, so the default
  // empty value never matches and the window never fails.
  std::string fail_on;

 private:
  // The call is pushed before the check, so a failing call still appears in `calls` and a test can
  // see what the run did after it.
  void Record(std::string call) {
    calls.push_back(call);
    if (call == fail_on) throw std::runtime_error("window failed");
  }
};

// A stale map of 500 bytes must give way wholly to kMap, and the folder must hold just the listing
// and the map afterwards, so a temporary left behind would fail the last check.
TEST_F(ConversionRunTest, WritesMapAndShowsProgress) {
  WriteFile(Path("main.lst"), kListing);
  WriteFile(Path("main.map"), std::string(500, 'o'));
  ASSERT_EQ(RunCli(Path("main.asm")), 0);
  EXPECT_EQ(out_, "PASS 1 >>>>>>>>>>>>>\n Loading " + Path("main.lst") +
                      "\n Output: " + Path("main.map") + "\n");
  EXPECT_EQ(err_, "");
  EXPECT_EQ(ReadFile(Path("main.map")), kMap);
  EXPECT_EQ(Listing(), "main.lst main.map ");
}

// DsegLines is seeded with "stale" to show the run overwrites the field rather than appending to
// it.
TEST_F(ConversionRunTest, CallsWindowInOrderAndKeepsFields) {
  WriteFile(Path("main.lst"), kListing);
  RunFields fields;
  fields.DsegLines = "stale";
  RecordingWindow window;
  std::string error;
  ASSERT_TRUE(
      ConversionRun(RunArguments(Path("main")), &fields, &window, &error));
  // The run clears and pumps before the first line, then shows three progress lines, pumps again
  // and only then unloads.
  std::vector<std::string> expected = {
      "clear", "pump", "print PASS 1 >>>>>>>>>>>>>",
      "print  Loading " + Path("main.lst"),
      "print  Output: " + Path("main.map"), "pump", "unload"};
  EXPECT_EQ(window.calls, expected);
  EXPECT_EQ(fields.BaseName, Path("main"));
  // Collected lines keep their source text but end in "\r\n" whatever the listing used.
  EXPECT_EQ(fields.DsegLines,
            "000060        counter: .byte 2 ; ticks: since reset\r\n");
  EXPECT_EQ(fields.EsegLines, "000000 0a     limit: .db 10\r\n");
}

// Four ways to fail before any map is written: no listing, a listing that is a folder, a map path
// that is a folder, and a folder that does not exist.
TEST_F(ConversionRunTest, FailuresShowErrorAndLoseNothing) {
  std::filesystem::create_directory(FsPath(Path("dirlist.lst")));
  WriteFile(Path("missing.map"), "earlier");
  WriteFile(Path("dirmap.lst"), kListing);
  std::filesystem::create_directory(FsPath(Path("dirmap.map")));
  struct Case {
    std::string base;
    std::string message;
  };
  const Case cases[] = {
      {Path("missing"), "cannot open '" + Path("missing.lst") + "': " +
                            SystemErrorText(kFileNotFound)},
      {Path("dirlist"), "cannot open '" + Path("dirlist.lst") + "': " +
                            SystemErrorText(kIsDirectory)},
      {Path("dirmap"), "cannot create '" + Path("dirmap.map") + "': " +
                           SystemErrorText(kIsDirectory)},
      {Path("nodir/main"), "cannot open '" + Path("nodir/main.lst") + "': " +
                               SystemErrorText(kPathNotFound)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    const std::string before = Listing();
    // A failed run exits with 1, after the progress lines FailedOpenOutput expects for that base.
    EXPECT_EQ(RunCli(c.base + ".asm"), 1);
    EXPECT_EQ(out_, FailedOpenOutput(c.base));
    EXPECT_EQ(err_, "quorvane-cli: " + c.message + "\n");
    // The folder is compared with its state before the run, so a run that fails must create
    // nothing, not even an empty map.
    EXPECT_EQ(Listing(), before);
  }
  // The listing was missing, so the unrelated earlier missing.map must survive the failed run
  // unchanged.
  EXPECT_EQ(ReadFile(Path("missing.map")), "earlier");
}

// Each case writes its listing under its own base and compares the map byte for byte.
TEST_F(ConversionRunTest, UnusualInputsGiveExactMap) {
  using namespace std::string_literals;
  // One line of 50 MB that switches to the data segment itself and is then
  // collected whole.
  const std::string huge_line = ".DSEG" + std::string(50 << 20, 'x') + ":";
  struct Case {
    const char* name;
    std::string base;
    std::string listing;
    std::string map;
  };
  // In the NUL case ".ds\0eg" is no segment switch, so "x:" is not collected; ".dseg\0" switches,
  // and "\0v\0:\0" is copied with its NULs, its "\n" turned into "\r\n", before the empty line,
  // ".ESEG" and another empty line close the map.
  const Case cases[] = {
      {"NUL bytes", "nul_bytes", ".ds\0eg\nx:\n.dseg\0\n\0v\0:\0\n"s,
       ".DSEG\r\n\0v\0:\0\r\n\r\n.ESEG\r\n\r\n"s},
      {"blanks in the path", "my files/main", kListing, kMap},
      {"quote in the path", "it's/main", kListing, kMap},
      {"non-ASCII path", "Проекты/main", kListing, kMap},
      {"a 50 MB single line", "huge", huge_line,
       ".DSEG\r\n" + huge_line + "\r\n\r\n.ESEG\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = Path(c.base);
    // Nested bases such as "my files/main" need their folder made first.
    std::filesystem::create_directories(FsPath(base).parent_path());
    WriteFile(base + ".lst", c.listing);
    ASSERT_EQ(RunCli(base + ".asm"), 0) << err_;
    EXPECT_EQ(out_, "PASS 1 >>>>>>>>>>>>>\n Loading " + base +
                        ".lst\n Output: " + base + ".map\n");
    // Not EXPECT_EQ: a 50 MB difference is no use printed.
    const std::string map = ReadFile(base + ".map");
    EXPECT_TRUE(map == c.map) << map.size() << " bytes differ from the "
                              << c.map.size() << " expected";
  }
}

// The window is made to throw while showing the Output line, after the map path is known but
// before the run ends.
TEST_F(ConversionRunTest, WindowFailureEndsInError) {
  WriteFile(Path("main.lst"), kListing);
  WriteFile(Path("main.map"), "earlier");
  RunFields fields;
  RecordingWindow window;
  window.fail_on = "print  Output: " + Path("main.map");
  std::string error;
  EXPECT_FALSE(
      ConversionRun(RunArguments(Path("main")), &fields, &window, &error));
  // The run's error is the exception's own message.
  EXPECT_EQ(error, "window failed");
  // After the throw the run still shows "Error" and then pumps, so the window gets to display it;
  // a window failure is handled like a file failure.
  EXPECT_EQ(window.calls.back(), "pump");
  EXPECT_EQ(window.calls[window.calls.size() - 2], "print Error");
  // The map is untouched and no temporary remains, though the failure came after the output path
  // was shown.
  EXPECT_EQ(ReadFile(Path("main.map")), "earlier");
  EXPECT_EQ(Listing(), "main.lst main.map ");
}

// Which kind of temporary a file operation is made with (see
// ForEachTemporaryKind).
enum class With { kEither, kSystemRemoved, kNamed };

// A file operation the fault hook counts, in the order a run makes them, what
// the diagnostic says when it fails, and whether the new map is in place then.
struct FileCall {
  // The name InjectedFileFault reports for this operation after it was failed.
  const char* call;
  // The word after "cannot " in the diagnostic the failure must give.
  const char* verb;
  // The file the diagnostic must name, relative to the test folder.
  const char* file;
  // Which temporary kind the call belongs to; kEither calls occur under both.
  With with = With::kEither;
  // True only where the failure comes after the rename, so the new map must already be in place.
  bool replaced = false;
};

#ifdef _WIN32
// Win32 operations in run order; SetFileInformationByHandle appears only with a system-removed
// temporary.
const FileCall kFileCalls[] = {
    {"CreateFileW", "open", "main.lst"},
    {"GetFileSizeEx", "open", "main.lst"},
    {"ReadFile", "read", "main.lst"},
    {"CloseHandle", "close", "main.lst"},
    {"CreateFileW", "create", "main.map"},
    {"WriteFile", "write", "main.map"},
    {"FlushFileBuffers", "write", "main.map"},
    {"SetFileInformationByHandle", "replace", "main.map", With::kSystemRemoved},
    {"CloseHandle", "write", "main.map"},
    {"MoveFileExW", "replace", "main.map"},
};
#else
// POSIX operations in run order: reading the listing, then the temporary made either by O_TMPFILE
// (later given a name by linkat) or by O_EXCL, then writing, syncing, renaming and syncing the
// folder.
const FileCall kFileCalls[] = {
    {"open", "open", "main.lst"},
    {"fstat", "open", "main.lst"},
    {"read", "read", "main.lst"},
    {"close", "close", "main.lst"},
    {"open folder", "create", "main.map"},
    {"open O_TMPFILE", "create", "main.map", With::kSystemRemoved},
    {"open O_EXCL", "create", "main.map", With::kNamed},
    {"writev", "write", "main.map"},
    {"fsync", "write", "main.map"},
    {"linkat", "replace", "main.map", With::kSystemRemoved},
    {"close", "write", "main.map"},
    {"rename", "replace", "main.map"},
    {"fsync folder", "sync the folder after replacing", "main.map",
     With::kEither, true},
};
#endif

// Fails each counted file operation of a plain run in turn and checks the diagnostic, the exit
// code and that only the last, post-rename step leaves the new map.
TEST_F(ConversionRunTest, EveryFailingFileOperationLosesNothing) {
  // Larger than the reader's buffer, so that a later read fails too.
  const std::string line = "var: .byte 1 ; padded to make the listing long";
  std::string listing = ".dseg\n";
  std::string map = ".DSEG\r\n";
  while (listing.size() < 2 * LineReader::kDefaultBufferSize) {
    listing += line + "\n";
    map += line + "\r\n";
  }
  map += "\r\n.ESEG\r\n\r\n";

  // The body runs once per temporary kind, `named` telling which.
  ForEachTemporaryKind([&](bool named) {
    WriteFile(Path("main.lst"), listing);
    std::vector<FileCall> calls;
    for (const FileCall& call : kFileCalls) {
      // Keeps calls common to both kinds and those of the kind in use: with named temporaries, the
      // O_TMPFILE and linkat steps are dropped.
      if (call.with != (named ? With::kSystemRemoved : With::kNamed)) {
        calls.push_back(call);
      }
    }
    // Failing the nth operation hits the calls in the order of `calls`, a
    // call made more than once (read, write) several times in a row.
    std::size_t step = 0;
    std::set<std::size_t> failed_steps;
    // No upper bound: the loop ends when n exceeds the run's operations and no fault was injected,
    // which the empty call name shows.
    for (int n = 1;; ++n) {
      WriteFile(Path("main.map"), "earlier map");
      InjectFileFault(n);
      int status = RunCli(Path("main"));
      const std::string call(InjectedFileFault());
      // The fault is cleared at once so the file reads that follow are not counted or failed.
      InjectFileFault(0);
      if (call.empty()) {
        EXPECT_EQ(status, 0) << err_;
        break;
      }
      SCOPED_TRACE("operation " + std::to_string(n) + ", " + call);
      while (step < calls.size() && call != calls[step].call) ++step;
      ASSERT_LT(step, calls.size()) << "not expected here";
      failed_steps.insert(step);
      const FileCall& expected = calls[step];
      EXPECT_EQ(status, 1);
      // The size check keeps substr from throwing on a short output.
      ASSERT_GE(out_.size(), 7u);
      EXPECT_EQ(out_.substr(out_.size() - 7), "\nError\n");
      // rfind from position 0 only matches at 0, so this is a prefix test on the diagnostic.
      EXPECT_EQ(err_.rfind("quorvane-cli: cannot " +
                               std::string(expected.verb) + " '" +
                               Path(expected.file) + "': ",
                           0),
                0u)
          << err_;
      EXPECT_EQ(ReadFile(Path("main.map")),
                expected.replaced ? map : "earlier map");
      EXPECT_EQ(ReadFile(Path("main.lst")), listing);
      EXPECT_EQ(Listing(), "main.lst main.map ");
    }
    // Every table entry must have been the failing call at least once, or the table lists an
    // operation the run never makes.
    EXPECT_EQ(failed_steps.size(), calls.size())
        << "some operation never failed";
    // After the loop the last, unfailed run has left the complete map.
    EXPECT_EQ(ReadFile(Path("main.map")), map);
  });
}

// With a 1 MiB allocation limit, collecting a segment's label lines runs out of memory; the run
// must report it and keep the earlier map.
TEST_F(ConversionRunTest, LabelBlocksOutgrowingMemoryLoseNothing) {
  // About 2 MiB of label lines against a limit of 1 MiB; the reader's buffer
  // stays well below it. Each block in turn is the one that cannot grow.
  constexpr std::size_t kMost = 1 << 20;
  for (const char* segment : {".dseg", ".eseg"}) {
    SCOPED_TRACE(segment);
    std::string listing = std::string(segment) + "\n";
    while (listing.size() < 2 * kMost) listing += "var: .byte 1 ; label\n";
    WriteFile(Path("main.lst"), listing);
    WriteFile(Path("main.map"), "earlier map");
    int status;
    {
      AllocationLimit limit(kMost);
      status = RunCli(Path("main"));
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out_, FailedOpenOutput(Path("main")));
    EXPECT_EQ(err_, "quorvane-cli: out of memory\n");
    EXPECT_EQ(ReadFile(Path("main.map")), "earlier map");
    EXPECT_EQ(Listing(), "main.lst main.map ");
  }
}

// The options may come before or after the path, take their value as the next word or after "=",
// and a named listing alone sets where the map goes.
TEST_F(ConversionRunTest, OptionsNameTheListingAndTheMap) {
  // As Atmel Studio and MPLAB X leave them: the listing as .lss, with dots in
  // its name, beside the assembler's own map.
  std::filesystem::create_directory(FsPath(Path("Debug")));
  const std::string kAssemblerMap = "assembler's own map";
  // A path with a blank, typed without quotes: two words.
  const std::string spaced = Path("my files/main.asm");
  // The path is split at its last blank into two words; the run joins the non-option words with
  // one blank, so "-o" between them still yields "my files/main.asm".
  const std::size_t blank = spaced.rfind(' ');
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::string listing;  // read, as the progress line shows it
    std::string map;      // written
  };
  const Case cases[] = {
      {"listing and map named",
       {"--listing", Path("Debug/fw.production.lss"), "-o",
        Path("Debug/fw.labels.map")},
       Path("Debug/fw.production.lss"),
       Path("Debug/fw.labels.map")},
      {"values after =, options first",
       {"--output=" + Path("Debug/fw.labels.map"),
        "--listing=" + Path("Debug/fw.production.lss")},
       Path("Debug/fw.production.lss"),
       Path("Debug/fw.labels.map")},
      {"listing alone: the map named after it",
       {"--listing", Path("Debug/fw.lss")},
       Path("Debug/fw.lss"),
       Path("Debug/fw.map")},
      {"path and map",
       {Path("Debug/main.asm"), "--output", Path("main.map")},
       Path("Debug/main.lst"),
       Path("main.map")},
      {"path in words around the option",
       {spaced.substr(0, blank), "-o", Path("other.map"),
        spaced.substr(blank + 1)},
       Path("my files/main.lst"),
       Path("other.map")},
  };
  std::filesystem::create_directory(FsPath(Path("my files")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.listing, kListing);
    // The assembler's map is rewritten each case because the listing-alone case derives
    // Debug/fw.map from Debug/fw.lss and replaces it.
    WriteFile(Path("Debug/fw.map"), kAssemblerMap);
    ASSERT_EQ(RunCliWords(c.words), 0) << err_;
    EXPECT_EQ(out_, "PASS 1 >>>>>>>>>>>>>\n Loading " + c.listing +
                        "\n Output: " + c.map + "\n");
    EXPECT_EQ(err_, "");
    EXPECT_EQ(ReadFile(c.map), kMap);
    EXPECT_EQ(ReadFile(c.listing), kListing);
    // Every case but that one must leave the assembler's map alone.
    if (c.map != Path("Debug/fw.map")) {
      EXPECT_EQ(ReadFile(Path("Debug/fw.map")), kAssemblerMap);
    }
    // Removing both files keeps each case from seeing the last one's, so only the folders and the
    // assembler's map remain at the end.
    std::filesystem::remove(FsPath(c.map));
    std::filesystem::remove(FsPath(c.listing));
  }
  EXPECT_EQ(Listing(), "Debug Debug/fw.map my files ");
}

// A map that resolves to the listing, by equal spelling, by ".." and "." segments, by naming the
// listing as the map, or by a hard link, must be refused before the listing could be replaced.
TEST_F(ConversionRunTest, MapThatIsTheListingIsRefused) {
  std::filesystem::create_directory(FsPath(Path("Debug")));
  const std::string listing = Path("Debug/fw.lss");
  WriteFile(listing, kListing);
  WriteFile(Path("main.lst"), kListing);
  std::filesystem::create_hard_link(FsPath(Path("main.lst")),
                                    FsPath(Path("main.map")));
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::string listing;
    std::string map;
  };
  const Case cases[] = {
      {"spelled alike",
       {"--listing", listing, "-o", listing},
       listing,
       listing},
      {"spelled otherwise",
       {"--listing", listing, "-o", Path("Debug/../Debug/./fw.lss")},
       listing,
       Path("Debug/../Debug/./fw.lss")},
      {"a path and its listing",
       {Path("main.asm"), "-o", Path("main.lst")},
       Path("main.lst"),
       Path("main.lst")},
      // Without options, too: a map that is a hard link to the listing.
      {"hard link at the derived map",
       {Path("main.asm")},
       Path("main.lst"),
       Path("main.map")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectMapRefusedAsListing(c.words, c.listing, c.map);
  }
}

// The text report is printed to stdout after the progress lines when --memory has no file; with a
// file its format follows the name, capitals included.
TEST_F(ConversionRunTest, MemoryReportIsWrittenOrPrintedBesideTheMap) {
  const std::string progress = "PASS 1 >>>>>>>>>>>>>\n Loading " +
                               Path("main.lst") + "\n Output: " +
                               Path("main.map") + "\n";
  struct Case {
    const char* name;
    std::vector<std::string> words;
    bool labels_only;
    std::string report;  // its file, or empty for the report on stdout
  };
  const Case cases[] = {
      {"printed", {Path("main.asm"), "--memory"}, false, ""},
      {"printed, --labels-only", {"--memory", "--labels-only", Path("main")},
       true, ""},
      {"JSON", {"--memory=" + Path("main.json"), Path("main.asm")}, false,
       Path("main.json")},
      {"CSV in capitals", {Path("main"), "--memory=" + Path("MAIN.CSV")}, false,
       Path("MAIN.CSV")},
      {"text", {Path("main"), "--memory=" + Path("main.txt")}, false,
       Path("main.txt")},
      {"text, --labels-only",
       {"--labels-only", Path("main"), "--memory=" + Path("main.txt")}, true,
       Path("main.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder per case keeps an earlier case's report out of the listing check.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    WriteFile(Path("main.lst"), kAvraListing);
    WriteFile(Path("main.map"), "earlier map");
    if (!c.report.empty()) WriteFile(c.report, "earlier report");
    ASSERT_EQ(RunCliWords(c.words), 0) << err_;
    // kAvraListing yields the same stderr note in every case, and nothing else is written there.
    EXPECT_EQ(err_, kNoPartNote);
    EXPECT_EQ(ReadFile(Path("main.map")), kAvraMap);
    EXPECT_EQ(ReadFile(Path("main.lst")), kAvraListing);
    if (c.report.empty()) {
      // After the progress lines, once the map is written.
      EXPECT_EQ(out_, progress + MemoryReportOf(Path("main.lst"),
                                                c.labels_only,
                                                ReportFormat::kText));
      EXPECT_EQ(Listing(), "main.lst main.map ");
    } else {
      EXPECT_EQ(out_, progress);
      EXPECT_EQ(ReadFile(c.report),
                MemoryReportOf(Path("main.lst"), c.labels_only,
                               ReportFormatForPath(c.report)));
      // A set orders the names by bytes as the expected listing needs: "MAIN.CSV" sorts before
      // "main.lst" because 'M' is below 'm'.
      std::set<std::string> files = {"main.lst", "main.map",
                                     FsPath(c.report).filename().u8string()};
      std::string expected;
      for (const std::string& file : files) expected += file + " ";
      EXPECT_EQ(Listing(), expected);
    }
  }
}

// memory_text starts as "stale" to check the run empties it whenever it hands no report back: no
// --memory, a report file, or a failed run.
TEST_F(ConversionRunTest, MemoryReportIsHandedBackOnlyWithoutItsFile) {
  WriteFile(Path("main.lst"), kAvraListing);
  struct Case {
    const char* name;
    bool memory;
    std::string memory_path;
    std::string base;
    bool succeeds;
  };
  const Case cases[] = {
      {"no report", false, "", "main", true},
      {"report without a file", true, "", "main", true},
      {"report in a file", true, Path("main.txt"), "main", true},
      {"failed run", true, "", "missing", false},
  };
  const std::string text =
      MemoryReportOf(Path("main.lst"), false, ReportFormat::kText);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunArguments arguments(Path(c.base));
    arguments.memory = c.memory;
    arguments.memory_path = c.memory_path;
    RunFields fields;
    RecordingWindow window;
    std::string error;
    std::string note;
    std::string memory_text = "stale";
    EXPECT_EQ(ConversionRun(arguments, &fields, &window, &error, &note,
                            &memory_text),
              c.succeeds)
        << error;
    EXPECT_EQ(memory_text,
              c.succeeds && c.memory && c.memory_path.empty() ? text : "");
    // fields is made anew each case, so the failed run's empty DsegLines shows it collected
    // nothing into the fields.
    EXPECT_EQ(fields.DsegLines,
              c.succeeds ? "D:000100    counter:    .byte 2         ; ticks "
                           "since reset\r\n"
                         : "");
  }
}

// Only device and the first segment's capacity are set: a missing device or a missing capacity
// each yield a note, and a known part with a capacity yields none.
TEST_F(ConversionRunTest, MemoryNoteSaysWhatTheReportLacks) {
  const std::string no_figures =
      ": the memory report gives no capacity, use or free bytes";
  struct Case {
    const char* name;
    std::optional<std::string> device;
    std::optional<std::uint32_t> capacity;
    std::string note;
  };
  const Case cases[] = {
      {"no part named", std::nullopt, std::nullopt,
       "the listing does not name its part" + no_figures},
      {"unknown part", "ATfoo", std::nullopt,
       "the part 'ATfoo' is not known" + no_figures},
      {"known part", "ATmega328P", 2048, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryReport report;
    report.device = c.device;
    report.segments[0].capacity = c.capacity;
    EXPECT_EQ(MemoryReportNote(report), c.note);
  }
}

TEST_F(ConversionRunTest, MemoryLeavesTheMapAsWithoutIt) {
  // avra's address column holds a colon, so that the plain map takes the
  // .byte under "scratch:", and --labels-only leaves it out.
  std::string listing = kAvraListing;
  const std::string scratch =
      "          scratch:\nD:000102                .byte 8\n";
  listing.insert(listing.find("          .eseg"), scratch);
  WriteFile(Path("main.lst"), listing);
  // The map made without --memory is kept as the reference the run with a report must match byte
  // for byte.
  for (bool labels_only : {false, true}) {
    SCOPED_TRACE(labels_only ? "--labels-only" : "plain");
    std::vector<std::string> words = {Path("main.asm")};
    if (labels_only) words.push_back("--labels-only");
    ASSERT_EQ(RunCliWords(words), 0) << err_;
    const std::string map = ReadFile(Path("main.map"));
    words.push_back("--memory=" + Path("main.txt"));
    ASSERT_EQ(RunCliWords(words), 0) << err_;
    EXPECT_EQ(ReadFile(Path("main.map")), map);
    EXPECT_EQ(map.find("D:000102") != std::string::npos, !labels_only) << map;
  }
}

// --memory, with or without a file and with --labels-only, and --check-stack all need the
// assembler recognised, and fail before either output is touched.
TEST_F(ConversionRunTest, MemoryReportOfAnUnknownAssemblerFailsWritingNothing) {
  // kListing has no assembler's heading.
  WriteFile(Path("main.lst"), kListing);
  WriteFile(Path("main.map"), "earlier map");
  WriteFile(Path("main.json"), "earlier report");
  const std::vector<std::string> cases[] = {
      {Path("main.asm"), "--memory"},
      {Path("main.asm"), "--memory=" + Path("main.json")},
      {"--labels-only", "--memory=" + Path("main.json"), Path("main.asm")},
      {Path("main.asm"), "--check-stack"},
  };
  for (const std::vector<std::string>& words : cases) {
    // The second word differs in every case, so it names the case in the trace.
    SCOPED_TRACE(words[1]);
    EXPECT_EQ(RunCliWords(words), 1);
    EXPECT_EQ(out_, FailedOpenOutput(Path("main")));
    // Only the --check-stack case gives the stack message; the rest report on the memory report.
    const bool memory = words[1] != "--check-stack";
    EXPECT_EQ(err_, std::string("quorvane-cli: ") +
                        (memory ? "cannot make the memory report"
                                : "cannot check the stack") +
                        ": the assembler that wrote '" + Path("main.lst") +
                        "' was not recognised\n");
    EXPECT_EQ(ReadFile(Path("main.map")), "earlier map");
    EXPECT_EQ(ReadFile(Path("main.json")), "earlier report");
    EXPECT_EQ(Listing(), "main.json main.lst main.map ");
  }
}

// A report path that resolves to the listing or the map, even a map that does not yet exist, is
// refused with both paths named, as given on the command line.
TEST_F(ConversionRunTest, MemoryReportThatIsTheListingOrTheMapIsRefused) {
  std::filesystem::create_directory(FsPath(Path("sub")));
  const std::string listing = Path("main.lst");
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::string report;  // as the message shows it
    std::string what;    // "listing" or "map"
    std::string map;     // as the message shows it
  };
  const Case cases[] = {
      {"the listing", {Path("main.asm"), "--memory=" + listing}, listing,
       "listing", ""},
      {"the listing, spelled otherwise",
       {Path("main.asm"), "--memory=" + Path("sub/../main.lst")},
       Path("sub/../main.lst"), "listing", ""},
      {"the earlier map", {"--memory=" + Path("main.map"), Path("main.asm")},
       Path("main.map"), "map", Path("main.map")},
      // Neither there yet: the one would replace the other.
      {"a new map",
       {Path("main.asm"), "-o", Path("new.map"), "--memory=" + Path("new.map")},
       Path("new.map"), "map", Path("new.map")},
      {"a new map, spelled otherwise",
       {Path("main.asm"), "-o", Path("new.map"),
        "--memory=" + Path("sub/../new.map")},
       Path("sub/../new.map"), "map", Path("new.map")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(listing, kAvraListing);
    WriteFile(Path("main.map"), "earlier map");
    const std::string before = Listing();
    EXPECT_EQ(RunCliWords(c.words), 1);
    EXPECT_EQ(out_, FailedOpenOutput(Path("main")));
    // The note comes first because the listing is read before the report path is refused.
    EXPECT_EQ(err_, kNoPartNote +
                        std::string("quorvane-cli: cannot write the memory "
                                    "report to '") +
                        c.report + "': it is the " + c.what + " '" +
                        (c.what == "listing" ? listing : c.map) + "'\n");
    EXPECT_EQ(ReadFile(listing), kAvraListing);
    EXPECT_EQ(ReadFile(Path("main.map")), "earlier map");
    EXPECT_EQ(Listing(), before);
  }
}

// A report that cannot be created fails the run before the map is replaced, so both earlier files
// stay.
TEST_F(ConversionRunTest, MemoryReportThatCannotBeMadeKeepsEarlierFiles) {
  std::filesystem::create_directory(FsPath(Path("folder.json")));
  struct Case {
    const char* name;
    std::string report;
    std::string message;
  };
  const Case cases[] = {
      {"folder that does not exist", Path("nodir/main.json"),
       "cannot create '" + Path("nodir/main.json") + "': " +
           SystemErrorText(kPathNotFound)},
      {"a folder", Path("folder.json"),
       "cannot create '" + Path("folder.json") + "': " +
           SystemErrorText(kIsDirectory)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Path("main.lst"), kAvraListing);
    WriteFile(Path("main.map"), "earlier map");
    const std::string before = Listing();
    EXPECT_EQ(RunCliWords({Path("main"), "--memory=" + c.report}), 1);
    EXPECT_EQ(out_, FailedOpenOutput(Path("main")));
    EXPECT_EQ(err_, kNoPartNote + ("quorvane-cli: " + c.message + "\n"));
    EXPECT_EQ(ReadFile(Path("main.map")), "earlier map");
    EXPECT_EQ(Listing(), before);
  }
}

TEST_F(ConversionRunTest, EveryFailingFileOperationWithAReportLosesNothing) {
  // The map is replaced before the report: a failure may leave the new map
  // with the earlier report, never the new report with the earlier map.
#ifdef _WIN32
  const std::string write_call = "WriteFile";
#else
  const std::string write_call = "writev";
#endif
  ForEachTemporaryKind([&](bool) {
    WriteFile(Path("main.lst"), kAvraListing);
    const std::string report =
        MemoryReportOf(Path("main.lst"), false,
                       ReportFormatForPath(Path("main.json")));
    // Set once a failure left the new map beside the earlier report, proving some operation falls
    // between the two replacements.
    bool map_alone_replaced = false;
    // Set once a write fault hit the report itself, not the map.
    bool report_write_failed = false;
    for (int n = 1;; ++n) {
      WriteFile(Path("main.map"), "earlier map");
      WriteFile(Path("main.json"), "earlier report");
      InjectFileFault(n);
      const int status =
          RunCliWords({Path("main"), "--memory=" + Path("main.json")});
      const std::string call(InjectedFileFault());
      InjectFileFault(0);
      const std::string map_now = ReadFile(Path("main.map"));
      const std::string report_now = ReadFile(Path("main.json"));
      EXPECT_EQ(ReadFile(Path("main.lst")), kAvraListing);
      EXPECT_EQ(Listing(), "main.json main.lst main.map ");
      if (call.empty()) {
        EXPECT_EQ(status, 0) << err_;
        EXPECT_EQ(map_now, kAvraMap);
        EXPECT_EQ(report_now, report);
        break;
      }
      SCOPED_TRACE("operation " + std::to_string(n) + ", " + call);
      EXPECT_EQ(status, 1);
      // The diagnostic, after the note once the listing has been read.
      const std::size_t last_line = err_.rfind('\n', err_.size() - 2) + 1;
      EXPECT_EQ(err_.rfind("quorvane-cli: cannot ", last_line), last_line)
          << err_;
      EXPECT_TRUE(map_now == "earlier map" || map_now == kAvraMap) << map_now;
      EXPECT_TRUE(report_now == "earlier report" || report_now == report)
          << report_now;
      if (report_now != "earlier report") EXPECT_EQ(map_now, kAvraMap);
      // Both are written whole before either is replaced.
      if (call == write_call) EXPECT_EQ(map_now, "earlier map");
      report_write_failed =
          report_write_failed ||
          (call == write_call &&
           err_.find("cannot write '" + Path("main.json") + "'") !=
               std::string::npos);
      map_alone_replaced = map_alone_replaced ||
                           (map_now == kAvraMap && report_now != report);
    }
    EXPECT_TRUE(map_alone_replaced) << "no failure came between the two";
    // An empty report may be written without a call.
    if (!report.empty()) EXPECT_TRUE(report_write_failed);
  });
}

// Usage errors exit with 2, print the problem and the usage line to stderr, and leave the folder
// as it was, with the map never created.
TEST_F(ConversionRunTest, UsageErrorsTouchNoFile) {
  WriteFile(Path("main.lst"), kListing);
  const std::string usage =
      "Usage: quorvane-cli [--labels-only] [--memory[=FILE]] [--check-stack] "
      "[--listing FILE] [-o FILE] [--] [PATH]\n";
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::string problem;
  };
  const Case cases[] = {
      {"path and --listing",
       {Path("main.asm"), "--listing", Path("main.lst")},
       "a path ('" + Path("main.asm") +
           "') and --listing given together; give one of them"},
      {"option without its value",
       {Path("main.asm"), "-o"},
       "option '-o' needs a file name"},
      {"unknown option",
       {"--map", Path("x.map"), Path("main.asm")},
       "unknown option '--map'"},
      {"--memory= without its file",
       {Path("main.asm"), "--memory="},
       "option '--memory' needs a file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunCliWords(c.words), 2);
    EXPECT_EQ(out_, "");
    EXPECT_EQ(err_, "quorvane-cli: " + c.problem + "\n" + usage);
    EXPECT_EQ(Listing(), "main.lst ");
  }
}

// Help and version win over a path, exit 0 and touch nothing; the folder is empty here because no
// listing was written.
TEST_F(ConversionRunTest, HelpAndVersionTouchNoFile) {
  for (const char* word : {"--help", "-h", "--version"}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(RunCliWords({Path("main.asm"), word}), 0);
    EXPECT_NE(out_.find("quorvane-cli"), std::string::npos);
    EXPECT_EQ(err_, "");
    EXPECT_EQ(Listing(), "");
  }
  // Only the help text in out_ is wanted; its exit code was checked above.
  RunCliWords({"--help"});
  // Each option is described.
  for (const char* option :
       {"--listing FILE", "-o, --output FILE", "--memory[=FILE]",
        "--version"}) {
    EXPECT_NE(out_.find(option), std::string::npos) << option;
  }
  // And where to read the rest: the manual page, or the readme on Windows.
  EXPECT_NE(out_.find("tells more"), std::string::npos) << out_;
}

}  // namespace
}  // namespace quorvane
