#ifndef QUORVANE_RUNTIME_INTERRUPT_CLEANUP_H_
#define QUORVANE_RUNTIME_INTERRUPT_CLEANUP_H_

#include <string_view>

namespace quorvane {

/// Removes the file at `path` if the program is interrupted (SIGINT, SIGTERM,
/// SIGHUP, and SIGPIPE or SIGXFSZ from a failed write; on Windows Ctrl+C,
/// Ctrl+Break, closing its console) before ForgetOnInterrupt(path), and then
/// lets the signal end the program as it would have. Call it before creating
/// the file, so that no instant is left uncovered. Holds up to
/// kInterruptPaths paths at a time, each until it is forgotten; returns
/// false, not holding `path`, if `path` is longer than the system accepts or
/// that many are held already. A signal that is ignored or handled elsewhere
/// when the first path is given keeps doing that, as does a Ctrl+C that
/// Windows was told to ignore.
#ifdef _WIN32
bool RemoveOnInterrupt(std::wstring_view path);  // UTF-16, as Windows takes it
#else
bool RemoveOnInterrupt(std::string_view path);
#endif

/// Stops removing `path`, given to RemoveOnInterrupt() before: the file is
/// gone, or in place under its final name. The other paths held stay held.
#ifdef _WIN32
void ForgetOnInterrupt(std::wstring_view path);
#else
void ForgetOnInterrupt(std::string_view path);
#endif

/// How many paths RemoveOnInterrupt() holds at once: a map and its memory
/// report are made side by side and kept unfinished until both are complete.
inline constexpr int kInterruptPaths = 2;

}  // namespace quorvane

#endif  // QUORVANE_RUNTIME_INTERRUPT_CLEANUP_H_
