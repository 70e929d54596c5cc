#ifndef QUORVANE_TESTS_TEMP_DIR_H_
#define QUORVANE_TESTS_TEMP_DIR_H_

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "runtime/file_fault.h"

namespace quorvane {

/// A fresh directory for one test, removed with everything in it afterwards.
/// Paths are UTF-8 text, as the program takes them on every platform.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // create_directory fails on a name already taken, so a test never works
    // in a directory it did not make.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
      std::filesystem::path candidate =
          std::filesystem::temp_directory_path() /
          ("quorvane-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) dir_ = candidate;
    }
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    UseNamedTemporaries(false);
    // A test may have made a directory read-only; without write permission
    // its entries could not be removed.
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(dir_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                        ignored);
      }
    }
    fs::remove_all(dir_, ignored);
  }

  /// `name` in the directory; `name` may use / on every platform.
  std::string Path(std::string_view name) const {
    return (dir_ / std::filesystem::u8path(name)).make_preferred().u8string();
  }

  /// The file system's path for the UTF-8 text `path`.
  static std::filesystem::path FsPath(const std::string& path) {
    return std::filesystem::u8path(path);
  }

  static void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(FsPath(path), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  /// Whether the system itself removes a replacement's temporary here when
  /// the program dies, however it dies: Windows deletes it on closing; Linux
  /// makes it without a name (O_TMPFILE) where the file system can.
  bool SystemRemovesTemporaries() const {
#if defined(_WIN32)
    return true;
#elif defined(O_TMPFILE)
    int fd = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
#else
    return false;
#endif
  }

  /// Runs `body(named)` once for each kind of temporary a replacement file can
  /// use here: one the system removes (see above), where it can, and a named
  /// one; each time in an emptied directory.
  template <typename Body>
  void ForEachTemporaryKind(Body body) {
    for (bool named : {false, true}) {
      if (!named && !SystemRemovesTemporaries()) {
        RecordProperty("system_removed_temporaries", "not offered here");
        continue;
      }
      SCOPED_TRACE(named ? "named temporary" : "temporary the system removes");
      std::error_code ignored;
      for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        std::filesystem::remove_all(entry.path(), ignored);
      }
      UseNamedTemporaries(named);
      body(named);
      UseNamedTemporaries(false);
    }
  }

  /// Paths of the entries in the directory and below, relative and sorted,
  /// to spot leftovers.
  std::string Listing() const {
    std::string names;
    std::set<std::string> sorted;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(dir_)) {
      sorted.insert(entry.path().lexically_relative(dir_).generic_u8string());
    }
    for (const std::string& name : sorted) names += name + " ";
    return names;
  }

  std::filesystem::path dir_;
};

}  // namespace quorvane

#endif  // QUORVANE_TESTS_TEMP_DIR_H_
