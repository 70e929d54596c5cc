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

/// Whether writing to `first` and writing to `second` would write one and the
/// same file: IsSameFile, or, where neither leads to an existing file yet,
/// the same file name in one and the same folder, the folder compared as
/// IsSameFile does (on Windows the name in any letter case, trailing dots
/// and blanks aside, as the system takes it). A link that leads nowhere counts
/// as the file it is, since writing replaces it.
bool WouldWriteSameFile(const std::string& first, const std::string& second);

}  // namespace quorvane

#endif  // QUORVANE_RUNTIME_FILE_IDENTITY_H_
