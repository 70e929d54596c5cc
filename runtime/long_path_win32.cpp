#include "runtime/long_path_win32.h"

#include <windows.h>

#include <algorithm>

namespace quorvane {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

std::wstring ExtendedLengthPath(std::wstring_view full_path) {
  const std::wstring_view path = full_path;
  // \\?\ and \\.\ (also written with /), and the NT form \??\.
  const bool has_prefix =
      path.size() >= 4 &&
      ((IsSeparator(path[0]) && IsSeparator(path[1]) &&
        (path[2] == L'?' || path[2] == L'.') && IsSeparator(path[3])) ||
       (path[0] == L'\\' && path[1] == L'?' && path[2] == L'?' &&
        path[3] == L'\\'));
  if (has_prefix) return std::wstring(path);
  std::wstring extended;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    extended = L"\\\\?\\UNC\\";
    extended += path.substr(2);
  } else {
    extended = L"\\\\?\\";
    extended += path;
  }
  std::replace(extended.begin(), extended.end(), L'/', L'\\');
  return extended;
}

std::wstring LongPathForm(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  // Too small a buffer: n is the size needed, with the terminating null.
  DWORD n = 0;
  while ((n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()),
                                 full.data(), nullptr)) >= full.size()) {
    full.resize(n);
  }
  if (n == 0) return path;
  full.resize(n);
  if (full.size() < MAX_PATH) return path;
  return ExtendedLengthPath(full);
}

}  // namespace quorvane
