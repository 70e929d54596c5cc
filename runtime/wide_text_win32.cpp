#include "runtime/wide_text_win32.h"

#include <windows.h>

#include <climits>

namespace quorvane {

namespace {

// `text` in UTF-16 with MultiByteToWideChar's `flags`; nothing if it fails.
std::optional<std::wstring> Widen(std::string_view text, DWORD flags) {
  if (text.empty()) return std::wstring();
  if (text.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(text.size());
  int wide_size =
      ::MultiByteToWideChar(CP_UTF8, flags, text.data(), size, nullptr, 0);
  if (wide_size <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, flags, text.data(), size, wide.data(),
                        wide_size);
  return wide;
}

}  // namespace

std::optional<std::wstring> WideText(std::string_view text) {
  return Widen(text, MB_ERR_INVALID_CHARS);
}

std::wstring DisplayText(std::string_view text) {
  return Widen(text, 0).value_or(std::wstring());
}

std::string Utf8Text(std::wstring_view text) {
  if (text.empty() || text.size() > INT_MAX / 3) return std::string();
  const int size = static_cast<int>(text.size());
  int utf8_size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr,
                                        0, nullptr, nullptr);
  if (utf8_size <= 0) return std::string();
  std::string utf8(static_cast<std::size_t>(utf8_size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), utf8_size,
                        nullptr, nullptr);
  return utf8;
}

}  // namespace quorvane
