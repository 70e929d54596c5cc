#ifndef QUORVANE_RUNTIME_EXIT_STATUS_H_
#define QUORVANE_RUNTIME_EXIT_STATUS_H_

namespace quorvane {

/// Exit statuses of both programs.
enum ExitStatus : int {
  kExitSuccess = 0,  ///< The map was written (or help or version was shown).
  kExitFailure = 1,  ///< The run failed; the window or stdout shows "Error".
  kExitUsage = 2,    ///< The command line cannot be used; no file was touched.
  /// The map (and the report) were written, but --check-stack found that
  /// the stack may not fit, or could not tell.
  kExitStackUnsafe = 3,
};

}  // namespace quorvane

#endif  // QUORVANE_RUNTIME_EXIT_STATUS_H_
