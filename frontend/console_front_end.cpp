/*
 * Carries out the console program's command line: help or the version goes to `out`, a usage error
 * is reported without a run, and otherwise ConversionRun is called with a ConsoleWindow that
 * prints each progress line. Diagnostics go to `err` with the program name in front, through
 * ReportFailure, ReportNote or ReportUsageError. After a successful run the text memory report is
 * printed, and only then can a stack problem set its own exit status. A failed write to `out`
 * becomes a thrown error during the run or a failure status afterwards.
 */
#include "frontend/console_front_end.h"

#include <ostream>
#include <stdexcept>
#include <string>

#include "runtime/exit_status.h"

#ifndef QUORVANE_VERSION
// A build can pass its version and the closing help line as macros; without them the version
// prints as "unknown".
#define QUORVANE_VERSION "unknown"
#endif
#ifndef QUORVANE_MORE_HELP
#define QUORVANE_MORE_HELP "README.md tells more."
#endif

namespace quorvane {

namespace {

// Shared by the help text and by usage errors, so both show the same option summary.
void PrintUsageLine(std::string_view program, std::ostream& out) {
  out << "Usage: " << program
      << " [--labels-only] [--memory[=FILE]] [--check-stack] [--listing FILE]"
         " [-o FILE] [--] [PATH]\n";
}

void PrintUsage(std::string_view program, std::ostream& out) {
  PrintUsageLine(program, out);
  out << "Writes the label lines of the data (.DSEG) and EEPROM (.ESEG)\n"
      << "segments of an AVR assembler listing to a map file.\n"
      << "\n"
      << "PATH is cut before the first '.' of its file name; the listing\n"
      << "read is PATH.lst and the map written is PATH.map, replacing any\n"
      << "earlier map only once the new one is complete. Without PATH the\n"
      << "base path is c:\\temp\\Main.\n"
      << "\n"
      << "  --listing FILE     read FILE as the listing, whatever its name;\n"
      << "                     without -o the map is named after FILE\n"
      << "  -o, --output FILE  write the map to FILE\n"
      << "  --labels-only      the label lines alone: judge only each line's\n"
      << "                     source text, over the program's own lines,\n"
      << "                     leaving out the columns, messages and\n"
      << "                     summaries the assembler adds (AVRASM2, avra,\n"
      << "                     gavrasm and XASMAVR listings are known)\n"
      << "  --memory[=FILE]    also make the memory report: SRAM and EEPROM\n"
      << "                     labels with address and size, the use of\n"
      << "                     program memory, SRAM and EEPROM against the\n"
      << "                     part's capacity, the SRAM left for the stack\n"
      << "                     and the deepest the stack can go, read from\n"
      << "                     the code; printed after the progress lines,\n"
      << "                     or written to FILE as JSON (.json), CSV\n"
      << "                     (.csv, the labels), an HTML page with the\n"
      << "                     memory drawn (.html, .htm) or text (any\n"
      << "                     other name)\n"
      << "  --check-stack      end with status 3 and say why when the stack\n"
      << "                     may not fit in the free SRAM, or its depth\n"
      << "                     cannot be bounded; the map and the report\n"
      << "                     are written all the same\n"
      << "  --                 the words after it are PATH, even if they\n"
      << "                     begin with -\n"
      << "  -h, --help         show this help (on Windows also /?)\n"
      << "  --version          show the version\n"
      << "Options may stand anywhere among the words of PATH. A map that\n"
      << "is the listing itself is refused, as is a report that is the\n"
      << "listing or the map.\n"
      << "\n"
      << "Exit status: 0 when the map was written, 1 on any failure, 2 for\n"
      << "a command line that cannot be used, 3 when --check-stack finds\n"
      << "the stack may not fit (the map is written).\n"
      << "\n"
      << QUORVANE_MORE_HELP << '\n';
}

}  // namespace

// Flushing before the check makes a failed write show on the line that was lost, so the throw
// comes from that line and not a later one.
void ConsoleWindow::PrintLine(std::string_view line) {
  out_ << line << '\n';
  out_.flush();
  if (!out_) throw std::runtime_error("cannot write to standard output");
}

void ReportFailure(std::string_view program, std::string_view message,
                   std::ostream& err) {
  err << program << ": " << message << '\n';
  err.flush();
}

void ReportNote(std::string_view program, std::string_view note,
                std::ostream& err) {
  err << program << ": note: " << note << '\n';
  err.flush();
}

// The problem comes first and the usage line follows, both on `err`, never on `out`.
void ReportUsageError(std::string_view program, std::string_view problem,
                      std::ostream& err) {
  err << program << ": " << problem << '\n';
  PrintUsageLine(program, err);
  err.flush();
}

// Only kExitUsage gets the usage line; any other status, a stack problem included, gets the bare
// message.
void ReportUnsuccessfulRun(std::string_view program, int exit_status,
                           std::string_view reason, std::ostream& err) {
  if (exit_status == kExitUsage) {
    ReportUsageError(program, reason, err);
  } else {
    ReportFailure(program, reason, err);
  }
}

int ConsoleMain(std::string_view program, const CommandOptions& options,
                std::ostream& out, std::ostream& err) {
  // Help and version return before usage_error is read; the parser itself returns at once on those
  // words, so an error met earlier stops it before it reaches them.
  switch (options.action) {
    case CommandOptions::Action::kHelp:
      PrintUsage(program, out);
      return kExitSuccess;
    case CommandOptions::Action::kVersion:
      out << program << ' ' << QUORVANE_VERSION << '\n';
      return kExitSuccess;
    case CommandOptions::Action::kRun:
      break;
  }
  // Checked before any window exists, so a command line that cannot be used prints no progress
  // lines.
  if (!options.run.usage_error.empty()) {
    ReportUsageError(program, options.run.usage_error, err);
    return kExitUsage;
  }
  RunFields fields;
  ConsoleWindow window(out);
  std::string error;
  std::string note;
  std::string memory_text;
  std::string stack_problem;
  // The run fills error, note, memory_text and stack_problem through the pointers; an empty string
  // means that one was not produced.
  bool succeeded = ConversionRun(options.run, &fields, &window, &error, &note,
                                 &memory_text, &stack_problem);
  // The note is printed even when the run fails, and ahead of the failure line.
  if (!note.empty()) ReportNote(program, note, err);
  if (!succeeded) {
    ReportFailure(program, error, err);
    return kExitFailure;
  }
  // The memory report comes before the stack check: if printing it fails, the run ends with the
  // failure status and the stack problem goes unreported.
  const int printed = PrintMemoryText(program, memory_text, out, err);
  if (printed != kExitSuccess) return printed;
  return ReportStackProblem(program, stack_problem, err);
}

int ReportStackProblem(std::string_view program,
                       std::string_view stack_problem, std::ostream& err) {
  // With no problem found the status stays 0; otherwise the message goes out as a failure and the
  // status is kExitStackUnsafe.
  if (stack_problem.empty()) return kExitSuccess;
  ReportFailure(program, stack_problem, err);
  return kExitStackUnsafe;
}

int PrintMemoryText(std::string_view program, std::string_view memory_text,
                    std::ostream& out, std::ostream& err) {
  // Nothing asked for means nothing printed and success, with no flush of `out`.
  if (memory_text.empty()) return kExitSuccess;
  out << memory_text;
  out.flush();
  // As with a progress line: a report asked for and lost is a failure.
  if (out) return kExitSuccess;
  ReportFailure(program, "cannot write to standard output", err);
  return kExitFailure;
}

}  // namespace quorvane
