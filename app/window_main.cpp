#include <clocale>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QObject>

#include "frontend/command_options.h"
#include "frontend/console_front_end.h"
#include "runtime/command_line.h"
#include "runtime/display.h"
#include "runtime/exit_status.h"
#include "window/frm_main.h"
#include "window/start_messages.h"

namespace {

constexpr char kProgram[] = "quorvane";

// The diagnostic of a failed run, and the usage after a usage error.
void Report(const quorvane::WindowRun& run, std::string_view reason) {
  quorvane::ReportUnsuccessfulRun(kProgram, run.ExitStatus(), reason,
                                  std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  // Qt sets the locale too, but only once it starts: a run on the console
  // gives the system's reasons in the user's language all the same.
  std::setlocale(LC_ALL, "");
  const quorvane::CommandOptions options = quorvane::ParseCommandOptions(
      quorvane::CommandLineWords(argc, argv), quorvane::kSlashQuestionIsHelp);
  if (options.action != quorvane::CommandOptions::Action::kRun ||
      !quorvane::DisplayAvailable()) {
    return quorvane::ConsoleMain(kProgram, options, std::cout, std::cerr);
  }

  // Qt would take options such as -style out of the command line; the words
  // were read above, as for the console program. The one option given is
  // ours: the platforms to try, "offscreen" last, so that a display that
  // does not answer ends in a console run, not in an abort.
  std::string platforms = quorvane::WindowPlatforms();
  char platform_option[] = "-platform";
  std::vector<char*> qt_argv = {argv[0]};
  if (!platforms.empty()) {
    qt_argv.push_back(platform_option);
    qt_argv.push_back(platforms.data());
  }
  qt_argv.push_back(nullptr);
  int qt_argc = static_cast<int>(qt_argv.size()) - 1;

  std::optional<quorvane::StartMessages> start_messages;
  if (!platforms.empty()) start_messages.emplace();
  QApplication application(qt_argc, qt_argv.data());
  if (!platforms.empty() &&
      QGuiApplication::platformName() == QStringLiteral("offscreen")) {
    // Why each platform failed is beside the point; the run goes on.
    start_messages->Drop();
    start_messages.reset();
    std::cerr << kProgram << ": no display answered; running on the console"
              << std::endl;
    return quorvane::ConsoleMain(kProgram, options, std::cout, std::cerr);
  }
  start_messages.reset();

  quorvane::FrmMain window(options.run);
  // Reported as soon as the run ends: a failure while the window still
  // shows "Error".
  QObject::connect(
      &window, &quorvane::FrmMain::RunEnded, [&window](bool succeeded) {
        if (!window.run().note().empty()) {
          quorvane::ReportNote(kProgram, window.run().note(), std::cerr);
        }
        if (!succeeded) Report(window.run(), window.run().error());
      });
  window.show();
  application.exec();

  // Reported here only when the run never ended, say because the session
  // ended the event loop; a failure was reported as it happened.
  if (!window.run().ended()) {
    Report(window.run(), window.run().FailureReason());
  }
  // The memory report asked for without a file goes where the console
  // program's would, once the window has closed itself.
  if (window.run().state() == quorvane::WindowRun::State::kSucceeded) {
    const int printed = quorvane::PrintMemoryText(
        kProgram, window.run().memory_text(), std::cout, std::cerr);
    if (printed != quorvane::kExitSuccess) return printed;
    return quorvane::ReportStackProblem(kProgram, window.run().stack_problem(),
                                        std::cerr);
  }
  return window.run().ExitStatus();
}
