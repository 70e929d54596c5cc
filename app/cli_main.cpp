#include "conversion/command_options.h"
#include "conversion/console_front_end.h"
#include "runtime/command_line.h"
#include "runtime/console_stream.h"

int main(int argc, char** argv) {
  return quorvane::ConsoleMain(
      "quorvane-cli",
      quorvane::ParseCommandOptions(quorvane::CommandLineWords(argc, argv),
                                    quorvane::kSlashQuestionIsHelp),
      quorvane::StandardOutput(), quorvane::StandardError());
}
