#ifndef QUORVANE_AVR_AVR_PARTS_H_
#define QUORVANE_AVR_AVR_PARTS_H_

#include <cstdint>
#include <string_view>

namespace quorvane {

/// An AVR part's memories and interrupt vectors, as its device header gives
/// them.
struct AvrPart {
  std::string_view name;      // as avr-libc spells it, e.g. "ATtiny2313A"
  std::uint32_t sram_start;   // the first SRAM address (RAMSTART)
  std::uint32_t sram_size;    // RAMEND - RAMSTART + 1; 0 without SRAM
  std::uint32_t eeprom_size;  // E2END + 1; 0 without EEPROM
  /// FLASHEND + 1, in bytes: where program memory ends. On the few radio
  /// parts whose flash starts at 0x8000, ROM below it (ATA5782), that is
  /// more than the flash.
  std::uint32_t flash_size;
  /// The interrupt vector table from word address 0: `vector_count` slots
  /// (reset included, so at least 1) of `vector_words` words each (1 with
  /// rjmp slots, 2 with jmp slots).
  std::uint32_t vector_count;
  std::uint32_t vector_words;
  /// The vectors' names, `vector_count` of them, as avr-libc names them
  /// without "_vect" ("INT0", "TIMER1_COMPA"); "RESET" for vector 0, and
  /// empty for a number the header names no vector for. Of a vector's
  /// several names, the one the header keeps current.
  const std::string_view* vector_names;
};

/// The part named `name`, in any letter case; nullptr when the table does
/// not hold it.
const AvrPart* FindAvrPart(std::string_view name);

/// The version of the source the table was generated from, e.g.
/// "avr-libc 2.1.0".
std::string_view AvrPartsSource();

}  // namespace quorvane

#endif  // QUORVANE_AVR_AVR_PARTS_H_
