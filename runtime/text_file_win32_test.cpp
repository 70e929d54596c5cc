#include <windows.h>

#include <filesystem>
#include <string>

#include "runtime/file_error.h"
#include "runtime/text_file.h"
#include "tests/temp_dir.h"

namespace quorvane {
namespace {

class TextFileWin32Test : public TempDirTest {
 protected:
  // Whether `path` is a symbolic link itself, looked at without following it.
  static bool IsSymbolicLink(const std::string& path) {
    HANDLE handle = ::CreateFileW(
        FsPath(path).c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    const bool is_link =
        ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag,
                                       sizeof tag) &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        tag.ReparseTag == IO_REPARSE_TAG_SYMLINK;
    ::CloseHandle(handle);
    return is_link;
  }

  // Makes a symbolic link at `link` to the file `target`; an empty text, or
  // why the system made none. Windows without developer mode refuses one to
  // a program without the privilege; Wine 8 reports success and makes none,
  // so the link is looked for rather than taken on trust.
  static std::string MakeSymbolicLink(const std::string& link,
                                      const std::string& target) {
    if (!::CreateSymbolicLinkW(FsPath(link).c_str(), FsPath(target).c_str(),
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
      return "the system refuses to make a symbolic link: " +
             SystemErrorText(static_cast<int>(::GetLastError()));
    }
    if (!IsSymbolicLink(link)) {
      return "CreateSymbolicLinkW reported success but made no symbolic link "
             "(as Wine does)";
    }
    return "";
  }
};

TEST_F(TextFileWin32Test, ReplacementWritesThroughSymbolicLink) {
  const std::string refused = MakeSymbolicLink(Path("probe"), "nowhere");
  if (!refused.empty()) GTEST_SKIP() << refused;
  ForEachTemporaryKind([this](bool) {
    std::filesystem::create_directory(FsPath(Path("out")));
    WriteFile(Path("out/real.map"), "old");
    // Relative, as the system resolves it from the link's folder.
    ASSERT_EQ(MakeSymbolicLink(Path("m.map"), "out\\real.map"), "");
    ReplacementFile file(Path("m.map"));
    file.WriteLine("new");
    file.Commit();
    EXPECT_TRUE(IsSymbolicLink(Path("m.map")));
    EXPECT_EQ(ReadFile(Path("out/real.map")), "new\r\n");
    EXPECT_EQ(Listing(), "m.map out out/real.map ");
  });
}

}  // namespace
}  // namespace quorvane
