#include <sys/stat.h>

#include <string_view>

#include "runtime/file_identity.h"

namespace quorvane {

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

// The folder that holds `path`, as a path to open; the file name is the rest.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string_view NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return std::string_view(path).substr(slash == std::string::npos ? 0
                                                                  : slash + 1);
}

}  // namespace

bool IsSameFile(const std::string& first, const std::string& second) {
  // stat follows symbolic links, as writing to the path would.
  struct stat a, b;
  return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool WouldWriteSameFile(const std::string& first, const std::string& second) {
  if (IsSameFile(first, second)) return true;
  // A path to an existing file writes that file, which the other reaches
  // only if it leads there too, as IsSameFile has told.
  if (Exists(first) || Exists(second)) return false;
  const std::string_view name = NameOf(first);
  return !name.empty() && name == NameOf(second) &&
         IsSameFile(FolderOf(first), FolderOf(second));
}

}  // namespace quorvane
