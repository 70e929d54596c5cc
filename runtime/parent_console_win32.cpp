#include <windows.h>

#include "runtime/parent_console.h"

namespace quorvane {

namespace {

bool HasHandle(DWORD which) {
  HANDLE handle = ::GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

bool UseParentConsole() {
  if (HasHandle(STD_OUTPUT_HANDLE) && HasHandle(STD_ERROR_HANDLE)) return true;
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) {
    return HasHandle(STD_OUTPUT_HANDLE);
  }
  HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return HasHandle(STD_OUTPUT_HANDLE);
  // A redirected handle keeps going where it was sent.
  if (!HasHandle(STD_OUTPUT_HANDLE)) ::SetStdHandle(STD_OUTPUT_HANDLE, console);
  if (!HasHandle(STD_ERROR_HANDLE)) ::SetStdHandle(STD_ERROR_HANDLE, console);
  return true;
}

}  // namespace quorvane
