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
      if (c.forget) ForgetOnInterrupt();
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

}  // namespace
}  // namespace quorvane
