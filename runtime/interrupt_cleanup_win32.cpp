#include <windows.h>

#include <atomic>
#include <cwchar>

#include "runtime/interrupt_cleanup.h"

namespace quorvane {

namespace {

// The longest path the W functions take. Written only while `armed` is
// false, so the handler, which runs on a thread the system starts for the
// event, never sees it change.
wchar_t path_to_remove[32768];
std::atomic<bool> armed{false};

BOOL WINAPI RemoveAndExit(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT &&
      event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  // Fails while the file is open and marked for deletion: the system then
  // deletes it as the process ends and its handles close.
  if (armed.load()) ::DeleteFileW(path_to_remove);
  // The status the system's own handler ends a program with on these
  // events; ending it here rather than passing the event on makes it the
  // same under Wine, whose handler ends it with 0.
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

bool RemoveOnInterrupt(std::wstring_view path) {
  ForgetOnInterrupt();
  if (path.size() >= sizeof path_to_remove / sizeof path_to_remove[0]) {
    return false;
  }
  // Installed once, and left: with no path held the handler ends the program
  // as the system's would.
  static bool installed = false;
  if (!installed) installed = ::SetConsoleCtrlHandler(RemoveAndExit, TRUE);
  std::wmemcpy(path_to_remove, path.data(), path.size());
  path_to_remove[path.size()] = L'\0';
  armed.store(true);
  return true;
}

void ForgetOnInterrupt() { armed.store(false); }

}  // namespace quorvane
