#ifndef QUORVANE_CONVERSION_MEMORY_REPORT_H_
#define QUORVANE_CONVERSION_MEMORY_REPORT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/large_pages.h"

namespace quorvane {

/// A label the program defines in the data or EEPROM segment.
struct MemoryLabel {
  std::string name;
  /// As the assembler assigned it.
  std::uint32_t address = 0;
  /// The bytes allocated from `address` up to the next label or the end of
  /// the allocation; unknown where the listing does not tell.
  std::optional<std::uint32_t> size;
  /// The listing's line (1-based) that defines it.
  std::uint64_t line = 0;
};

/// What the program takes of one memory.
struct MemorySegment {
  MemorySegment() = default;
  explicit MemorySegment(std::string segment_name)
      : name(std::move(segment_name)) {}

  /// ".CSEG" (flash), ".DSEG" (SRAM) or ".ESEG" (EEPROM).
  std::string name;
  /// The memory's first address and its size in bytes, where the part is
  /// known.
  std::optional<std::uint32_t> start;
  std::optional<std::uint32_t> capacity;
  /// The bytes the assembler allocated in the segment.
  std::optional<std::uint32_t> used;
  /// SRAM only: the bytes between the highest allocated byte and the end of
  /// SRAM, the room the stack has.
  std::optional<std::uint32_t> free;
  /// A report may hold hundreds of thousands.
  std::vector<MemoryLabel, LargePageAllocator<MemoryLabel>> labels;
};

/// Why the stack's depth could not be bounded, and where it shows.
struct StackReason {
  /// The listing's line (1-based) of the instruction; 0 where no one line
  /// shows it (a part that is not known).
  std::uint64_t line = 0;
  /// The instruction's word address.
  std::uint32_t address = 0;
  std::string text;
};

/// A subroutine on the deepest chain of calls.
struct StackStep {
  /// The label at its start; empty where it has none.
  std::string label;
  std::uint32_t address = 0;
  /// The line of its first instruction.
  std::uint64_t line = 0;
};

/// Where the program starts running: reset, or an interrupt's vector.
struct StackEntry {
  std::uint32_t vector = 0;
  /// The vector's name in the parts data ("RESET", "INT0").
  std::string name;
  /// The vector slot's word address.
  std::uint32_t address = 0;
  /// The label where its code starts: the target of the slot's jump, or
  /// the slot's own label; empty where there is none.
  std::string handler;
  /// The deepest its code takes the stack, in bytes, a handler's with the
  /// return address the interrupt pushes; unknown where a reason stands in
  /// the way.
  std::optional<std::uint32_t> depth;
  /// The subroutines of the deepest chain, in call order.
  std::vector<StackStep> path;
  std::vector<StackReason> reasons;
};

/// How deep the stack can go, as the program's code words tell.
struct StackReport {
  /// The main program's depth plus the largest handler's; unknown where
  /// any reason stands.
  std::optional<std::uint32_t> bound;
  /// SRAM's free bytes above the variables, where the stack grows.
  std::optional<std::uint32_t> free;
  /// free - bound: negative where the stack does not fit.
  std::optional<std::int64_t> margin;
  /// The bytes a call pushes: 2, or 3 on parts with more than 128 KiB of
  /// flash; unknown where the part is.
  std::optional<std::uint32_t> return_address;
  std::vector<StackEntry> entries;
  /// Every reason, those of the entries included, in the listing's order.
  std::vector<StackReason> reasons;
};

/// The memory report of one listing.
struct MemoryReport {
  std::string listing;
  /// The assembler and its version, as its listing names them.
  std::string assembler;
  std::optional<std::string> device;
  /// .DSEG, then .ESEG.
  MemorySegment segments[2] = {MemorySegment(".DSEG"), MemorySegment(".ESEG")};
  /// Program memory (".CSEG"): it lists no labels and has no `free`.
  MemorySegment code = MemorySegment(".CSEG");
  StackReport stack;
};

enum class ReportFormat { kText, kJson, kCsv, kHtml };

/// The format a report written to `path` takes: JSON for a name ending in
/// ".json", CSV for ".csv", an HTML page for ".html" or ".htm", in any
/// letter case, text otherwise.
ReportFormat ReportFormatForPath(std::string_view path);

/// The report in `format`, complete, its lines ending in LF.
std::string FormatMemoryReport(const MemoryReport& report, ReportFormat format);

}  // namespace quorvane

#endif  // QUORVANE_CONVERSION_MEMORY_REPORT_H_
