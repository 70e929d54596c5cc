#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "conversion/conversion_run.h"
#include "runtime/file_error.h"
#include "runtime/file_fault.h"
#include "runtime/wide_text_win32.h"
#include "tests/conversion_run_test.h"

namespace quorvane {
namespace {

TEST_F(ConversionRunTest, MapHeldOpenWithoutSharingLosesNothing) {
  WriteFile(Path("main.lst"), kListing);
  WriteFile(Path("main.map"), "earlier");
  // An editor or viewer that keeps the map open; none of them shares it for
  // deletion, which replacing it needs.
  struct Case {
    const char* name;
    DWORD share;
  };
  const Case cases[] = {
      {"no sharing", 0},
      {"shared for reading", FILE_SHARE_READ},
      {"shared for reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE},
  };
  const std::wstring map = FsPath(Path("main.map")).wstring();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE held = ::CreateFileW(map.c_str(), GENERIC_READ, c.share, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    int status = RunCli(Path("main"));
    ::CloseHandle(held);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out_, "PASS 1 >>>>>>>>>>>>>\n Loading " + Path("main.lst") +
                        "\n Output: " + Path("main.map") + "\nError\n");
    const std::string prefix =
        "quorvane-cli: cannot replace '" + Path("main.map") + "': ";
    EXPECT_EQ(err_.rfind(prefix, 0), 0u) << err_;
    EXPECT_GT(err_.size(), prefix.size() + 1) << "no reason given";
    EXPECT_EQ(ReadFile(Path("main.map")), "earlier");
    EXPECT_EQ(Listing(), "main.lst main.map ");
  }
  ASSERT_EQ(RunCli(Path("main")), 0) << err_;
  EXPECT_EQ(ReadFile(Path("main.map")), kMap);
}

TEST_F(ConversionRunTest, MapSpelledOtherwiseOnWindowsIsRefused) {
  WriteFile(Path("firmware.production.lss"), kListing);
  const std::string listing = Path("firmware.production.lss");
  std::string upper = listing;
  for (std::size_t i = upper.rfind('\\') + 1; i < upper.size(); ++i) {
    if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = upper[i] - 'a' + 'A';
  }
  ExpectMapRefusedAsListing({"--listing", listing, "-o", upper}, listing,
                            upper);
  // The 8.3 name, where the file system keeps one.
  wchar_t short_name[MAX_PATH];
  const DWORD n =
      ::GetShortPathNameW(FsPath(listing).c_str(), short_name, MAX_PATH);
  const std::string short_path =
      n > 0 && n < MAX_PATH ? Utf8Text(std::wstring_view(short_name, n)) : "";
  if (short_path.empty() || short_path == listing) {
    GTEST_SKIP() << "no short name for " << listing;
  }
  ExpectMapRefusedAsListing({"--listing", listing, "-o", short_path}, listing,
                            short_path);
}

TEST_F(ConversionRunTest, MemoryReportSpelledOtherwiseOnWindowsIsRefused) {
  const std::string listing = Path("fw.lst");
  const std::string map = Path("fw.map");
  WriteFile(listing, kAvraListing);
  // The name in capitals, the folder as given.
  const auto capitals = [](std::string path) {
    for (std::size_t i = path.rfind('\\') + 1; i < path.size(); ++i) {
      if (path[i] >= 'a' && path[i] <= 'z') path[i] = path[i] - 'a' + 'A';
    }
    return path;
  };
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::string refused;  // the end of the message
  };
  const Case cases[] = {
      {"the listing in capitals",
       {"--listing", listing, "--memory=" + capitals(listing)},
       capitals(listing) + "': it is the listing '" + listing + "'"},
      {"the map in capitals",
       {"--listing", listing, "--memory=" + capitals(map)},
       capitals(map) + "': it is the map '" + map + "'"},
      // Neither there yet.
      {"a new map in capitals",
       {"--listing", listing, "-o", Path("new.map"),
        "--memory=" + capitals(Path("new.map"))},
       capitals(Path("new.map")) + "': it is the map '" + Path("new.map") +
           "'"},
      {"a new map with a trailing dot",
       {"--listing", listing, "-o", Path("new.map"),
        "--memory=" + Path("new.map.")},
       Path("new.map.") + "': it is the map '" + Path("new.map") + "'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(map, "earlier map");
    const std::string before = Listing();
    EXPECT_EQ(RunCliWords(c.words), 1);
    EXPECT_EQ(out_, "PASS 1 >>>>>>>>>>>>>\n Loading " + listing + "\nError\n");
    EXPECT_EQ(err_, kNoPartNote + ("quorvane-cli: cannot write the memory "
                                   "report to '" + c.refused + "\n"));
    EXPECT_EQ(ReadFile(listing), kAvraListing);
    EXPECT_EQ(ReadFile(map), "earlier map");
    EXPECT_EQ(Listing(), before);
  }
}

TEST_F(ConversionRunTest, MapAtALongPathThatIsTheListingIsRefused) {
  std::string deep = Path("");
  while (deep.size() < 400) deep += std::string(50, 'd') + "\\";
  std::filesystem::create_directories(FsPath(deep));
  WriteFile(deep + "fw.lss", kListing);
  EXPECT_EQ(RunCliWords({"--listing", deep + "fw.lss", "-o", deep + "FW.LSS"}),
            1);
  EXPECT_EQ(err_, "quorvane-cli: cannot write the map to '" + deep +
                      "FW.LSS': it is the listing '" + deep + "fw.lss'\n");
  // The folder is too deep for the test's own listing of files.
  EXPECT_EQ(ReadFile(deep + "fw.lss"), kListing);
}

TEST_F(ConversionRunTest, DefaultPathIsOnDriveC) {
  namespace fs = std::filesystem;
  const fs::path folder = "c:\\temp";
  // Never touch a real user's files.
  if (fs::exists(folder / "Main.lst") || fs::exists(folder / "Main.map")) {
    GTEST_SKIP() << "c:\\temp\\Main.lst or Main.map exists already";
  }
  const bool made_folder = fs::create_directory(folder);
  WriteFile("c:\\temp\\Main.lst", kListing);
  const int status = RunCli("");
  const std::string map = ReadFile("c:\\temp\\Main.map");
  std::error_code ignored;
  fs::remove(folder / "Main.lst", ignored);
  fs::remove(folder / "Main.map", ignored);
  if (made_folder) fs::remove(folder, ignored);
  EXPECT_EQ(status, 0) << err_;
  EXPECT_EQ(out_,
            "PASS 1 >>>>>>>>>>>>>\n Loading c:\\temp\\Main.lst\n"
            " Output: c:\\temp\\Main.map\n");
  EXPECT_EQ(map, kMap);
}

TEST_F(ConversionRunTest, PathThatIsNotUtf8IsRefused) {
  // Only reachable from code: the command line always gives UTF-8.
  const std::string base = Path("m") + "\xe9in";
  EXPECT_EQ(RunCli(base), 1);
  EXPECT_EQ(err_, "quorvane-cli: cannot open '" + base + ".lst': " +
                      SystemErrorText(ERROR_NO_UNICODE_TRANSLATION) + "\n");
}

// The part of a test that runs in a child process: this test program started
// again by Child, with only this test selected. It converts a base path as
// quorvane-cli does, on its own stdout.
TEST(ChildProcess, DISABLED_Convert) {
  const wchar_t* child_args = ::_wgetenv(L"QUORVANE_TEST_CHILD");
  if (child_args == nullptr) GTEST_SKIP() << "started by other tests only";
  // "<n>|<named>|<report>|<base>": Ctrl+C at file operation n (0: never), or
  // -n milliseconds after the run starts, whatever it is doing then; a named
  // temporary (1) or not (0); the memory report's file, or none.
  const std::string text = Utf8Text(child_args);
  const std::size_t first = text.find('|');
  const std::size_t second = text.find('|', first + 1);
  const std::size_t third = text.find('|', second + 1);
  const int interrupt_at = std::stoi(text.substr(0, first));
  UseNamedTemporaries(text.substr(first + 1, second - first - 1) == "1");
  if (interrupt_at > 0) InjectInterruption(interrupt_at, CTRL_C_EVENT);
  if (interrupt_at < 0) {
    static DWORD delay = 0;
    delay = static_cast<DWORD>(-interrupt_at);
    struct Timer {
      static DWORD WINAPI Run(void*) {
        ::Sleep(delay);
        ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        return 0;
      }
    };
    HANDLE timer = ::CreateThread(nullptr, 0, &Timer::Run, nullptr, 0, nullptr);
    if (timer != nullptr) ::CloseHandle(timer);
  }
  CommandOptions options;
  options.run.memory_path = text.substr(second + 1, third - second - 1);
  options.run.memory = !options.run.memory_path.empty();
  options.run.argument = text.substr(third + 1);
  const int status = ConsoleMain("quorvane-cli", options, std::cout, std::cerr);
  std::cout << "finished\n" << std::flush;
  // Not through gtest's report: the parent reads the status.
  ::ExitProcess(static_cast<UINT>(status));
}

// Starts `command` with no window, its stdout and stderr on one pipe whose
// reading end goes to `*output`; returns the process, or nullptr.
HANDLE StartPiped(std::wstring command, HANDLE* output) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE write_end = nullptr;
  ::CreatePipe(output, &write_end, &inherited, 0);
  ::SetHandleInformation(*output, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  PROCESS_INFORMATION info = {};
  HANDLE process = nullptr;
  if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info)) {
    process = info.hProcess;
    ::CloseHandle(info.hThread);
  }
  ::CloseHandle(write_end);
  return process;
}

// A child process running ChildProcess.DISABLED_Convert, in a console of its
// own (which a Ctrl+C event needs), with stdout and stderr on a pipe.
class Child {
 public:
  Child(const std::string& base, bool named, int interrupt_at,
        const std::string& report = "") {
    const std::string child_args = std::to_string(interrupt_at) + "|" +
                                   (named ? "1" : "0") + "|" + report + "|" +
                                   base;
    ::SetEnvironmentVariableW(L"QUORVANE_TEST_CHILD", WideText(child_args)->c_str());
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    process_ = StartPiped(std::wstring(L"\"") + self +
                              L"\" --gtest_filter=ChildProcess.DISABLED_Convert"
                              L" --gtest_also_run_disabled_tests",
                          &output_);
    ::SetEnvironmentVariableW(L"QUORVANE_TEST_CHILD", nullptr);
  }
  ~Child() {
    if (process_ != nullptr) {
      ::TerminateProcess(process_, 1);
      ::CloseHandle(process_);
    }
    ::CloseHandle(output_);
  }

  bool started() const { return process_ != nullptr; }

  /// Reads what the child prints until `text` appears, or to the end of its
  /// output when `text` is empty; returns all it printed so far.
  std::string ReadUntil(std::string_view text) {
    char buffer[4096];
    DWORD n = 0;
    while ((text.empty() || shown_.find(text) == std::string::npos) &&
           ::ReadFile(output_, buffer, sizeof buffer, &n, nullptr) && n > 0) {
      shown_.append(buffer, n);
    }
    return shown_;
  }

  void Kill() { ::TerminateProcess(process_, 1); }

  /// Waits for the child to end; returns its exit code.
  DWORD Wait() {
    ReadUntil("");
    ::WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process_, &code);
    return code;
  }

 private:
  HANDLE process_ = nullptr;
  HANDLE output_ = nullptr;
  std::string shown_;
};

// Another program holding a file open without sharing it, as a virus
// scanner or a sync client does: file_holder.exe, found beside this test
// program.
class Holder {
 public:
  /// Holds `path` for `milliseconds` from when it has it; returns once it
  /// has it.
  Holder(const std::string& path, int milliseconds) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring program =
        (std::filesystem::path(self).parent_path() / L"file_holder.exe")
            .wstring();
    HANDLE output = nullptr;
    process_ = StartPiped(L"\"" + program + L"\" \"" + *WideText(path) +
                              L"\" " + std::to_wstring(milliseconds),
                          &output);
    char buffer[256];
    DWORD n = 0;
    while (shown_.find("held") == std::string::npos &&
           ::ReadFile(output, buffer, sizeof buffer, &n, nullptr) && n > 0) {
      shown_.append(buffer, n);
    }
    ::CloseHandle(output);
  }
  ~Holder() { Release(); }

  /// Lets go at once.
  void Release() {
    if (process_ == nullptr) return;
    ::TerminateProcess(process_, 1);
    ::WaitForSingleObject(process_, INFINITE);
    ::CloseHandle(std::exchange(process_, nullptr));
  }

  bool holding() const { return shown_.find("held") != std::string::npos; }
  /// What the holder printed: "held", or why it could not hold the file.
  const std::string& shown() const { return shown_; }

 private:
  HANDLE process_ = nullptr;
  std::string shown_;
};

using Seconds = std::chrono::duration<double>;

TEST_F(ConversionRunTest, FileHeldForAMomentIsWaitedFor) {
  // The listing held as the run opens it, and the map as the run replaces
  // it: a new file, such as the map after its first run, is what scanners
  // and sync clients open most.
  const char* const held_files[] = {"main.lst", "main.map"};
  for (const char* held_file : held_files) {
    SCOPED_TRACE(held_file);
    WriteFile(Path("main.lst"), kListing);
    WriteFile(Path("main.map"), "earlier map");
    Holder holder(Path(held_file), 1000);
    ASSERT_TRUE(holder.holding()) << holder.shown();
    ASSERT_EQ(RunCli(Path("main")), 0) << err_;
    EXPECT_EQ(out_, "PASS 1 >>>>>>>>>>>>>\n Loading " + Path("main.lst") +
                        "\n Output: " + Path("main.map") + "\n");
    EXPECT_EQ(ReadFile(Path("main.map")), kMap);
    EXPECT_EQ(Listing(), "main.lst main.map ");
  }
}

TEST_F(ConversionRunTest, FileHeldLongerFailsAfterTheWait) {
  struct Case {
    const char* file;
    const char* operation;
  };
  const Case cases[] = {{"main.lst", "open"}, {"main.map", "replace"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(Path("main.lst"), kListing);
    WriteFile(Path("main.map"), "earlier map");
    Holder holder(Path(c.file), 10000);
    ASSERT_TRUE(holder.holding()) << holder.shown();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunCli(Path("main")), 1);
    const Seconds took = std::chrono::steady_clock::now() - start;
    holder.Release();
    // About 3 s of tries, and a generous margin for a busy machine.
    EXPECT_GE(took.count(), 2.5);
    EXPECT_LT(took.count(), 3 + 5);
    // Replacing a file open without sharing for deletion is refused as
    // access denied, opening one open without sharing as a violation.
    const std::string prefix = std::string("quorvane-cli: cannot ") +
                               c.operation + " '" + Path(c.file) + "': ";
    EXPECT_TRUE(
        err_ == prefix + SystemErrorText(ERROR_SHARING_VIOLATION) + "\n" ||
        err_ == prefix + SystemErrorText(ERROR_ACCESS_DENIED) + "\n")
        << err_;
    EXPECT_EQ(ReadFile(Path("main.map")), "earlier map");
    EXPECT_EQ(Listing(), "main.lst main.map ");
  }
}

// Whether the system refuses to replace a read-only file by a rename, as
// Windows does and Wine does not.
bool ReadOnlyFilesResistReplacement(const std::filesystem::path& folder) {
  const std::wstring from = (folder / L"probe.new").wstring();
  const std::wstring to = (folder / L"probe").wstring();
  for (const std::wstring& path : {from, to}) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ::CloseHandle(file);
  }
  ::SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_READONLY);
  const bool refused =
      !::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING);
  ::SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileW(from.c_str());
  ::DeleteFileW(to.c_str());
  return refused;
}

TEST_F(ConversionRunTest, PermanentRefusalIsNotWaitedFor) {
  // No wait changes these; the last two Windows reports as access denied,
  // as it does some holds.
  struct Case {
    const char* name;
    const char* listing;  // "file", "folder" or "none"
    bool map_is_read_only;
    const char* operation;  // the one that fails
    const char* file;       // on this file
    DWORD error;
  };
  const Case cases[] = {
      {"missing listing", "none", false, "open", "main.lst",
       ERROR_FILE_NOT_FOUND},
      {"listing that is a folder", "folder", false, "open", "main.lst",
       ERROR_ACCESS_DENIED},
      {"read-only map", "file", true, "replace", "main.map",
       ERROR_ACCESS_DENIED},
  };
  const std::wstring map = FsPath(Path("main.map")).wstring();
  const bool read_only_resists =
      ReadOnlyFilesResistReplacement(FsPath(Path("")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.map_is_read_only && !read_only_resists) {
      RecordProperty("read_only_map", "replaced here (Wine), not refused");
      continue;
    }
    std::filesystem::remove_all(FsPath(Path("main.lst")));
    if (c.listing == std::string_view("folder")) {
      std::filesystem::create_directory(FsPath(Path("main.lst")));
    } else if (c.listing == std::string_view("file")) {
      WriteFile(Path("main.lst"), kListing);
    }
    WriteFile(Path("main.map"), "earlier map");
    if (c.map_is_read_only) {
      ::SetFileAttributesW(map.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunCli(Path("main")), 1);
    const Seconds took = std::chrono::steady_clock::now() - start;
    ::SetFileAttributesW(map.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Well short of the 3 s a held file is waited for.
    EXPECT_LT(took.count(), 2.0);
    EXPECT_EQ(err_, std::string("quorvane-cli: cannot ") + c.operation + " '" +
                        Path(c.file) + "': " +
                        SystemErrorText(c.error) + "\n");
    EXPECT_EQ(ReadFile(Path("main.map")), "earlier map");
    EXPECT_EQ(Listing(), c.listing == std::string_view("none")
                             ? "main.map "
                             : "main.lst main.map ");
  }
}

TEST_F(ConversionRunTest, ListingAtALongPathIsConverted) {
  // Wine takes long paths in any form, so this shows that the long form
  // reaches the same files, not that the old limit is lifted.
  std::string base = Path("");
  while (base.size() < 400) base += std::string(50, 'd') + "\\";
  base += "main";
  std::filesystem::create_directories(FsPath(base).parent_path());
  WriteFile(base + ".lst", kListing);
  WriteFile(base + ".map", "earlier map");
  ASSERT_EQ(RunCli(base), 0) << err_;
  // The progress lines show the path as the user gave it.
  EXPECT_EQ(out_, "PASS 1 >>>>>>>>>>>>>\n Loading " + base + ".lst\n Output: " +
                      base + ".map\n");
  EXPECT_EQ(ReadFile(base + ".map"), kMap);
  // So does a failure's diagnostic.
  EXPECT_EQ(RunCli(base + "x"), 1);
  const std::string prefix = "quorvane-cli: cannot open '" + base + "x.lst': ";
  EXPECT_EQ(err_.rfind(prefix, 0), 0u) << err_;
}

TEST_F(ConversionRunTest, CtrlCWhileWaitingForAHeldMapLeavesOneMap) {
  WriteFile(Path("main.lst"), kListing);
  WriteFile(Path("main.map"), "earlier map");
  Holder holder(Path("main.map"), 10000);
  ASSERT_TRUE(holder.holding()) << holder.shown();
  // A small listing is converted at once; Ctrl+C comes a second into the
  // wait for the map.
  Child child(Path("main"), false, -1000);
  ASSERT_TRUE(child.started());
  const DWORD code = child.Wait();
  holder.Release();
  const std::string shown = child.ReadUntil("");
  EXPECT_NE(shown.find(" Output: "), std::string::npos) << shown;
  EXPECT_EQ(shown.find("finished"), std::string::npos) << shown;
  EXPECT_EQ(code, static_cast<DWORD>(STATUS_CONTROL_C_EXIT)) << shown;
  EXPECT_EQ(ReadFile(Path("main.map")), "earlier map");
  EXPECT_EQ(Listing(), "main.lst main.map ");
}

TEST_F(ConversionRunTest, CtrlCAtEachFileOperationLeavesOneMap) {
  // The fault hook generates the event just before a file operation, as if
  // Ctrl+C were pressed at that instant: before the first of each run of like
  // operations (the writes, say), and after the last. Ctrl+Break and closing
  // the console are handled alike, but Wine delivers neither to a test.
  for (const InterruptedRun& c : kInterruptedRuns) {
    SCOPED_TRACE(c.name);
    ForEachTemporaryKind([&](bool named) {
      WriteFile(Path("main.lst"), c.listing);
      WriteFile(Path("main.map"), "earlier map");
      const std::string report_path = c.report ? Path("main.txt") : "";
      std::vector<std::string> words = {Path("main")};
      std::string report;
      if (c.report) {
        words.push_back("--memory=" + report_path);
        report = MemoryReportOf(Path("main.lst"), false,
                                ReportFormatForPath(report_path));
      }
      const std::string files =
          c.report ? "main.lst main.map main.txt " : "main.lst main.map ";
      // Found in process, failing each operation in turn: a child process
      // under Wine takes half a second.
      std::vector<int> points;
      std::string previous;
      for (int n = 1;; ++n) {
        if (c.report) WriteFile(report_path, "earlier report");
        InjectFileFault(n);
        RunCliWords(words);
        const std::string call(InjectedFileFault());
        InjectFileFault(0);
        if (call != previous) points.push_back(n);
        if (call.empty()) break;
        previous = call;
      }
      for (int n : points) {
        SCOPED_TRACE("operation " + std::to_string(n));
        WriteFile(Path("main.map"), "earlier map");
        if (c.report) WriteFile(report_path, "earlier report");
        Child child(Path("main"), named, n, report_path);
        ASSERT_TRUE(child.started());
        const DWORD code = child.Wait();
        const std::string shown = child.ReadUntil("");
        const std::string map = ReadFile(Path("main.map"));
        const std::string report_now = c.report ? ReadFile(report_path) : "";
        EXPECT_EQ(Listing(), files);
        if (n == points.back()) {
          EXPECT_EQ(code, 0u) << shown;
          EXPECT_EQ(map, c.map);
          EXPECT_EQ(report_now, report);
          continue;
        }
        EXPECT_EQ(shown.find("finished"), std::string::npos) << shown;
        // Until the map is created the system's own handler ends the child,
        // which Wine does with status 0.
        if (shown.find(" Output: ") != std::string::npos) {
          EXPECT_EQ(code, static_cast<DWORD>(STATUS_CONTROL_C_EXIT)) << shown;
        }
        if (c.report) {
          // The map is replaced first, the report's rename last of all.
          EXPECT_TRUE(map == "earlier map" || map == c.map) << map;
          EXPECT_EQ(report_now, "earlier report");
        } else {
          // The rename is the last file operation.
          EXPECT_EQ(map, "earlier map");
        }
      }
    });
  }
}

TEST_F(ConversionRunTest, KilledWhileWritingLeavesOneMap) {
  // Large enough that the map is still being written when the child is
  // killed.
  const LargeListing large(100000);
  const std::string& map = large.map;
  WriteFile(Path("main.lst"), large.listing);
  WriteFile(Path("main.map"), "earlier map");
  Child child(Path("main"), false, 0);
  ASSERT_TRUE(child.started());
  EXPECT_NE(child.ReadUntil(" Output: ").find(" Output: "), std::string::npos);
  child.Kill();
  child.Wait();
  const std::string map_now = ReadFile(Path("main.map"));
  EXPECT_TRUE(map_now == "earlier map" || map_now == map)
      << map_now.size() << " bytes";
  EXPECT_EQ(Listing(), "main.lst main.map ");
}

}  // namespace
}  // namespace quorvane
