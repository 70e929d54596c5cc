#include "runtime/interrupt_cleanup.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/temp_dir.h"

namespace quorvane {
namespace {

class InterruptCleanupTest : public TempDirTest {};

TEST_F(InterruptCleanupTest, SignalRemovesHeldFileAndStillEndsProgram) {
  struct Case {
    const char* name;
    int signal;
    bool ignored;  // before the path is held, as nohup does for SIGHUP
    bool forget;
    bool removed;
  };
  const Case cases[] = {
      {"SIGINT", SIGINT, false, false, true},
      {"SIGTERM", SIGTERM, false, false, true},
      {"SIGHUP", SIGHUP, false, false, true},
      {"SIGPIPE", SIGPIPE, false, false, true},
      {"SIGXFSZ", SIGXFSZ, false, false, true},
      {"ignored SIGPIPE", SIGPIPE, true, false, false},
      {"forgotten", SIGTERM, false, true, false},
      {"ignored SIGHUP", SIGHUP, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("m.map.tmp");
    WriteFile(path, "partial");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (c.ignored) ::signal(c.signal, SIG_IGN);
      RemoveOnInterrupt(path);
      if (c.forget) ForgetOnInterrupt(path);
      ::raise(c.signal);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal)
          << status;
    }
    EXPECT_EQ(std::filesystem::exists(path), !c.removed);
    std::filesystem::remove(path);
  }
}

TEST_F(InterruptCleanupTest, HoldsAMapAndItsReportTogether) {
  // Each held until forgotten, whatever is held or forgotten beside it.
  struct Case {
    const char* name;
    bool forget_map;
    bool forget_report;
  };
  const Case cases[] = {
      {"both held", false, false},
      {"the map forgotten", true, false},
      {"the report forgotten", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string map = Path("m.map.tmp");
    const std::string report = Path("m.json.tmp");
    WriteFile(map, "partial");
    WriteFile(report, "partial");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const bool held = RemoveOnInterrupt(map) && RemoveOnInterrupt(report);
      if (c.forget_map) ForgetOnInterrupt(map);
      if (c.forget_report) ForgetOnInterrupt(report);
      if (held) ::raise(SIGTERM);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(std::filesystem::exists(map), c.forget_map);
    EXPECT_EQ(std::filesystem::exists(report), c.forget_report);
    std::filesystem::remove(map);
    std::filesystem::remove(report);
  }
}

}  // namespace
}  // namespace quorvane
