#include <windows.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <streambuf>
#include <string>

#include "runtime/console_stream.h"
#include "runtime/utf8_tail.h"
#include "runtime/wide_text_win32.h"

namespace quorvane {

namespace {

// A stream buffer over a standard handle. The narrow console functions would
// read the bytes in the console's code page, so a console gets UTF-16.
class StandardHandleBuffer : public std::streambuf {
 public:
  explicit StandardHandleBuffer(DWORD which) : which_(which) {
    setp(buffer_, buffer_ + sizeof buffer_);
  }
  ~StandardHandleBuffer() override { Flush(/*whole=*/true); }

 protected:
  int_type overflow(int_type c) override {
    if (Flush(/*whole=*/false) != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override { return Flush(/*whole=*/false); }

 private:
  // Writes what is buffered, but for the start of a character cut off at the
  // end unless `whole`; returns 0, or -1 on failure.
  int Flush(bool whole) {
    std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    HANDLE handle = ::GetStdHandle(which_);
    DWORD mode = 0;
    bool ok;
    std::size_t kept = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
        ::GetConsoleMode(handle, &mode)) {
      // A character cut by the end of the buffer waits for its other bytes.
      if (!whole) kept = Utf8IncompleteTail(std::string_view(pbase(), size));
      ok = WriteConsole(handle, pbase(), size - kept);
    } else {
      ok = WriteBytes(handle, pbase(), size);
    }
    std::memmove(buffer_, pbase() + size - kept, kept);
    setp(buffer_, buffer_ + sizeof buffer_);
    pbump(static_cast<int>(kept));
    return ok ? 0 : -1;
  }

  static bool WriteBytes(HANDLE handle, const char* data, std::size_t size) {
    while (size > 0) {
      DWORD written = 0;
      if (!::WriteFile(handle, data, static_cast<DWORD>(size), &written,
                       nullptr)) {
        return false;
      }
      data += written;
      size -= written;
    }
    return true;
  }

  static bool WriteConsole(HANDLE handle, const char* data, std::size_t size) {
    if (size == 0) return true;
    // Invalid bytes show as U+FFFD rather than stopping the output.
    const std::wstring wide = DisplayText(std::string_view(data, size));
    if (wide.empty()) return false;
    const wchar_t* next = wide.data();
    std::size_t left = wide.size();
    while (left > 0) {
      DWORD written = 0;
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 8192));
      if (!::WriteConsoleW(handle, next, chunk, &written, nullptr) ||
          written == 0) {
        return false;
      }
      next += written;
      left -= written;
    }
    return true;
  }

  DWORD which_;
  char buffer_[4096];
};

}  // namespace

std::ostream& StandardOutput() {
  static StandardHandleBuffer buffer(STD_OUTPUT_HANDLE);
  static std::ostream stream(&buffer);
  return stream;
}

std::ostream& StandardError() {
  static StandardHandleBuffer buffer(STD_ERROR_HANDLE);
  static std::ostream stream(&buffer);
  stream.setf(std::ios::unitbuf);
  return stream;
}

}  // namespace quorvane
