#include <windows.h>

#include <filesystem>
#include <system_error>

#include "conversion/conversion_run.h"
#include "runtime/file_error.h"
#include "tests/conversion_run_test.h"

namespace quorvane {
namespace {

TEST_F(ConversionRunTest, MapHeldOpenWithoutSharingLosesNothing) {
  WriteFile(Path("main.lst"), kListing);
  WriteFile(Path("main.map"), "earlier");
  // An editor or viewer that keeps the map open; none of them shares it for
  // deletion, which replacing it needs.
  struct Case {
    const char* name;
    DWORD share;
  };
  const Case cases[] = {
      {"no sharing", 0},
      {"shared for reading", FILE_SHARE_READ},
      {"shared for reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE},
  };
  const std::wstring map = FsPath(Path("main.map")).wstring();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE held = ::CreateFileW(map.c_str(), GENERIC_READ, c.share, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    int status = RunCli(Path("main"));
    ::CloseHandle(held);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out_, "PASS 1 >>>>>>>>>>>>>\n Loading " + Path("main.lst") +
                        "\n Output: " + Path("main.map") + "\nError\n");
    const std::string prefix =
        "quorvane-cli: cannot replace '" + Path("main.map") + "': ";
    EXPECT_EQ(err_.rfind(prefix, 0), 0u) << err_;
    EXPECT_GT(err_.size(), prefix.size() + 1) << "no reason given";
    EXPECT_EQ(ReadFile(Path("main.map")), "earlier");
    EXPECT_EQ(Listing(), "main.lst main.map ");
  }
  ASSERT_EQ(RunCli(Path("main")), 0) << err_;
  EXPECT_EQ(ReadFile(Path("main.map")), kMap);
}

TEST_F(ConversionRunTest, DefaultPathIsOnDriveC) {
  namespace fs = std::filesystem;
  const fs::path folder = "c:\\temp";
  // Never touch a real user's files.
  if (fs::exists(folder / "Main.lst") || fs::exists(folder / "Main.map")) {
    GTEST_SKIP() << "c:\\temp\\Main.lst or Main.map exists already";
  }
  const bool made_folder = fs::create_directory(folder);
  WriteFile("c:\\temp\\Main.lst", kListing);
  const int status = RunCli("");
  const std::string map = ReadFile("c:\\temp\\Main.map");
  std::error_code ignored;
  fs::remove(folder / "Main.lst", ignored);
  fs::remove(folder / "Main.map", ignored);
  if (made_folder) fs::remove(folder, ignored);
  EXPECT_EQ(status, 0) << err_;
  EXPECT_EQ(out_,
            "PASS 1 >>>>>>>>>>>>>\n Loading c:\\temp\\Main.lst\n"
            " Output: c:\\temp\\Main.map\n");
  EXPECT_EQ(map, kMap);
}

TEST_F(ConversionRunTest, PathThatIsNotUtf8IsRefused) {
  // Only reachable from code: the command line always gives UTF-8.
  const std::string base = Path("m") + "\xe9in";
  EXPECT_EQ(RunCli(base), 1);
  EXPECT_EQ(err_, "quorvane-cli: cannot open '" + base + ".lst': " +
                      SystemErrorText(ERROR_NO_UNICODE_TRANSLATION) + "\n");
}

}  // namespace
}  // namespace quorvane
