#include <clocale>

#include "frontend/command_options.h"
#include "frontend/console_front_end.h"
#include "runtime/command_line.h"
#include "runtime/console_stream.h"

int main(int argc, char** argv) {
  // The system's reasons for a failure come in the user's language, as in
  // the window program, where Qt sets the locale.
  std::setlocale(LC_ALL, "");
  return quorvane::ConsoleMain(
      "quorvane-cli",
      quorvane::ParseCommandOptions(quorvane::CommandLineWords(argc, argv),
                                    quorvane::kSlashQuestionIsHelp),
      quorvane::StandardOutput(), quorvane::StandardError());
}
