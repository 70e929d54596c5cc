#ifndef QUORVANE_RUNTIME_CONSOLE_STREAM_H_
#define QUORVANE_RUNTIME_CONSOLE_STREAM_H_

#include <iosfwd>

namespace quorvane {

/// The program's standard output and standard error, taking UTF-8 text. On
/// POSIX these are std::cout and std::cerr. On Windows a console is written
/// in UTF-16, so every character shows as it is; a file or pipe gets the
/// UTF-8 bytes unchanged. A write that fails sets the stream's badbit.
std::ostream& StandardOutput();
std::ostream& StandardError();

}  // namespace quorvane

#endif  // QUORVANE_RUNTIME_CONSOLE_STREAM_H_
