#include <windows.h>

#include <optional>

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

}  // namespace

bool IsSameFile(const std::string& first, const std::string& second) {
  std::optional<Identity> a = IdentityOf(first);
  if (!a) return false;
  std::optional<Identity> b = IdentityOf(second);
  return b && a->volume == b->volume && a->index_high == b->index_high &&
         a->index_low == b->index_low;
}

}  // namespace quorvane
