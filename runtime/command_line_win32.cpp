#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "runtime/command_line.h"
#include "runtime/wide_text_win32.h"

namespace quorvane {

std::vector<std::string> SplitCommandLine(const wchar_t* command_line) {
  std::vector<std::string> words;
  // CommandLineToArgvW would take an empty line as this program's own path.
  if (command_line == nullptr || *command_line == L'\0') return words;
  int count = 0;
  wchar_t** split = ::CommandLineToArgvW(command_line, &count);
  if (split == nullptr) return words;
  for (int i = 1; i < count; ++i) words.push_back(Utf8Text(split[i]));
  ::LocalFree(split);
  return words;
}

std::vector<std::string> CommandLineWords(int, char**) {
  // argv holds the words in the ANSI code page, which cannot spell every
  // path; the UTF-16 command line can.
  return SplitCommandLine(::GetCommandLineW());
}

}  // namespace quorvane
