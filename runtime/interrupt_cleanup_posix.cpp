#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "runtime/interrupt_cleanup.h"

namespace quorvane {

namespace {

// Besides the interruptions, the two signals the system raises at the program
// itself in the middle of a run, which end it just as abruptly: SIGPIPE when
// a progress line goes to a pipe whose reader has gone (`| head -1`), and
// SIGXFSZ when the map passes the file size limit (`ulimit -f`).
constexpr int kSignals[] = {SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGXFSZ};

// A path held for removal. Its text is written only while `armed` is false,
// so a handler never sees it change. A handler may run on any thread, and may
// allocate nothing.
struct HeldPath {
  char path[PATH_MAX];
  std::atomic<bool> armed{false};
};
HeldPath held[kInterruptPaths];
static_assert(std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

void RemoveAndReraise(int signal) {
  int saved = errno;
  for (HeldPath& file : held) {
    if (file.armed.load()) ::unlink(file.path);
  }
  errno = saved;
  // SA_RESETHAND has restored the default action, and the signal stays
  // blocked until this handler returns: then it ends the program, so the
  // parent sees which signal did it.
  ::raise(signal);
}

// Installed once, and left: with no path held the handler acts as the
// default action would.
void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action = {};
  action.sa_handler = RemoveAndReraise;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kSignals) {
    // Started under nohup, a hangup must still not end the run; with SIGPIPE
    // or SIGXFSZ ignored, the write fails and the run reports it.
    struct sigaction current;
    if (::sigaction(signal, nullptr, &current) == 0 &&
        (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
      ::sigaction(signal, &action, nullptr);
    }
  }
}

}  // namespace

bool RemoveOnInterrupt(std::string_view path) {
  if (path.size() >= PATH_MAX) return false;
  for (HeldPath& file : held) {
    if (file.armed.load()) continue;
    InstallHandlers();
    std::memcpy(file.path, path.data(), path.size());
    file.path[path.size()] = '\0';
    file.armed.store(true);
    return true;
  }
  return false;
}

void ForgetOnInterrupt(std::string_view path) {
  for (HeldPath& file : held) {
    if (file.armed.load() && file.path == path) file.armed.store(false);
  }
}

}  // namespace quorvane
