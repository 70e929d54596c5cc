#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>
#include <utility>

#include "runtime/file_error.h"
#include "runtime/file_fault.h"
#include "runtime/interrupt_cleanup.h"
#include "runtime/text_file.h"

namespace quorvane {

namespace {

// The injected fault: operations still to go before it, 0 when off; the
// signal it raises instead of failing, 0 for none; then the call it hit.
int fault_countdown = 0;
int fault_signal = 0;
const char* fault_hit = nullptr;
bool named_temporaries = false;

// Whether the injected fault makes `call` fail now, with `error` in errno.
// When the hook is off this is one predictable branch per system call.
bool Injected(const char* call, int error) {
  if (fault_countdown == 0 || --fault_countdown != 0) return false;
  fault_hit = call;
  if (fault_signal != 0) {
    ::raise(fault_signal);
    return false;
  }
  errno = error;
  return true;
}

// Closes `fd`, which is released whatever the result, and returns 0 or -1.
int CheckedClose(int fd) {
  int result = ::close(fd);
  return Injected("close", EIO) ? -1 : result;
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new name beside `target`: `target`, a dot and six letters or digits, as
// mkstemp would make. Creating the file exclusively is what makes it safe;
// the randomness only keeps names from colliding.
std::string TemporaryName(const std::string& target) {
  static const char kSymbols[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::uint64_t counter = 0;
  std::uint64_t bits = 0;
  try {
    std::random_device random;
    bits = (std::uint64_t{random()} << 32) ^ random();
  } catch (const std::exception&) {
    // No random source: the clock and a count still differ from try to try.
    bits = static_cast<std::uint64_t>(
               std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (++counter * 0x9E3779B97F4A7C15u);
  }
  std::string name = target + '.';
  for (int i = 0; i < 6; ++i, bits /= 62) name += kSymbols[bits % 62];
  return name;
}

// Makes a file under a new name beside `target` with `create(name)`, which
// returns false with errno set on failure, and puts the name in `*name`. The
// name is held for removal on interruption before the file exists, so no
// instant is uncovered; were a signal to come before `create` finds a name
// taken, the file removed would almost surely be a temporary left by a run
// that was killed.
template <typename Create>
bool CreateUnderNewName(const std::string& target, std::string* name,
                        Create create) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = TemporaryName(target);
    if (!RemoveOnInterrupt(*name)) {
      errno = ENAMETOOLONG;
      break;
    }
    if (create(name->c_str())) return true;
    ForgetOnInterrupt(*name);
    if (errno != EEXIST) break;
  }
  name->clear();
  return false;
}

#ifdef O_TMPFILE
// The name through which Linux lets a process link a file it has open.
std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }
#endif

// An unnamed file in the folder, which vanishes with the program whatever
// ends it; -1 with errno set if there is none, EOPNOTSUPP where the system
// or the file system offers none.
int OpenUnnamed(int folder_fd) {
#ifdef O_TMPFILE
  if (!named_temporaries) {
    int fd =
        Injected("open O_TMPFILE", EACCES)
            ? -1
            : ::openat(folder_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
      // A kernel older than O_TMPFILE sees a directory opened for writing.
      if (errno == EISDIR || errno == EINVAL) errno = EOPNOTSUPP;
      return -1;
    }
    // Naming it goes through /proc, which a chroot may lack.
    if (::access(ProcPath(fd).c_str(), F_OK) == 0) return fd;
    ::close(fd);
  }
#else
  (void)folder_fd;
#endif
  errno = EOPNOTSUPP;
  return -1;
}

// Gives the unnamed file `fd` a temporary name beside `target`; rename then
// moves it over the target, which linkat cannot replace.
bool LinkUnnamed(int fd, const std::string& target, std::string* name) {
#ifdef O_TMPFILE
  const std::string source = ProcPath(fd);
  return CreateUnderNewName(target, name, [&source](const char* new_name) {
    return !Injected("linkat", EIO) &&
           ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, new_name,
                    AT_SYMLINK_FOLLOW) == 0;
  });
#else
  (void)fd, (void)target, (void)name;
  errno = EOPNOTSUPP;
  return false;
#endif
}

// Writes the `count` parts from `next` on to `fd` whole, however the system
// splits the writing; throws FileError naming `path` on failure.
void WriteParts(int fd, const std::string& path, iovec* next, int count) {
  while (count > 0) {
    ssize_t n = Injected("writev", ENOSPC) ? -1 : ::writev(fd, next, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError("write", path, errno);
    }
    auto done = static_cast<std::size_t>(n);
    while (count > 0 && done >= next->iov_len) {
      done -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + done;
      next->iov_len -= done;
    }
  }
}

}  // namespace

void InjectFileFault(int n) {
  fault_countdown = n > 0 ? n : 0;
  fault_signal = 0;
  fault_hit = nullptr;
}

void InjectInterruption(int n, int signal) {
  InjectFileFault(n);
  fault_signal = signal;
}

std::string_view InjectedFileFault() {
  return fault_hit != nullptr ? fault_hit : "";
}

void UseNamedTemporaries(bool named) { named_temporaries = named; }

TextFileReader::TextFileReader(std::string path) : path_(std::move(path)) {
  fd_ = Injected("open", EACCES) ? -1
                                 : ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw FileError("open", path_, errno);
  struct stat info;
  int error = 0;
  if (Injected("fstat", EIO) || ::fstat(fd_, &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  }
  if (error != 0) {
    ::close(std::exchange(fd_, -1));
    throw FileError("open", path_, error);
  }
  if (S_ISREG(info.st_mode)) size_ = static_cast<std::uint64_t>(info.st_size);
}

TextFileReader::~TextFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

void TextFileReader::Close() {
  int fd = std::exchange(fd_, -1);
  if (fd >= 0 && CheckedClose(fd) != 0) throw FileError("close", path_, errno);
}

std::size_t TextFileReader::Fill(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = Injected("read", EIO) ? -1 : ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw FileError("read", path_, errno);
  }
}

ReplacementFile::ReplacementFile(std::string path)
    : path_(std::move(path)), target_(path_) {
  struct stat info;
  if (::stat(path_.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    throw FileError("create", path_, EISDIR);
  }
  // Writing in place would go through a symbolic link, so the link's target
  // is what gets replaced; the link itself stays.
  if (::lstat(path_.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    if (char* resolved = ::realpath(path_.c_str(), nullptr)) {
      target_ = resolved;
      std::free(resolved);
    }
  }
  // Opened first: the folder is synced after the rename, and should that be
  // impossible, better know it before anything has changed.
  folder_fd_ = Injected("open folder", EACCES)
                   ? -1
                   : ::open(FolderOf(target_).c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ >= 0) {
    fd_ = OpenUnnamed(folder_fd_);
    if (fd_ < 0 && errno == EOPNOTSUPP) {
      CreateUnderNewName(target_, &temp_path_, [this](const char* name) {
        // 0666 less the umask, as if the map were written in place.
        fd_ = Injected("open O_EXCL", EACCES)
                  ? -1
                  : ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd_ >= 0;
      });
    }
  }
  if (fd_ < 0) {
    int error = errno;
    Discard();
    throw FileError("create", path_, error);
  }
}

ReplacementFile::~ReplacementFile() { Discard(); }

void ReplacementFile::Discard() {
  int saved = errno;
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (folder_fd_ >= 0) ::close(std::exchange(folder_fd_, -1));
  if (!temp_path_.empty()) {
    ::unlink(temp_path_.c_str());
    ForgetOnInterrupt(temp_path_);
    temp_path_.clear();
  }
  errno = saved;
}

void ReplacementFile::WriteLine(std::string_view text) {
  static const char kLineEnd[] = "\r\n";
  iovec parts[2] = {{const_cast<char*>(text.data()), text.size()},
                    {const_cast<char*>(kLineEnd), 2}};
  WriteParts(fd_, path_, parts, 2);
}

void ReplacementFile::Write(std::string_view bytes) {
  iovec part = {const_cast<char*>(bytes.data()), bytes.size()};
  WriteParts(fd_, path_, &part, 1);
}

void ReplacementFile::Commit() {
  try {
    // Without the sync a crash soon after the rename could leave an empty
    // map where the old one stood.
    if ((Injected("fsync", EIO) || ::fsync(fd_) != 0) && errno != EINVAL) {
      throw FileError("write", path_, errno);
    }
    if (temp_path_.empty() && !LinkUnnamed(fd_, target_, &temp_path_)) {
      throw FileError("replace", path_, errno);
    }
    if (CheckedClose(std::exchange(fd_, -1)) != 0) {
      throw FileError("write", path_, errno);
    }
    if (Injected("rename", EIO) ||
        ::rename(temp_path_.c_str(), target_.c_str()) != 0) {
      throw FileError("replace", path_, errno);
    }
    ForgetOnInterrupt(temp_path_);
    temp_path_.clear();
    // The rename is recorded in the folder, which a power loss can undo
    // until the folder itself is synced. EINVAL: the file system cannot.
    if ((Injected("fsync folder", EIO) || ::fsync(folder_fd_) != 0) &&
        errno != EINVAL) {
      throw FileError("sync the folder after replacing", path_, errno);
    }
    ::close(std::exchange(folder_fd_, -1));
  } catch (...) {
    Discard();
    throw;
  }
}

}  // namespace quorvane
