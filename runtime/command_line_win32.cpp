#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "runtime/command_line.h"
#include "runtime/wide_text_win32.h"

namespace quorvane {

std::string CommandLineArguments(const wchar_t* command_line) {
  std::string text;
  // CommandLineToArgvW would take an empty line as this program's own path.
  if (command_line == nullptr || *command_line == L'\0') return text;
  int count = 0;
  wchar_t** words = ::CommandLineToArgvW(command_line, &count);
  if (words == nullptr) return text;
  for (int i = 1; i < count; ++i) {
    if (i > 1) text += ' ';
    text += Utf8Text(words[i]);
  }
  ::LocalFree(words);
  return text;
}

std::string CommandLineText(int, char**) {
  // argv holds the words in the ANSI code page, which cannot spell every
  // path; the UTF-16 command line can.
  return CommandLineArguments(::GetCommandLineW());
}

}  // namespace quorvane
