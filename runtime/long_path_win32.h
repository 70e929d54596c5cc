#ifndef QUORVANE_RUNTIME_LONG_PATH_WIN32_H_
#define QUORVANE_RUNTIME_LONG_PATH_WIN32_H_

#include <string>
#include <string_view>

namespace quorvane {

/// `full_path`, a full path such as GetFullPathNameW gives, in the form the
/// wide file functions take at any length: behind the prefix \\?\ (a drive)
/// or \\?\UNC\ (a share), every / turned into \, which the system no longer
/// does behind the prefix. A path with a device prefix already (\\?\, \\.\,
/// \??\) is returned as it is.
std::wstring ExtendedLengthPath(std::wstring_view full_path);

/// What the file functions are given for `path`: `path` itself while its full
/// path fits the old limit of MAX_PATH (260) characters with the terminating
/// null, which every Windows takes; else the ExtendedLengthPath of its full
/// path, which Windows takes whether long paths are enabled or not. `path`
/// itself, too, if the system cannot make it a full path: the file function
/// then fails with the system's reason.
std::wstring LongPathForm(const std::wstring& path);

}  // namespace quorvane

#endif  // QUORVANE_RUNTIME_LONG_PATH_WIN32_H_
