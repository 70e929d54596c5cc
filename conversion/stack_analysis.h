#ifndef QUORVANE_CONVERSION_STACK_ANALYSIS_H_
#define QUORVANE_CONVERSION_STACK_ANALYSIS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "avr/avr_parts.h"
#include "conversion/memory_report.h"

namespace quorvane {

/// A word of program memory as the listing gives it.
struct CodeWord {
  std::uint32_t address;  // in words
  std::uint16_t word;
  std::uint64_t line;  // the listing's line, counting from 1
};

/// A label of the code segment and the word address it stands at.
struct CodeLabel {
  std::uint32_t address;
  std::string name;
};

/// What the analysis reads: the program's code as the listing gives it.
struct ProgramCode {
  /// Sorted by address, one word an address.
  std::vector<CodeWord> words;
  /// The addresses the listing gives a second, different word for, with the
  /// line of that word; sorted by address.
  std::vector<CodeWord> conflicts;
  /// Sorted by address, the first label of each address only.
  std::vector<CodeLabel> labels;
  /// Where the listing's code went on past what was read: the first line
  /// beyond the part's flash, or beyond any part's where none is known.
  std::optional<CodeWord> cut;
};

/// Follows the code from reset and from each interrupt vector that holds a
/// handler of its own, and tells how deep the stack can go, or why that
/// cannot be told. `part` may be nullptr, where it is not known; `free` is
/// SRAM's room above the variables. The work is in proportion to the code's
/// words, however many paths run through them.
StackReport AnalyseStack(const ProgramCode& code, const AvrPart* part,
                         std::optional<std::uint32_t> free);

}  // namespace quorvane

#endif  // QUORVANE_CONVERSION_STACK_ANALYSIS_H_
