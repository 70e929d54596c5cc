// Declares rand_s, the system's random number generator.
#define _CRT_RAND_S
#include <stdlib.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "runtime/file_error.h"
#include "runtime/file_fault.h"
#include "runtime/interrupt_cleanup.h"
#include "runtime/long_path_win32.h"
#include "runtime/text_file.h"
#include "runtime/wide_text_win32.h"

namespace quorvane {

namespace {

// The injected fault: operations still to go before it, 0 when off; whether
// it generates the console event `fault_event` instead of failing; then the
// call it hit.
int fault_countdown = 0;
bool fault_interrupts = false;
DWORD fault_event = CTRL_C_EVENT;
const char* fault_hit = nullptr;
bool named_temporaries = false;

// Whether the injected fault makes `call` fail now, with `error` as the
// thread's last error. When the hook is off this is one predictable branch
// per system call.
bool Injected(const char* call, DWORD error) {
  if (fault_countdown == 0 || --fault_countdown != 0) return false;
  fault_hit = call;
  if (fault_interrupts) {
    // The handlers run on a thread of their own; the event is meant to end
    // the process before this call goes ahead.
    if (::GenerateConsoleCtrlEvent(fault_event, 0)) ::Sleep(10000);
    return false;
  }
  ::SetLastError(error);
  return true;
}

// Whether the system now deletes the file when its last handle closes, as
// it does when the process is killed, too.
bool SetDeleteOnClose(HANDLE handle, bool delete_on_close) {
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = delete_on_close;
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

int LastError() { return static_cast<int>(::GetLastError()); }

// `path` in UTF-16, in the form the system takes at any length; throws
// FileError for `operation` if it is not UTF-8.
std::wstring SystemPath(std::string_view operation, const std::string& path) {
  std::optional<std::wstring> wide = WideText(path);
  if (!wide) throw FileError(operation, path, ERROR_NO_UNICODE_TRANSLATION);
  return LongPathForm(*wide);
}

// The longest a run waits for a file that another program holds, and the
// longest pause between two tries, in milliseconds.
constexpr ULONGLONG kHeldFileWait = 3000;
constexpr DWORD kLongestPause = 250;

// Whether `error`, from an operation on `path`, may be another program
// holding the file for a moment without sharing it: virus scanners, the
// search indexer, backup and sync clients do so, with new files especially.
bool MayBeHeldForAMoment(DWORD error, const std::wstring& path) {
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
    return true;
  }
  if (error != ERROR_ACCESS_DENIED) return false;
  // Also what a read-only file, a folder or a missing permission gives,
  // which no wait changes; a file opened without sharing it for deletion
  // gives it too, when it is replaced or its deletion is pending.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ==
             0;
}

// Calls `attempt` until it returns true, or fails otherwise than by `path`
// being held for a moment, or has tried for kHeldFileWait; returns its last
// result, with the thread's last error as it left it. The pauses double, so
// that a moment's hold costs little and a long one few tries.
template <typename Attempt>
bool RetriedWhileHeld(const std::wstring& path, Attempt attempt) {
  const ULONGLONG start = ::GetTickCount64();
  DWORD pause = 10;
  for (;;) {
    if (attempt()) return true;
    const DWORD error = ::GetLastError();
    const ULONGLONG waited = ::GetTickCount64() - start;
    if (waited >= kHeldFileWait || !MayBeHeldForAMoment(error, path)) {
      ::SetLastError(error);
      return false;
    }
    // A Ctrl+C meanwhile is handled on a thread of its own, which removes
    // the temporary and ends the program.
    ::Sleep(
        static_cast<DWORD>(std::min<ULONGLONG>(pause, kHeldFileWait - waited)));
    pause = std::min(pause * 2, kLongestPause);
  }
}

bool IsDirectory(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The file that a symbolic link at `path` leads to, as the system names it
// (with the \\?\ prefix, which the wide functions take); empty if `path` is
// no symbolic link or leads nowhere. Junctions and other reparse points are
// left to the system, as a plain file is.
std::wstring SymbolicLinkTarget(const std::wstring& path) {
  constexpr DWORD kShareAll =
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // Backup semantics: a link to a folder opens too, to be refused as one.
  HANDLE link = ::CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (link == INVALID_HANDLE_VALUE) return {};
  FILE_ATTRIBUTE_TAG_INFO tag = {};
  const bool is_link =
      ::GetFileInformationByHandleEx(link, FileAttributeTagInfo, &tag,
                                     sizeof tag) &&
      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      tag.ReparseTag == IO_REPARSE_TAG_SYMLINK;
  ::CloseHandle(link);
  if (!is_link) return {};
  // Opened through the link, and through any link it leads to.
  HANDLE target =
      ::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return {};
  std::wstring name;
  // A volume without a drive letter is named by its GUID.
  for (DWORD volume : {VOLUME_NAME_DOS, VOLUME_NAME_GUID}) {
    name.resize(MAX_PATH);
    DWORD n = 0;
    // Too small a buffer: n is the size needed, with the terminating null.
    while ((n = ::GetFinalPathNameByHandleW(
                target, name.data(), static_cast<DWORD>(name.size()),
                FILE_NAME_NORMALIZED | volume)) > name.size()) {
      name.resize(n);
    }
    name.resize(n);
    if (n != 0) break;
  }
  ::CloseHandle(target);
  return name;
}

// Closes `handle`, which is released whatever the result; returns whether the
// system reported success.
bool CheckedClose(HANDLE handle) {
  bool closed = ::CloseHandle(handle) != 0;
  return !Injected("CloseHandle", ERROR_IO_DEVICE) && closed;
}

void CloseRetainingLastError(HANDLE handle) {
  DWORD saved = ::GetLastError();
  ::CloseHandle(handle);
  ::SetLastError(saved);
}

// An unpredictable name beside `target`: 64 random bits from the system's
// generator, as hexadecimal digits.
std::wstring TemporaryName(const std::wstring& target) {
  unsigned int high = 0;
  unsigned int low = 0;
  if (rand_s(&high) != 0 || rand_s(&low) != 0) {
    // Guessable, but CREATE_NEW still never opens a file someone planted.
    high = ::GetTickCount();
    low = ::GetCurrentProcessId();
  }
  wchar_t suffix[18];
  std::swprintf(suffix, sizeof suffix / sizeof suffix[0], L".%08x%08x", high,
                low);
  return target + suffix;
}

// What Windows itself reports for a directory opened or replaced as a file.
constexpr DWORD kIsDirectory = ERROR_ACCESS_DENIED;

// Writes `part` to `handle` whole, however the system splits the writing;
// throws FileError naming `path` on failure.
void WriteWhole(HANDLE handle, const std::string& path, std::string_view part) {
  while (!part.empty()) {
    DWORD n = 0;
    DWORD most =
        static_cast<DWORD>(std::min<std::size_t>(part.size(), 1u << 30));
    if (Injected("WriteFile", ERROR_DISK_FULL) ||
        !::WriteFile(handle, part.data(), most, &n, nullptr)) {
      throw FileError("write", path, LastError());
    }
    part.remove_prefix(n);
  }
}

}  // namespace

void InjectFileFault(int n) {
  fault_countdown = n > 0 ? n : 0;
  fault_interrupts = false;
  fault_hit = nullptr;
}

void InjectInterruption(int n, int signal) {
  InjectFileFault(n);
  fault_interrupts = true;
  fault_event = static_cast<DWORD>(signal);
}

void UseNamedTemporaries(bool named) { named_temporaries = named; }

std::string_view InjectedFileFault() {
  return fault_hit != nullptr ? fault_hit : "";
}

TextFileReader::TextFileReader(std::string path) : path_(std::move(path)) {
  const std::wstring wide = SystemPath("open", path_);
  // Sharing everything lets editors keep the listing open and even rewrite
  // it; this reader sees whichever bytes are there as it reads.
  HANDLE handle = INVALID_HANDLE_VALUE;
  const bool opened =
      !Injected("CreateFileW", ERROR_ACCESS_DENIED) &&
      RetriedWhileHeld(wide, [&] {
        handle = ::CreateFileW(
            wide.c_str(), GENERIC_READ,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        return handle != INVALID_HANDLE_VALUE;
      });
  // A directory fails here, as Windows refuses to open one as a file.
  if (!opened) throw FileError("open", path_, LastError());
  handle_ = handle;
  if (::GetFileType(handle) == FILE_TYPE_DISK) {
    LARGE_INTEGER size;
    if (Injected("GetFileSizeEx", ERROR_IO_DEVICE) ||
        !::GetFileSizeEx(handle, &size)) {
      int error = LastError();
      CloseRetainingLastError(std::exchange(handle_, nullptr));
      throw FileError("open", path_, error);
    }
    size_ = static_cast<std::uint64_t>(size.QuadPart);
  }
}

TextFileReader::~TextFileReader() {
  if (handle_ != nullptr) ::CloseHandle(handle_);
}

void TextFileReader::Close() {
  HANDLE handle = std::exchange(handle_, nullptr);
  if (handle != nullptr && !CheckedClose(handle)) {
    throw FileError("close", path_, LastError());
  }
}

std::size_t TextFileReader::Fill(char* buffer, std::size_t size) {
  DWORD n = 0;
  DWORD most = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (Injected("ReadFile", ERROR_READ_FAULT) ||
      !::ReadFile(handle_, buffer, most, &n, nullptr)) {
    // The writer of a pipe closing it is the pipe's end of input.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
    throw FileError("read", path_, LastError());
  }
  return n;
}

ReplacementFile::ReplacementFile(std::string path) : path_(std::move(path)) {
  target_ = SystemPath("create", path_);
  // Renaming over a symbolic link would replace the link by a plain file, so
  // the file it leads to is what gets replaced; the link itself stays. One
  // that leads nowhere is replaced itself, as on POSIX.
  if (std::wstring linked = SymbolicLinkTarget(target_); !linked.empty()) {
    target_ = std::move(linked);
  }
  // Found now rather than when the finished map cannot be renamed over it.
  if (IsDirectory(target_)) throw FileError("create", path_, kIsDirectory);
  // CREATE_NEW fails rather than open a file that is already there, so no
  // other file can be clobbered or hijacked through the temporary; a name
  // taken by chance is simply drawn again.
  for (int attempt = 0;; ++attempt) {
    // Made long only by its suffix, it needs the long form as well.
    std::wstring temp_path = LongPathForm(TemporaryName(target_));
    // Held before the file exists, so that no instant is left uncovered.
    if (!RemoveOnInterrupt(temp_path)) {
      throw FileError("create", path_, ERROR_FILENAME_EXCED_RANGE);
    }
    // Shared for deletion, so that the interruption handler can remove it.
    HANDLE handle = INVALID_HANDLE_VALUE;
    const bool created =
        !Injected("CreateFileW", ERROR_ACCESS_DENIED) &&
        RetriedWhileHeld(temp_path, [&] {
          handle = ::CreateFileW(temp_path.c_str(), GENERIC_WRITE | DELETE,
                                 FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
          return handle != INVALID_HANDLE_VALUE;
        });
    if (created) {
      handle_ = handle;
      temp_path_ = std::move(temp_path);
      // Where the file system refuses, the interruption handler still
      // removes it on Ctrl+C, Ctrl+Break or a closed console.
      delete_on_close_ = !named_temporaries && SetDeleteOnClose(handle_, true);
      return;
    }
    DWORD error = ::GetLastError();
    ForgetOnInterrupt(temp_path);
    if (error != ERROR_FILE_EXISTS || attempt == 100) {
      throw FileError("create", path_, static_cast<int>(error));
    }
  }
}

ReplacementFile::~ReplacementFile() { Discard(); }

void ReplacementFile::Discard() {
  DWORD saved = ::GetLastError();
  if (handle_ != nullptr) ::CloseHandle(std::exchange(handle_, nullptr));
  if (!temp_path_.empty()) {
    ::DeleteFileW(temp_path_.c_str());
    ForgetOnInterrupt(temp_path_);
    temp_path_.clear();
  }
  ::SetLastError(saved);
}

void ReplacementFile::WriteLine(std::string_view text) {
  WriteWhole(handle_, path_, text);
  WriteWhole(handle_, path_, "\r\n");
}

void ReplacementFile::Write(std::string_view bytes) {
  WriteWhole(handle_, path_, bytes);
}

void ReplacementFile::Commit() {
  try {
    // Without the flush a crash soon after the rename could leave an empty
    // map where the old one stood.
    if (Injected("FlushFileBuffers", ERROR_IO_DEVICE) ||
        !::FlushFileBuffers(handle_)) {
      throw FileError("write", path_, LastError());
    }
    // The file has to outlive its handle from here on; should the process
    // be killed before the rename, it is left under its temporary name.
    if (delete_on_close_ &&
        (Injected("SetFileInformationByHandle", ERROR_ACCESS_DENIED) ||
         !SetDeleteOnClose(handle_, false))) {
      throw FileError("replace", path_, LastError());
    }
    if (!CheckedClose(std::exchange(handle_, nullptr))) {
      throw FileError("write", path_, LastError());
    }
    // Fails, leaving the old map alone, while another program holds it (or
    // the temporary) open without sharing it for deletion; tried again for a
    // while, as such a hold is mostly brief. Write-through: it returns once
    // the rename is on disk, so that the replacement survives a power loss.
    if (Injected("MoveFileExW", ERROR_SHARING_VIOLATION) ||
        !RetriedWhileHeld(target_, [&] {
          return ::MoveFileExW(
                     temp_path_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        })) {
      throw FileError("replace", path_, LastError());
    }
    ForgetOnInterrupt(temp_path_);
    temp_path_.clear();
  } catch (...) {
    Discard();
    throw;
  }
}

}  // namespace quorvane
