#ifndef QUORVANE_TESTS_SYSTEM_ERRORS_H_
#define QUORVANE_TESTS_SYSTEM_ERRORS_H_

// The system's numbers for the failures the tests provoke; the texts the
// program shows for them come from the system (SystemErrorText).
#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#endif

namespace quorvane {

#ifdef _WIN32
inline constexpr int kFileNotFound = ERROR_FILE_NOT_FOUND;
inline constexpr int kPathNotFound = ERROR_PATH_NOT_FOUND;
inline constexpr int kIsDirectory = ERROR_ACCESS_DENIED;
#else
inline constexpr int kFileNotFound = ENOENT;
inline constexpr int kPathNotFound = ENOENT;
inline constexpr int kIsDirectory = EISDIR;
#endif

}  // namespace quorvane

#endif  // QUORVANE_TESTS_SYSTEM_ERRORS_H_
