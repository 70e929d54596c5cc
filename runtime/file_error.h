#ifndef QUORVANE_RUNTIME_FILE_ERROR_H_
#define QUORVANE_RUNTIME_FILE_ERROR_H_

#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvane {

/// A failed file operation. The message names the operation, the file and
/// the system's reason: "cannot open 'a/main.lst': No such file or directory".
class FileError : public std::runtime_error {
 public:
  /// `error` is the system's error number: errno on POSIX, the Win32 error
  /// code (GetLastError) on Windows.
  FileError(std::string_view operation, std::string_view path, int error);
};

/// The system's own text for the error number `error` (see FileError), in
/// UTF-8 and without a trailing line end.
std::string SystemErrorText(int error);

}  // namespace quorvane

#endif  // QUORVANE_RUNTIME_FILE_ERROR_H_
