#ifndef QUORVANE_RUNTIME_FILE_IDENTITY_H_
#define QUORVANE_RUNTIME_FILE_IDENTITY_H_

#include <string>

namespace quorvane {

/// Whether `first` and `second` lead to one and the same existing file,
/// however each is spelled: through symbolic or hard links or other spellings
/// of its folders, and on Windows also in other letter case or by a short
/// (8.3) name. Compared by the system's identity of the file (device and
/// inode on POSIX, volume serial number and file index on Windows). False when
/// either does not exist or cannot be looked at.
bool IsSameFile(const std::string& first, const std::string& second);

}  // namespace quorvane

#endif  // QUORVANE_RUNTIME_FILE_IDENTITY_H_
