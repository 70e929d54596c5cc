#ifndef QUORVANE_RUNTIME_COMMAND_LINE_H_
#define QUORVANE_RUNTIME_COMMAND_LINE_H_

#include <string>

namespace quorvane {

/// The argument text of the command line: the arguments after the program
/// name joined with one blank, or empty when there are none. On POSIX the
/// shell has already split the line into `argv`. On Windows `argv` is not
/// used: the program's own UTF-16 command line is split the way Windows
/// programs split it (see CommandLineArguments), so a quoted path arrives
/// without its quotes and with every character it holds.
std::string CommandLineText(int argc, char** argv);

/// Windows only: the argument text of `command_line`, a whole command line as
/// GetCommandLineW returns it: split as CommandLineToArgvW splits it, the
/// program name dropped, the rest joined with one blank, in UTF-8.
std::string CommandLineArguments(const wchar_t* command_line);

}  // namespace quorvane

#endif  // QUORVANE_RUNTIME_COMMAND_LINE_H_
