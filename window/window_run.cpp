/*
 * Carries out WindowRun's rules: Shown and Start guard the one run, MayClose holds closes until
 * the run ends, and ExitStatus and FailureReason read its outcome.
 */
#include "window/window_run.h"

#include "runtime/exit_status.h"

namespace quorvane {

bool WindowRun::Shown() {
  // Only the first show queues a start. Later shows, including those at the run's own pumps,
  // return false.
  if (shown_) return false;
  shown_ = true;
  return true;
}

bool WindowRun::Start(RunWindow* window) {
  if (state_ != State::kWaiting) return false;
  // This is set before the run, so a Start reached from the run's event pumps finds kRunning and
  // returns false.
  state_ = State::kRunning;
  bool succeeded = ConversionRun(arguments_, &fields_, window, &error_, &note_,
                                 &memory_text_, &stack_problem_);
  state_ = succeeded ? State::kSucceeded : State::kFailed;
  // After success the run has unloaded the window already.
  return close_requested_ && !succeeded;
}

bool WindowRun::MayClose() {
  // The run itself sets unloading_ while state_ is still kRunning, so its own unload closes the
  // window.
  if (unloading_ || ended()) return true;
  // This is remembered so that Start returns true once a failed run ends.
  close_requested_ = true;
  return false;
}

int WindowRun::ExitStatus() const {
  if (state_ == State::kSucceeded) {
    return stack_problem_.empty() ? kExitSuccess : kExitStackUnsafe;
  }
  // A usage error counts only after a failed run. A window closed while waiting or running exits
  // with a failure.
  return state_ == State::kFailed && !arguments_.usage_error.empty()
             ? kExitUsage
             : kExitFailure;
}

std::string_view WindowRun::FailureReason() const {
  switch (state_) {
    case State::kSucceeded:
      return {};
    case State::kFailed:
      return error_;
    default:
      return "closed before the map was written";
  }
}

}  // namespace quorvane
