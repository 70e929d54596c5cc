#ifndef QUORVANE_CONVERSION_AVR_PARTS_H_
#define QUORVANE_CONVERSION_AVR_PARTS_H_

#include <cstdint>
#include <string_view>

namespace quorvane {

/// An AVR part's memories, as its device header gives them.
struct AvrPart {
  std::string_view name;      // as avr-libc spells it, e.g. "ATtiny2313A"
  std::uint32_t sram_start;   // the first SRAM address (RAMSTART)
  std::uint32_t sram_size;    // RAMEND - RAMSTART + 1; 0 without SRAM
  std::uint32_t eeprom_size;  // E2END + 1; 0 without EEPROM
};

/// The part named `name`, in any letter case; nullptr when the table does
/// not hold it.
const AvrPart* FindAvrPart(std::string_view name);

/// The version of the source the table was generated from, e.g.
/// "avr-libc 2.1.0".
std::string_view AvrPartsSource();

}  // namespace quorvane

#endif  // QUORVANE_CONVERSION_AVR_PARTS_H_
