#ifndef QUORVANE_RUNTIME_COMMAND_LINE_H_
#define QUORVANE_RUNTIME_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace quorvane {

/// Whether the word "/?" asks for help, as it does of Windows programs; on
/// POSIX it is a path like any other.
#ifdef _WIN32
inline constexpr bool kSlashQuestionIsHelp = true;
#else
inline constexpr bool kSlashQuestionIsHelp = false;
#endif

/// The words of the command line after the program name, in UTF-8 on
/// Windows. On POSIX the shell has already split the line into `argv`. On
/// Windows `argv` is not used: the program's own UTF-16 command line is split
/// the way Windows programs split it (see SplitCommandLine), so a quoted path
/// arrives as one word, without its quotes and with every character it holds.
std::vector<std::string> CommandLineWords(int argc, char** argv);

/// Windows only: the words of `command_line`, a whole command line as
/// GetCommandLineW returns it, split as CommandLineToArgvW splits it, without
/// the program name, in UTF-8.
std::vector<std::string> SplitCommandLine(const wchar_t* command_line);

}  // namespace quorvane

#endif  // QUORVANE_RUNTIME_COMMAND_LINE_H_
