#ifndef QUORVANE_FRONTEND_COMMAND_OPTIONS_H_
#define QUORVANE_FRONTEND_COMMAND_OPTIONS_H_

#include <string>
#include <vector>

#include "conversion/conversion_run.h"

namespace quorvane {

/// What a program's command line asks of it.
struct CommandOptions {
  enum class Action { kRun, kHelp, kVersion };

  Action action = Action::kRun;
  /// For kRun: the run's arguments, holding the usage error, if any, that
  /// makes the run fail at once.
  RunArguments run;
};

/// Reads the words of a command line (the program name left out), the one
/// place both programs do so. Options are recognised anywhere among the
/// words, as getopt permutes them: `--listing FILE`, `-o FILE` and
/// `--output FILE` (also `--listing=FILE`, `--output=FILE`), `--labels-only`,
/// `--memory` and `--memory=FILE` (its file given only after "=": in
/// `--memory FILE`, FILE is a path word), `-h` and `--help`
/// (and "/?" where `slash_question_is_help`), `--version`; `--` ends them. All
/// other words are the path, joined with one blank. The first help or version
/// word asks for that, unless a usage error comes before it. Usage errors: an
/// option without its value (or with an empty one, `--memory=` too), a word
/// beginning with `--` that is no option, and a path given together with
/// `--listing`. A later `--listing`, `-o` or `--memory` replaces an earlier
/// one.
CommandOptions ParseCommandOptions(const std::vector<std::string>& words,
                                   bool slash_question_is_help);

}  // namespace quorvane

#endif  // QUORVANE_FRONTEND_COMMAND_OPTIONS_H_
