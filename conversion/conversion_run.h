#ifndef QUORVANE_CONVERSION_CONVERSION_RUN_H_
#define QUORVANE_CONVERSION_CONVERSION_RUN_H_

#include <string>
#include <string_view>
#include <utility>

namespace quorvane {

struct MemoryReport;
struct StackReport;

/// Fixed texts the run shows.
inline constexpr std::string_view kPassLine = "PASS 1 >>>>>>>>>>>>>";
inline constexpr std::string_view kLoadingPrefix = " Loading ";
inline constexpr std::string_view kOutputPrefix = " Output: ";
inline constexpr std::string_view kErrorLine = "Error";

/// The run's fields, owned by its window for the window's whole life and
/// overwritten by every run.
struct RunFields {
  std::string BaseName;
  std::string ListPath;
  std::string MapPath;
  std::string DsegLines;
  std::string EsegLines;
};

/// What the command line asks a run to convert.
struct RunArguments {
  RunArguments() = default;
  /// A plain argument text, with no path named outright.
  explicit RunArguments(std::string argument_text)
      : argument(std::move(argument_text)) {}

  /// The argument text the paths are derived from: the words that are no
  /// options, joined with one blank; empty for the default base path.
  std::string argument;
  /// The listing to read instead of the derived ListPath; empty when none is
  /// named. Without an argument text the paths are derived from it instead.
  std::string listing;
  /// The map to write instead of the derived MapPath; empty when none is named.
  std::string map;
  /// Whether the map holds the label lines alone: judged on each line's
  /// source text only, over the program's own lines, where the listing's
  /// assembler is known.
  bool labels_only = false;
  /// Whether the memory report is made besides the map (--memory).
  bool memory = false;
  /// The file the report is written to, its format told by its name; empty
  /// with `memory` for the text report handed back to the caller to print.
  std::string memory_path;
  /// Whether the run tells, in `*stack_problem`, where the stack may not
  /// fit in SRAM's free bytes, or its depth is not bounded (--check-stack).
  /// The memory report is made for it, and written only with `memory`.
  bool check_stack = false;
  /// What is wrong with the command line, empty when nothing is: the run then
  /// fails at once with this as its reason, before any path is derived.
  std::string usage_error;
};

/// What the run needs of the window that shows it. Any method may throw; the
/// run treats that like any other failure.
class RunWindow {
 public:
  virtual ~RunWindow() = default;

  /// Erases the lines shown so far.
  virtual void ClearText() = 0;
  /// Shows `line` below the lines shown so far.
  virtual void PrintLine(std::string_view line) = 0;
  /// Lets the window process its pending events.
  virtual void PumpEvents() = 0;
  /// Closes the window after a successful run.
  virtual void Unload() = 0;
};

/// Converts the listing named by `arguments` into its map: derives the paths,
/// shows the progress lines, scans the listing, writes the map and unloads
/// the window. Returns true on success. On any failure, also one of the
/// window's own, the run stops, shows "Error" as its last line, leaves the
/// window open, sets `*error` to what failed and why, and returns false. A map
/// that existed before is then unchanged and every file is closed; only if the
/// folder could not be synced after the rename is the new map in place. A map
/// path that leads to the listing itself fails before the map is created, so
/// the listing is never replaced.
///
/// With `memory` the same pass over the listing makes its memory report too,
/// and the map is the one the run would make without it. A listing whose
/// assembler is not recognised then fails before anything is written. The
/// report goes to `memory_path`, written as the map is and in the format its
/// name tells, once both are complete: the map is replaced first, then the
/// report, so a failure replacing the report leaves the new map in place and
/// the earlier report. A report path that leads to the listing or to the map
/// (also where neither exists yet) fails before anything is written. Without
/// `memory_path` the text report is handed back in `*memory_text`.
///
/// `*note`, where given, is set to a remark for the user that is no failure,
/// or emptied: with `labels_only`, that the listing's assembler was not
/// recognised; with `memory`, MemoryReportNote; both joined by "; ".
/// `*memory_text`, where given, is set to the text memory report after a
/// successful run that asked for one without a file, or emptied.
/// `*stack_problem`, where given, is set after a successful run with
/// `check_stack` to StackProblem's line, or emptied.
bool ConversionRun(const RunArguments& arguments, RunFields* fields,
                   RunWindow* window, std::string* error,
                   std::string* note = nullptr,
                   std::string* memory_text = nullptr,
                   std::string* stack_problem = nullptr);

/// Why the stack may not fit, in one line: its bound is over SRAM's free
/// bytes, the free bytes are not known, or the depth is not bounded (with
/// the first reason); empty where the stack fits.
std::string StackProblem(const StackReport& stack);

/// What a memory report lacks for want of its part, as a remark for the user:
/// that the listing names no part, or that the part it names is not known
/// (no capacity); empty when the report is whole.
std::string MemoryReportNote(const MemoryReport& report);

}  // namespace quorvane

#endif  // QUORVANE_CONVERSION_CONVERSION_RUN_H_
