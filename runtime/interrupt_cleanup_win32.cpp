#include <windows.h>

#include <atomic>
#include <cwchar>
#include <iterator>

#include "runtime/interrupt_cleanup.h"

namespace quorvane {

namespace {

// A path held for removal, as long as the W functions take. Its text is
// written only while `armed` is false, so the handler, which runs on a thread
// the system starts for the event, never sees it change.
struct HeldPath {
  wchar_t path[32768];
  std::atomic<bool> armed{false};
};
HeldPath held[kInterruptPaths];

BOOL WINAPI RemoveAndExit(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT &&
      event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  // Fails while the file is open and marked for deletion: the system then
  // deletes it as the process ends and its handles close.
  for (HeldPath& file : held) {
    if (file.armed.load()) ::DeleteFileW(file.path);
  }
  // The status the system's own handler ends a program with on these
  // events; ending it here rather than passing the event on makes it the
  // same under Wine, whose handler ends it with 0.
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

bool RemoveOnInterrupt(std::wstring_view path) {
  if (path.size() >= std::size(held[0].path)) return false;
  for (HeldPath& file : held) {
    if (file.armed.load()) continue;
    // Installed once, and left: with no path held the handler ends the
    // program as the system's would.
    static bool installed = false;
    if (!installed) installed = ::SetConsoleCtrlHandler(RemoveAndExit, TRUE);
    std::wmemcpy(file.path, path.data(), path.size());
    file.path[path.size()] = L'\0';
    file.armed.store(true);
    return true;
  }
  return false;
}

void ForgetOnInterrupt(std::wstring_view path) {
  for (HeldPath& file : held) {
    if (file.armed.load() && file.path == path) file.armed.store(false);
  }
}

}  // namespace quorvane
