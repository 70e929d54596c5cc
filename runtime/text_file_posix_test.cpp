#include <sys/stat.h>

#include <filesystem>

#include "runtime/text_file.h"
#include "tests/temp_dir.h"

namespace quorvane {
namespace {

class TextFilePosixTest : public TempDirTest {};

TEST_F(TextFilePosixTest, ReplacementWritesThroughSymbolicLink) {
  ForEachTemporaryKind([this](bool) {
    std::filesystem::create_directory(Path("out"));
    WriteFile(Path("out/real.map"), "old");
    std::filesystem::create_symlink("out/real.map", Path("m.map"));
    ReplacementFile file(Path("m.map"));
    file.WriteLine("new");
    file.Commit();
    EXPECT_TRUE(std::filesystem::is_symlink(Path("m.map")));
    EXPECT_EQ(ReadFile(Path("out/real.map")), "new\r\n");
    EXPECT_EQ(Listing(), "m.map out out/real.map ");
  });
}

TEST_F(TextFilePosixTest, ReplacementGetsModeOfNewFile) {
  ForEachTemporaryKind([this](bool) {
    mode_t old_mask = ::umask(027);
    ReplacementFile file(Path("m.map"));
    file.Commit();
    ::umask(old_mask);
    struct stat info;
    ASSERT_EQ(::stat(Path("m.map").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
  });
}

}  // namespace
}  // namespace quorvane
