#include <windows.h>

#include <optional>
#include <string_view>

#include "runtime/file_identity.h"
#include "runtime/long_path_win32.h"
#include "runtime/wide_text_win32.h"

namespace quorvane {

namespace {

struct Identity {
  DWORD volume;
  DWORD index_high;
  DWORD index_low;
};

// The identity of the file `path` leads to, following symbolic links as
// writing to it would; nothing if it cannot be opened.
std::optional<Identity> IdentityOf(const std::string& path) {
  std::optional<std::wstring> wide = WideText(path);
  if (!wide) return std::nullopt;
  // Attributes only, which no other program's sharing mode can refuse;
  // backup semantics open a folder too.
  // Taken at any length, as the listing and the map are.
  const std::wstring system_path = LongPathForm(*wide);
  HANDLE handle = ::CreateFileW(
      system_path.c_str(), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
  ::CloseHandle(handle);
  if (!known) return std::nullopt;
  return Identity{info.dwVolumeSerialNumber, info.nFileIndexHigh,
                  info.nFileIndexLow};
}

// The folder that holds `path`, as a path to open, and the file name in it.
struct FolderAndName {
  std::string folder;
  std::string name;
};

FolderAndName Split(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) {
    // "C:fw.map" lies in the current folder of drive C.
    if (path.size() >= 2 && path[1] == ':') {
      return {path.substr(0, 2) + ".", path.substr(2)};
    }
    return {".", path};
  }
  // A root keeps its separator: "C:" alone is a current folder, not the root.
  const bool root = cut == 0 || (cut == 2 && path[1] == ':');
  return {path.substr(0, root ? cut + 1 : cut), path.substr(cut + 1)};
}

// `name` as the system compares names: trailing dots and blanks dropped.
std::wstring_view SystemName(std::wstring_view name) {
  const std::size_t last = name.find_last_not_of(L". ");
  return name.substr(0, last == std::wstring_view::npos ? 0 : last + 1);
}

bool Exists(const std::string& path) { return IdentityOf(path).has_value(); }

}  // namespace

bool IsSameFile(const std::string& first, const std::string& second) {
  std::optional<Identity> a = IdentityOf(first);
  if (!a) return false;
  std::optional<Identity> b = IdentityOf(second);
  return b && a->volume == b->volume && a->index_high == b->index_high &&
         a->index_low == b->index_low;
}

bool WouldWriteSameFile(const std::string& first, const std::string& second) {
  if (IsSameFile(first, second)) return true;
  // A path to an existing file writes that file, which the other reaches
  // only if it leads there too, as IsSameFile has told.
  if (Exists(first) || Exists(second)) return false;
  const FolderAndName a = Split(first);
  const FolderAndName b = Split(second);
  const std::optional<std::wstring> wide_a = WideText(a.name);
  const std::optional<std::wstring> wide_b = WideText(b.name);
  if (!wide_a || !wide_b) return false;
  const std::wstring_view name_a = SystemName(*wide_a);
  const std::wstring_view name_b = SystemName(*wide_b);
  // Letter case as the file system folds it, not as the user's language does.
  return !name_a.empty() &&
         ::CompareStringOrdinal(name_a.data(), static_cast<int>(name_a.size()),
                                name_b.data(), static_cast<int>(name_b.size()),
                                TRUE) == CSTR_EQUAL &&
         IsSameFile(a.folder, b.folder);
}

}  // namespace quorvane
