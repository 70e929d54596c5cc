#include <gtest/gtest.h>

#include "runtime/command_line.h"

namespace quorvane {
namespace {

TEST(SplitCommandLine, SplitsAsWindowsDoes) {
  using Words = std::vector<std::string>;
  struct Case {
    const char* name;
    const wchar_t* command_line;
    Words words;
  };
  const Case cases[] = {
      {"no argument", L"quorvane-cli", {}},
      {"empty command line", L"", {}},
      {"plain path", L"quorvane-cli C:\\fw\\main.asm", {"C:\\fw\\main.asm"}},
      {"quoted path with blanks", L"quorvane-cli \"C:\\my files\\main.asm\"",
       {"C:\\my files\\main.asm"}},
      {"unquoted path with blanks", L"quorvane-cli C:\\my files\\main.asm",
       {"C:\\my", "files\\main.asm"}},
      {"runs of blanks and tabs", L"quorvane-cli  C:\\my \t files\\main.asm ",
       {"C:\\my", "files\\main.asm"}},
      {"quoted program path",
       L"\"C:\\Program Files\\Quorvane\\quorvane-cli.exe\" \"D:\\a b\\m.asm\"",
       {"D:\\a b\\m.asm"}},
      {"quotes inside a word", L"quorvane-cli C:\\my\" \"files\\main.asm",
       {"C:\\my files\\main.asm"}},
      {"escaped quote", L"quorvane-cli \"it\\\"s\"", {"it\"s"}},
      {"backslashes before a closing quote", L"quorvane-cli \"C:\\fw\\\\\"",
       {"C:\\fw\\"}},
      {"outside the ANSI code page", L"quorvane-cli \"C:\\Проекты\\main.asm\"",
       {"C:\\Проекты\\main.asm"}},
      {"beyond 16 bits", L"quorvane-cli C:\\\U0001F4C1\\main",
       {"C:\\\xF0\x9F\x93\x81\\main"}},
      {"options with quoted values",
       L"quorvane-cli --listing \"C:\\my files\\fw.production.lss\" "
       L"-o \"C:\\Проекты\\fw.labels.map\"",
       {"--listing", "C:\\my files\\fw.production.lss", "-o",
        "C:\\Проекты\\fw.labels.map"}},
      {"quoted value after =", L"quorvane-cli \"--output=C:\\my files\\a.map\"",
       {"--output=C:\\my files\\a.map"}},
      {"help switch", L"quorvane.exe /?", {"/?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitCommandLine(c.command_line), c.words);
  }
}

}  // namespace
}  // namespace quorvane
