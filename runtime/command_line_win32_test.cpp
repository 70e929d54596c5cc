#include <gtest/gtest.h>

#include "runtime/command_line.h"

namespace quorvane {
namespace {

TEST(CommandLineArguments, SplitsAsWindowsDoesAndJoinsWithOneBlank) {
  struct Case {
    const char* name;
    const wchar_t* command_line;
    std::string argument;
  };
  const Case cases[] = {
      {"no argument", L"quorvane-cli", ""},
      {"empty command line", L"", ""},
      {"plain path", L"quorvane-cli C:\\fw\\main.asm", "C:\\fw\\main.asm"},
      {"quoted path with blanks", L"quorvane-cli \"C:\\my files\\main.asm\"",
       "C:\\my files\\main.asm"},
      {"unquoted path with blanks", L"quorvane-cli C:\\my files\\main.asm",
       "C:\\my files\\main.asm"},
      {"runs of blanks and tabs", L"quorvane-cli  C:\\my \t files\\main.asm ",
       "C:\\my files\\main.asm"},
      {"quoted program path",
       L"\"C:\\Program Files\\Quorvane\\quorvane-cli.exe\" \"D:\\a b\\m.asm\"",
       "D:\\a b\\m.asm"},
      {"quotes inside a word", L"quorvane-cli C:\\my\" \"files\\main.asm",
       "C:\\my files\\main.asm"},
      {"escaped quote", L"quorvane-cli \"it\\\"s\"", "it\"s"},
      {"backslashes before a closing quote", L"quorvane-cli \"C:\\fw\\\\\"",
       "C:\\fw\\"},
      {"outside the ANSI code page", L"quorvane-cli \"C:\\Проекты\\main.asm\"",
       "C:\\Проекты\\main.asm"},
      {"beyond 16 bits", L"quorvane-cli C:\\\U0001F4C1\\main",
       "C:\\\xF0\x9F\x93\x81\\main"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CommandLineArguments(c.command_line), c.argument);
  }
}

}  // namespace
}  // namespace quorvane
