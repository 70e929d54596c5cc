#include <sys/stat.h>

#include "runtime/file_identity.h"

namespace quorvane {

bool IsSameFile(const std::string& first, const std::string& second) {
  // stat follows symbolic links, as writing to the path would.
  struct stat a, b;
  return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace quorvane
