#ifndef QUORVANE_WINDOW_WINDOW_RUN_H_
#define QUORVANE_WINDOW_WINDOW_RUN_H_

#include <string>
#include <string_view>
#include <utility>

#include "conversion/conversion_run.h"

namespace quorvane {

/// What the program's window decides the same way whatever its toolkit: the
/// run starts once, after the window is first shown, and never while a run is
/// in progress; a close asked for before the run has ended waits for its end;
/// the outcome gives the exit status and keeps the failure's reason. The
/// toolkit's window calls it from its events and draws what the run prints.
class WindowRun {
 public:
  /// How far the window's one run has got.
  enum class State { kWaiting, kRunning, kSucceeded, kFailed };

  /// A run of the conversion `arguments` ask for, from the program's command
  /// line; one with a usage error fails at once, showing "Error".
  explicit WindowRun(RunArguments arguments)
      : arguments_(std::move(arguments)) {}

  /// To be called whenever the window is shown. True the first time only: the
  /// window then queues the start, so that it is on the screen before the run
  /// holds the thread.
  bool Shown();

  /// Runs the conversion in `window`, unless a run has already started (a
  /// start delivered again, or from one of the run's own event pumps, does
  /// nothing). Returns true when a close was asked for before the run ended:
  /// the window should close now.
  bool Start(RunWindow* window);

  /// To be called when the run unloads the window: the close that follows
  /// goes ahead.
  void Unloading() { unloading_ = true; }

  /// Whether a close asked for now may go ahead. Before the run has ended it
  /// may not: the run cannot stop half-way and its outcome still decides the
  /// exit status, so the close is held and Start() asks for it at the end.
  bool MayClose();

  State state() const { return state_; }
  bool ended() const {
    return state_ == State::kSucceeded || state_ == State::kFailed;
  }
  /// 0 after a successful run (3 where --check-stack found the stack may
  /// not fit), 2 after one failed for a usage error, 1 otherwise (also
  /// when the window went away before the run ended).
  int ExitStatus() const;
  /// What failed and why, after a failed run; empty otherwise.
  const std::string& error() const { return error_; }
  /// The run's remark that is no failure, once it has ended; empty when it
  /// made none.
  const std::string& note() const { return note_; }
  /// What to tell the user when the exit status is not 0: the run's
  /// diagnostic after a failed run, a fixed text when the run never ended;
  /// empty after success.
  std::string_view FailureReason() const;
  /// The text memory report of a successful run that asked for one without
  /// a file, for the program to print; empty otherwise.
  const std::string& memory_text() const { return memory_text_; }
  /// Why --check-stack found that the stack may not fit, after a successful
  /// run; empty otherwise.
  const std::string& stack_problem() const { return stack_problem_; }
  /// The run fields, empty until the run fills them.
  const RunFields& fields() const { return fields_; }

 private:
  RunArguments arguments_;
  RunFields fields_;
  std::string error_;
  std::string note_;
  std::string memory_text_;
  std::string stack_problem_;
  State state_ = State::kWaiting;
  bool shown_ = false;
  bool unloading_ = false;
  bool close_requested_ = false;
};

}  // namespace quorvane

#endif  // QUORVANE_WINDOW_WINDOW_RUN_H_
