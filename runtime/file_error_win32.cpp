#include <windows.h>

#include <string>

#include "runtime/file_error.h"
#include "runtime/wide_text_win32.h"

namespace quorvane {

std::string SystemErrorText(int error) {
  wchar_t* text = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text),
      0, nullptr);
  std::wstring wide;
  if (length != 0 && text != nullptr) wide.assign(text, length);
  if (text != nullptr) ::LocalFree(text);
  // The system's texts end in a line end, some in a blank before it.
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' ||
                           wide.back() == L' ')) {
    wide.pop_back();
  }
  if (wide.empty()) return "system error " + std::to_string(error);
  return Utf8Text(wide);
}

}  // namespace quorvane
