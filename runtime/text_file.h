#ifndef QUORVANE_RUNTIME_TEXT_FILE_H_
#define QUORVANE_RUNTIME_TEXT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/line_reader.h"
#include "runtime/text_sink.h"

namespace quorvane {

/// Reads a text file line by line through a buffer.
class TextFileReader : public LineReader {
 public:
  /// Opens `path` for reading. Throws FileError if it is missing, unreadable
  /// or a directory. On Windows a file that another program holds without
  /// sharing it is tried again for about 3 seconds before that.
  explicit TextFileReader(std::string path);
  ~TextFileReader() override;

  /// The file's size in bytes when it was opened; 0 if it has none (a pipe).
  std::uint64_t size() const { return size_; }

  /// Closes the file. Throws FileError if the system reports a failure.
  void Close();

 protected:
  std::size_t Fill(char* buffer, std::size_t size) override;

 private:
  std::string path_;
#ifdef _WIN32
  void* handle_ = nullptr;  // a HANDLE; null once closed
#else
  int fd_ = -1;
#endif
  std::uint64_t size_ = 0;
};

/// Writes a file that replaces `path` only when it is complete: the text goes
/// to a new temporary file beside `path`, which Commit() renames over it. Until
/// then, and whenever something fails, a file already at `path` stays as it was
/// and no other file is left behind. Where it can, the system itself removes
/// the temporary if the program ends before Commit(), however it ends: on
/// Linux it has no name until then (O_TMPFILE), on Windows it is marked for
/// deletion until then. Otherwise it is removed if the program is interrupted
/// (see RemoveOnInterrupt). A symbolic link at `path` stays too: the file it
/// points to is replaced, and the temporary made beside that file; a link that
/// points nowhere is itself replaced. On Windows the creation of the
/// temporary and the rename are tried again for about 3 seconds while another
/// program holds the file open without sharing it, as virus scanners and sync
/// clients do for a moment; a longer hold makes them fail. Paths longer than
/// MAX_PATH work there too.
class ReplacementFile : public TextSink {
 public:
  /// Creates the temporary file. Throws FileError if `path` names a directory,
  /// its folder cannot be opened, or the temporary cannot be created.
  explicit ReplacementFile(std::string path);
  /// Removes the temporary file unless Commit() has succeeded.
  ~ReplacementFile() override;

  /// Writes `text` and CR LF. Throws FileError on failure.
  void WriteLine(std::string_view text) override;

  /// Writes `bytes` as they are, with no line end added: a text made whole
  /// elsewhere. Throws FileError on failure.
  void Write(std::string_view bytes);

  /// Flushes the data to disk, renames the temporary to `path` and makes the
  /// rename durable (syncing the folder on POSIX, renaming with write-through
  /// on Windows), so that the replacement survives a power loss. Throws
  /// FileError on failure; the temporary is then removed. If only the folder
  /// sync fails, the new file is already in place ("cannot sync the folder
  /// after replacing ...").
  void Commit();

 private:
  void Discard();

  std::string path_;
#ifdef _WIN32
  std::wstring target_;           // path_ in UTF-16, or where a link there
                                  // points, as the system takes it
  std::wstring temp_path_;        // empty once renamed or removed
  void* handle_ = nullptr;        // the temporary's HANDLE; null once closed
  bool delete_on_close_ = false;  // the system deletes it when handle_ closes
#else
  std::string target_;     // path_, or the file a symbolic link there points to
  std::string temp_path_;  // the temporary's name while it has one
  int fd_ = -1;
  int folder_fd_ = -1;  // target_'s folder, synced after the rename
#endif
};

}  // namespace quorvane

#endif  // QUORVANE_RUNTIME_TEXT_FILE_H_
