#ifndef QUORVANE_RUNTIME_FILE_FAULT_H_
#define QUORVANE_RUNTIME_FILE_FAULT_H_

#include <string_view>

namespace quorvane {

/// Test hook: makes the `n`th file operation from now on fail as the system
/// would, with a plausible error; 0 turns the hook off (the default). Counted
/// are open, read, close, opening the map's folder (POSIX), creating the
/// temporary map, write, sync, naming the temporary (Linux) or clearing its
/// deletion mark (Windows), rename and syncing the folder (POSIX); not the
/// checks that only choose how to go about it nor the clean-up after a
/// failure, whose failure loses nothing. Not thread-safe.
void InjectFileFault(int n);

/// Test hook: raises `signal` just before the `n`th file operation from now
/// on (counted as above), as if it arrived at that instant; the operation
/// then goes ahead if the program is still there. On Windows `signal` is a
/// console event (CTRL_C_EVENT), generated for the process's console, which
/// it needs to have.
void InjectInterruption(int n, int signal);

/// The system call the injected fault hit ("open", "read", "open folder",
/// ...), or an empty text while it has not been hit.
std::string_view InjectedFileFault();

/// Test hook: true makes replacement files use a named temporary, as where
/// the system offers none that it removes itself (see ReplacementFile);
/// false is the default.
void UseNamedTemporaries(bool named);

}  // namespace quorvane

#endif  // QUORVANE_RUNTIME_FILE_FAULT_H_
