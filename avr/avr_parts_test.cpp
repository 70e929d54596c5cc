#include "avr/avr_parts.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quorvane {
namespace {

TEST(AvrParts, GivesTheDatasheetMemories) {
  struct Case {
    const char* name;
    std::uint32_t sram_start;
    std::uint32_t sram_size;
    std::uint32_t eeprom_size;
  };
  const Case cases[] = {
      {"ATtiny2313A", 0x60, 128, 128},
      {"ATmega328P", 0x100, 2048, 1024},
      {"ATmega2560", 0x200, 8192, 4096},
      {"ATmega16", 0x60, 1024, 512},
      // A name that begins its neighbours' names (ATmega323, ATmega328P).
      {"ATmega32", 0x60, 2048, 1024},
      // No EEPROM: the header's E2END is 0.
      {"ATtiny10", 0x40, 32, 0},
      // Its RAMSTART is given by INTERNAL_SRAM_START, its E2END through
      // EEPROM_END.
      {"ATxmega128A1", 0x2000, 8192, 2048},
      // No SRAM, only the registers: the header's RAMEND is 0x1F, below
      // its RAMSTART.
      {"AT90S1200", 0x60, 0, 64},
      // The table's first and last names, as their headers give them:
      // where a binary search is off by one, it misses these.
      {"AT43USB320", 0x60, 512, 0},
      {"M3000", 0x1000, 4096, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AvrPart* part = FindAvrPart(c.name);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->name, c.name);
    EXPECT_EQ(part->sram_start, c.sram_start);
    EXPECT_EQ(part->sram_size, c.sram_size);
    EXPECT_EQ(part->eeprom_size, c.eeprom_size);
  }
}

TEST(AvrParts, FindsNamesInAnyLetterCase) {
  for (const char* name : {"atmega328p", "ATMEGA328P", "aTmEgA328p"}) {
    SCOPED_TRACE(name);
    const AvrPart* part = FindAvrPart(name);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->name, "ATmega328P");
  }
}

TEST(AvrParts, FindsNothingForOtherNames) {
  // Before the first name and after the last; a prefix of many names; one
  // between two neighbours; blanks around a name the table holds.
  for (const char* name : {"", "ATmega999", "ATmega3", "ZZZ", "ATmega328Q",
                           "ATmega328P ", " ATmega328P", "ATmega 328P"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FindAvrPart(name), nullptr);
  }
}

TEST(AvrParts, NamesItsSource) {
  EXPECT_EQ(AvrPartsSource().substr(0, 9), "avr-libc ");
  EXPECT_GT(AvrPartsSource().size(), 9u);
}

}  // namespace
}  // namespace quorvane
