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

  /// ".DSEG" (SRAM) or ".ESEG" (EEPROM).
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

/// The memory report of one listing.
struct MemoryReport {
  std::string listing;
  /// The assembler and its version, as its listing names them.
  std::string assembler;
  std::optional<std::string> device;
  /// .DSEG, then .ESEG.
  MemorySegment segments[2] = {MemorySegment(".DSEG"), MemorySegment(".ESEG")};
};

enum class ReportFormat { kText, kJson, kCsv };

/// The format a report written to `path` takes: JSON for a name ending in
/// ".json", CSV for ".csv", in any letter case, text otherwise.
ReportFormat ReportFormatForPath(std::string_view path);

/// The report in `format`, complete, its lines ending in LF.
std::string FormatMemoryReport(const MemoryReport& report, ReportFormat format);

}  // namespace quorvane

#endif  // QUORVANE_CONVERSION_MEMORY_REPORT_H_
