#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/conversion_run.h"
#include "runtime/file_fault.h"
#include "tests/conversion_run_test.h"

namespace quorvane {
namespace {

// Root writes into any directory whatever its permission bits, through
// CAP_DAC_OVERRIDE. This takes the capability out of the effective set while
// it lives; it stays permitted, so the destructor can raise it again.
class PermissionBitsApply {
 public:
  PermissionBitsApply() {
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~PermissionBitsApply() {
    if (lowered_) ::syscall(SYS_capset, &header_, saved_);
  }

 private:
  __user_cap_header_struct header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool lowered_ = false;
};

// Whether a file can be created at `path` (and removes it again).
bool CanCreate(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(path.c_str());
  return true;
}

TEST_F(ConversionRunTest, MapDirectoryThatCannotBeWrittenLosesNothing) {
  std::filesystem::create_directory(Path("readonly"));
  WriteFile(Path("readonly/main.lst"), kListing);
  WriteFile(Path("readonly/main.map"), "earlier");
  std::filesystem::permissions(Path("readonly"),
                               std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  PermissionBitsApply permission_bits_apply;
  if (CanCreate(Path("readonly/probe"))) {
    GTEST_SKIP() << "permission bits do not stop this process writing (root "
                    "that cannot drop CAP_DAC_OVERRIDE)";
  }
  EXPECT_EQ(RunCli(Path("readonly/main.asm")), 1);
  EXPECT_EQ(out_, FailedOpenOutput(Path("readonly/main")));
  EXPECT_EQ(err_, "quorvane-cli: cannot create '" + Path("readonly/main.map") +
                      "': Permission denied\n");
  EXPECT_EQ(ReadFile(Path("readonly/main.map")), "earlier");
  EXPECT_EQ(Listing(), "readonly readonly/main.lst readonly/main.map ");
}

TEST_F(ConversionRunTest, MapLinkedToTheListingIsRefused) {
  WriteFile(Path("main.lst"), kListing);
  std::filesystem::create_directory(Path("out"));
  // The derived map a symbolic link to the listing, which replacing the
  // file the link leads to would lose; and the map named through a link to
  // the listing's folder.
  std::filesystem::create_symlink("main.lst", Path("main.map"));
  std::filesystem::create_directory_symlink(dir_, Path("out/here"));
  ExpectMapRefusedAsListing({Path("main.asm")}, Path("main.lst"),
                            Path("main.map"));
  ExpectMapRefusedAsListing({Path("main"), "-o", Path("out/here/main.lst")},
                            Path("main.lst"), Path("out/here/main.lst"));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("main.map")));
}

TEST_F(ConversionRunTest, MemoryReportLinkedToTheListingOrTheMapIsRefused) {
  WriteFile(Path("main.lst"), kAvraListing);
  std::filesystem::create_directory(Path("out"));
  std::filesystem::create_directory_symlink(dir_, Path("out/here"));
  std::filesystem::create_symlink("main.lst", Path("report.txt"));
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::string refused;  // the end of the message
  };
  const Case cases[] = {
      {"a link to the listing",
       {Path("main"), "--memory=" + Path("report.txt")},
       Path("report.txt") + "': it is the listing '" + Path("main.lst") + "'"},
      {"the map through a folder link",
       {Path("main"), "--memory=" + Path("out/here/main.map")},
       Path("out/here/main.map") + "': it is the map '" + Path("main.map") +
           "'"},
      {"a new map through a folder link",
       {Path("main"), "-o", Path("new.map"),
        "--memory=" + Path("out/here/new.map")},
       Path("out/here/new.map") + "': it is the map '" + Path("new.map") +
           "'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Path("main.map"), "earlier map");
    const std::string before = Listing();
    EXPECT_EQ(RunCliWords(c.words), 1);
    EXPECT_EQ(out_, FailedOpenOutput(Path("main")));
    EXPECT_EQ(err_, kNoPartNote + ("quorvane-cli: cannot write the memory "
                                   "report to '" + c.refused + "\n"));
    EXPECT_EQ(ReadFile(Path("main.lst")), kAvraListing);
    EXPECT_EQ(ReadFile(Path("main.map")), "earlier map");
    EXPECT_EQ(Listing(), before);
  }
  // A link that leads nowhere is replaced itself, so one to where the map
  // is about to be written is no map.
  std::filesystem::create_symlink("new.map", Path("dangling.txt"));
  ASSERT_EQ(RunCliWords({Path("main"), "-o", Path("new.map"),
                         "--memory=" + Path("dangling.txt")}),
            0)
      << err_;
  EXPECT_EQ(ReadFile(Path("new.map")), kAvraMap);
  EXPECT_FALSE(std::filesystem::is_symlink(Path("dangling.txt")));
  EXPECT_EQ(ReadFile(Path("dangling.txt")),
            MemoryReportOf(Path("main.lst"), false,
                           ReportFormatForPath(Path("dangling.txt"))));
}

TEST_F(ConversionRunTest, PathBytesArePassedOnUnchanged) {
  struct Case {
    const char* name;
    const char* base;
  };
  const Case cases[] = {
      {"double quotes", "it's \"quoted\"/main"},
      {"non-UTF-8 bytes", "\xff\xfe/m\xe9in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = Path(c.base);
    std::filesystem::create_directories(FsPath(base).parent_path());
    WriteFile(base + ".lst", kListing);
    ASSERT_EQ(RunCli(base + ".asm"), 0) << err_;
    EXPECT_EQ(ReadFile(base + ".map"), kMap);
  }
}

TEST_F(ConversionRunTest, WriteFailingPartWayKeepsEarlierMap) {
  // A file size limit makes the system refuse the write half-way through the
  // map, as a full disk would.
  std::string listing = ".dseg\n";
  for (int i = 0; i < 200; ++i) listing += "label" + std::to_string(i) + ":\n";
  WriteFile(Path("big.lst"), listing);
  WriteFile(Path("big.map"), "earlier map");
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = {1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int status = RunCli(Path("big"));
    std::string report = out_ + "|" + err_;
    ssize_t ignored = ::write(pipe_fds[1], report.data(), report.size());
    (void)ignored;
    ::_exit(status);
  }
  ::close(pipe_fds[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  int wait_status = 0;
  ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
  ASSERT_TRUE(WIFEXITED(wait_status));
  EXPECT_EQ(WEXITSTATUS(wait_status), 1);
  EXPECT_EQ(report, "PASS 1 >>>>>>>>>>>>>\n Loading " + Path("big.lst") +
                        "\n Output: " + Path("big.map") +
                        "\nError\n|quorvane-cli: cannot write '" +
                        Path("big.map") + "': File too large\n");
  EXPECT_EQ(ReadFile(Path("big.map")), "earlier map");
  EXPECT_EQ(Listing(), "big.lst big.map ");
}

TEST_F(ConversionRunTest, InterruptionAtEachFileOperationLeavesOneMap) {
  // The fault hook raises the signal just before each file operation in
  // turn, as if it arrived at that instant.
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (const InterruptedRun& c : kInterruptedRuns) {
    SCOPED_TRACE(c.name);
    ForEachTemporaryKind([&](bool) {
      WriteFile(Path("main.lst"), c.listing);
      std::vector<std::string> words = {Path("main")};
      std::string report;
      if (c.report) {
        words.push_back("--memory=" + Path("main.txt"));
        report = MemoryReportOf(Path("main.lst"), false,
                                ReportFormatForPath(Path("main.txt")));
      }
      const std::string files =
          c.report ? "main.lst main.map main.txt " : "main.lst main.map ";
      bool replaced = false;
      for (int n = 1; n < 100; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n));
        const int signal = signals[n % 3];
        WriteFile(Path("main.map"), "earlier map");
        if (c.report) WriteFile(Path("main.txt"), "earlier report");
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          InjectInterruption(n, signal);
          ::_exit(RunCliWords(words));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string map = ReadFile(Path("main.map"));
        EXPECT_EQ(Listing(), files);
        const std::string report_now =
            c.report ? ReadFile(Path("main.txt")) : "";
        if (WIFEXITED(status)) {  // the run was over before operation n
          EXPECT_EQ(WEXITSTATUS(status), 0);
          EXPECT_EQ(map, c.map);
          EXPECT_EQ(report_now, report);
          break;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << status;
        EXPECT_TRUE(map == "earlier map" || map == c.map) << map;
        replaced = replaced || map == c.map;
        if (c.report) {
          EXPECT_TRUE(report_now == "earlier report" || report_now == report)
              << report_now;
          // The map is replaced first.
          if (report_now != "earlier report") EXPECT_EQ(map, c.map);
        }
      }
      // The folder sync comes after the rename.
      EXPECT_TRUE(replaced);
    });
  }
}

// Shows the run's lines on a pipe, so that a parent can follow a child's run.
class PipeWindow : public RunWindow {
 public:
  explicit PipeWindow(int fd) : fd_(fd) {}
  void ClearText() override {}
  void PrintLine(std::string_view line) override {
    std::string text(line);
    text += '\n';
    if (::write(fd_, text.data(), text.size()) < 0) {
      throw std::runtime_error("cannot write to the pipe");
    }
  }
  void PumpEvents() override {}
  void Unload() override {}

 private:
  int fd_;
};

// Shows the run's lines on a pipe whose reader goes away after the first
// `lines` of them, as with `quorvane-cli main | head -2`.
class ReaderLeavingWindow : public RunWindow {
 public:
  explicit ReaderLeavingWindow(int lines) : lines_left_(lines) {
    if (::pipe(fds_) != 0) throw std::runtime_error("cannot make a pipe");
  }
  void ClearText() override {}
  void PrintLine(std::string_view line) override {
    std::string text(line);
    text += '\n';
    if (::write(fds_[1], text.data(), text.size()) < 0) {
      throw std::runtime_error("cannot write to the pipe");
    }
    if (--lines_left_ == 0) ::close(fds_[0]);
  }
  void PumpEvents() override {}
  void Unload() override {}

 private:
  int fds_[2] = {-1, -1};
  int lines_left_;
};

TEST_F(ConversionRunTest, SignalFromFailedWriteLeavesNoTemporary) {
  // Both come while the temporary has a name: SIGPIPE with the progress line
  // after it is created, SIGXFSZ as the map passes the file size limit.
  const LargeListing large(200);
  WriteFile(Path("main.lst"), large.listing);
  const int signals[] = {SIGPIPE, SIGXFSZ};
  for (int signal : signals) {
    SCOPED_TRACE(::strsignal(signal));
    WriteFile(Path("main.map"), "earlier map");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      UseNamedTemporaries(true);
      if (signal == SIGXFSZ) {
        rlimit limit = {1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(RunCli(Path("main")));
      }
      RunFields fields;
      ReaderLeavingWindow window(2);
      std::string error;
      ::_exit(
          ConversionRun(RunArguments(Path("main")), &fields, &window, &error)
              ? 0
              : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(ReadFile(Path("main.map")), "earlier map");
    EXPECT_EQ(Listing(), "main.lst main.map ");
  }
}

TEST_F(ConversionRunTest, SignalWhileWritingLeavesOneMap) {
  // Large enough that the map is still being written when the signal comes.
  const LargeListing large(200000);
  const std::string& map = large.map;
  WriteFile(Path("main.lst"), large.listing);
  struct Case {
    const char* name;
    int signal;
    bool named;
  };
  // No program can clean up after SIGKILL: only a temporary without a name
  // goes with it.
  const Case cases[] = {
      {"SIGINT", SIGINT, true},
      {"SIGTERM", SIGTERM, true},
      {"SIGHUP", SIGHUP, true},
      {"SIGKILL", SIGKILL, false},
  };
  for (const Case& c : cases) {
    if (!c.named && !SystemRemovesTemporaries()) continue;
    SCOPED_TRACE(c.name);
    WriteFile(Path("main.map"), "earlier map");
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_fds[0]);
      UseNamedTemporaries(c.named);
      RunFields fields;
      PipeWindow window(pipe_fds[1]);
      std::string error;
      ::_exit(
          ConversionRun(RunArguments(Path("main")), &fields, &window, &error)
              ? 0
              : 1);
    }
    ::close(pipe_fds[1]);
    std::string shown;
    char buffer[4096];
    ssize_t n = 0;
    while (shown.find(" Output: ") == std::string::npos &&
           (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
      shown.append(buffer, static_cast<std::size_t>(n));
    }
    ::kill(child, c.signal);
    ::close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child may have finished just before the signal came.
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == c.signal) ||
                (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << status;
    const std::string map_now = ReadFile(Path("main.map"));
    EXPECT_TRUE(map_now == "earlier map" || map_now == map)
        << map_now.size() << " bytes";
    EXPECT_EQ(Listing(), "main.lst main.map ");
  }
}

}  // namespace
}  // namespace quorvane
