#include "runtime/long_path_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

namespace quorvane {
namespace {

TEST(ExtendedLengthPathTest, PrefixSuitsTheKindOfPath) {
  struct Case {
    const char* name;
    const wchar_t* full_path;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"drive", L"C:\\a\\m.map", L"\\\\?\\C:\\a\\m.map"},
      {"share", L"\\\\server\\share\\m.map",
       L"\\\\?\\UNC\\server\\share\\m.map"},
      {"forward slashes", L"C:/a/m.map", L"\\\\?\\C:\\a\\m.map"},
      {"share with forward slashes", L"//server/share/m.map",
       L"\\\\?\\UNC\\server\\share\\m.map"},
      {"already prefixed", L"\\\\?\\C:\\a\\m.map", L"\\\\?\\C:\\a\\m.map"},
      {"share already prefixed", L"\\\\?\\UNC\\server\\share\\m.map",
       L"\\\\?\\UNC\\server\\share\\m.map"},
      {"device prefix", L"\\\\.\\C:\\a\\m.map", L"\\\\.\\C:\\a\\m.map"},
      {"NT prefix", L"\\??\\C:\\a\\m.map", L"\\??\\C:\\a\\m.map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExtendedLengthPath(c.full_path), c.expected);
  }
}

// A relative path of exactly `length` characters, in folders of at most 50
// characters each, `separator` between them.
std::wstring RelativePath(std::size_t length, wchar_t separator = L'\\') {
  std::wstring path;
  while (path.size() < length) {
    if (!path.empty()) path += separator;
    path.append(std::min<std::size_t>(50, length - path.size()), L'd');
  }
  return path;
}

TEST(LongPathFormTest, ExtendsOnlyPathsPastTheOldLimit) {
  wchar_t buffer[MAX_PATH];
  const DWORD n = ::GetCurrentDirectoryW(MAX_PATH, buffer);
  ASSERT_GT(n, 3u);
  ASSERT_LT(n, 200u) << "the test needs a shorter current folder";
  const std::wstring cwd(buffer, n);  // no \ at its end, as it is no root
  const std::wstring drive = cwd.substr(0, 2);
  // The longest full path the old limit takes, with the terminating null.
  const std::size_t most = MAX_PATH - 1;
  const std::size_t in_cwd = most - cwd.size() - 1;  // cwd \ relative
  const std::wstring under = RelativePath(in_cwd);
  const std::wstring over = RelativePath(in_cwd + 1);
  const std::wstring rooted_over = RelativePath(most - 2);  // X: \ relative
  const std::wstring deep = RelativePath(400);
  std::wstring deep_slashed = deep;
  std::replace(deep_slashed.begin(), deep_slashed.end(), L'\\', L'/');
  struct Case {
    const char* name;
    std::wstring path;
    std::wstring expected;
  };
  const Case cases[] = {
      {"relative", L"m.map", L"m.map"},
      {"relative, just under the limit", under, under},
      {"relative, just over the limit", over, L"\\\\?\\" + cwd + L"\\" + over},
      {"relative through ..", L"x\\..\\" + over,
       L"\\\\?\\" + cwd + L"\\" + over},
      {"drive-relative", drive + L"m.map", drive + L"m.map"},
      {"drive-relative, long", drive + over, L"\\\\?\\" + cwd + L"\\" + over},
      {"rooted", L"\\m.map", L"\\m.map"},
      {"rooted, just over the limit", L"\\" + rooted_over,
       L"\\\\?\\" + drive + L"\\" + rooted_over},
      {"full, just under the limit", cwd + L"\\" + under, cwd + L"\\" + under},
      {"share", L"\\\\server\\share\\m.map", L"\\\\server\\share\\m.map"},
      {"share, long", L"\\\\server\\share\\" + deep,
       L"\\\\?\\UNC\\server\\share\\" + deep},
      {"forward slashes, long", drive + L"/" + deep_slashed,
       L"\\\\?\\" + drive + L"\\" + deep},
      {"already prefixed", L"\\\\?\\" + drive + L"\\" + deep,
       L"\\\\?\\" + drive + L"\\" + deep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LongPathForm(c.path), c.expected);
  }
}

}  // namespace
}  // namespace quorvane
