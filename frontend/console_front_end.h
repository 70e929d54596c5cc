#ifndef QUORVANE_FRONTEND_CONSOLE_FRONT_END_H_
#define QUORVANE_FRONTEND_CONSOLE_FRONT_END_H_

#include <iosfwd>
#include <string_view>

#include "frontend/command_options.h"
#include "conversion/conversion_run.h"

namespace quorvane {

/// Shows the run on a console: each line the window would show goes to `out`.
/// Printing throws if `out` fails, so a lost progress line is a failed run.
class ConsoleWindow : public RunWindow {
 public:
  explicit ConsoleWindow(std::ostream& out) : out_(out) {}

  void ClearText() override {}
  void PrintLine(std::string_view line) override;
  void PumpEvents() override {}
  void Unload() override {}

 private:
  std::ostream& out_;
};

/// Prints "<program>: <message>" on `err`: the one diagnostic of a failed run.
void ReportFailure(std::string_view program, std::string_view message,
                   std::ostream& err);

/// Prints "<program>: note: <note>" on `err`: a remark on a run that is no
/// failure.
void ReportNote(std::string_view program, std::string_view note,
                std::ostream& err);

/// Prints "<program>: <problem>" and the usage line on `err`: the report of
/// a command line that cannot be used.
void ReportUsageError(std::string_view program, std::string_view problem,
                      std::ostream& err);

/// Reports on `err` why a run ended with `exit_status`, not 0: a usage error
/// as ReportUsageError does, any other failure as ReportFailure does. For the
/// window programs, which learn the status only from their window's run.
void ReportUnsuccessfulRun(std::string_view program, int exit_status,
                           std::string_view reason, std::ostream& err);

/// Prints the text memory report a successful run handed back, if any, on
/// `out`. Returns the exit status of the run: 0, or 1 if `out` fails, which is
/// then reported on `err` as ReportFailure does.
int PrintMemoryText(std::string_view program, std::string_view memory_text,
                    std::ostream& out, std::ostream& err);

/// Reports on `err`, as ReportFailure does, why --check-stack found that the
/// stack may not fit, if it did. Returns the exit status: 0, or 3 when it
/// reported.
int ReportStackProblem(std::string_view program, std::string_view stack_problem,
                       std::ostream& err);

/// What the console program does with its command line: help or the version
/// is printed on `out`; a usage error is reported on `err` without a run;
/// anything else runs the conversion with its lines on `out` and a diagnostic
/// on `err` on failure, and after a successful run the text memory report
/// asked for on `out`. Returns the exit status.
int ConsoleMain(std::string_view program, const CommandOptions& options,
                std::ostream& out, std::ostream& err);

}  // namespace quorvane

#endif  // QUORVANE_FRONTEND_CONSOLE_FRONT_END_H_
