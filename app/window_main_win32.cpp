#include <windows.h>

#include <sstream>
#include <string>

#include "frontend/command_options.h"
#include "frontend/console_front_end.h"
#include "runtime/command_line.h"
#include "runtime/console_stream.h"
#include "runtime/exit_status.h"
#include "runtime/parent_console.h"
#include "runtime/wide_text_win32.h"
#include "window/frm_main_win32.h"

namespace {

constexpr char kProgram[] = "quorvane";

// On the console the program was started from; without one, as when it was
// started from Explorer, in a message box.
int ShowInfo(const quorvane::CommandOptions& options) {
  if (quorvane::UseParentConsole()) {
    return quorvane::ConsoleMain(kProgram, options, quorvane::StandardOutput(),
                                 quorvane::StandardError());
  }
  std::ostringstream out;
  std::ostringstream err;
  int status = quorvane::ConsoleMain(kProgram, options, out, err);
  std::wstring text = quorvane::WideText(out.str()).value_or(L"");
  ::MessageBoxW(nullptr, text.c_str(), L"Quorvane converter",
                MB_OK | MB_ICONINFORMATION);
  return status;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/,
                    PWSTR /*command_line*/, int show_command) {
  const quorvane::CommandOptions options = quorvane::ParseCommandOptions(
      quorvane::CommandLineWords(0, nullptr), quorvane::kSlashQuestionIsHelp);
  if (options.action != quorvane::CommandOptions::Action::kRun) {
    return ShowInfo(options);
  }

  quorvane::FrmMain window(options.run);
  if (!window.Show(instance, show_command)) {
    // Where no window can be made the run still happens, on the console.
    quorvane::UseParentConsole();
    return quorvane::ConsoleMain(kProgram, options, quorvane::StandardOutput(),
                                 quorvane::StandardError());
  }
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }

  // The window's tooltip names the failure; a script that redirected
  // standard error reads it there.
  const quorvane::WindowRun& run = window.run();
  const bool succeeded =
      run.state() == quorvane::WindowRun::State::kSucceeded;
  // A memory report asked for without a file has nowhere else to go: it is
  // printed, with the run's note, on the console the program was started
  // from, as --help is, where its output was not redirected.
  const bool prints_report = succeeded && options.run.memory &&
                             options.run.memory_path.empty() &&
                             quorvane::UseParentConsole();
  if (!run.note().empty()) {
    quorvane::ReportNote(kProgram, run.note(), quorvane::StandardError());
  }
  if (!succeeded) {
    quorvane::ReportUnsuccessfulRun(kProgram, run.ExitStatus(),
                                    run.FailureReason(),
                                    quorvane::StandardError());
  }
  if (prints_report) {
    const int printed = quorvane::PrintMemoryText(kProgram, run.memory_text(),
                                                  quorvane::StandardOutput(),
                                                  quorvane::StandardError());
    if (printed != quorvane::kExitSuccess) return printed;
  }
  if (succeeded && !run.stack_problem().empty()) {
    quorvane::ReportFailure(kProgram, run.stack_problem(),
                            quorvane::StandardError());
  }
  return run.ExitStatus();
}
