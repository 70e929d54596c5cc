#include "avr/avr_parts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quorvane {
namespace {

TEST(AvrParts, GivesTheDatasheetMemoriesAndVectors) {
  struct Case {
    const char* name;
    std::uint32_t sram_start;
    std::uint32_t sram_size;
    std::uint32_t eeprom_size;
    std::uint32_t flash_size;
    std::uint32_t vector_count;
    std::uint32_t vector_words;
    std::uint32_t middle;  // a vector between the first and the last
    const char* middle_name;
    const char* last_name;
  };
  const Case cases[] = {
      {"ATtiny2313A", 0x60, 128, 128, 2048, 21, 1, 8, "USART0_UDRE", "PCINT2"},
      {"ATmega328P", 0x100, 2048, 1024, 32768, 26, 2, 18, "USART_RX",
       "SPM_READY"},
      // Flash past 128 KiB, where a return address takes three bytes.
      {"ATmega2560", 0x200, 8192, 4096, 262144, 57, 2, 40, "SPM_READY",
       "USART3_TX"},
      // INT2 is vector 18, after TWI, not beside INT1.
      {"ATmega16", 0x60, 1024, 512, 16384, 21, 2, 18, "INT2", "SPM_RDY"},
      // A name that begins its neighbours' names (ATmega323, ATmega328P).
      {"ATmega32", 0x60, 2048, 1024, 32768, 21, 2, 3, "INT2", "SPM_RDY"},
      // No EEPROM: the header's E2END is 0. The reduced core.
      {"ATtiny10", 0x40, 32, 0, 1024, 11, 1, 5, "TIM0_COMPA", "ADC"},
      // Its RAMSTART is given by INTERNAL_SRAM_START, its E2END through
      // EEPROM_END, FLASHEND through PROGMEM_SIZE with the boot section;
      // vectors 102 and 103 are named for no interrupt.
      {"ATxmega128A1", 0x2000, 8192, 2048, 139264, 125, 2, 102, "",
       "USARTF1_TXC"},
      // No SRAM, only the registers: the header's RAMEND is 0x1F, below
      // its RAMSTART.
      {"AT90S1200", 0x60, 0, 64, 1024, 4, 1, 2, "TIMER0_OVF", "ANA_COMP"},
      // 8 KiB of flash, yet jmp slots, which its header does not say.
      {"AT90USB82", 0x100, 512, 512, 8192, 29, 2, 11, "USB_GEN", "SPM_READY"},
      // Its header names SPM_RDY vector 20, past its table of 20.
      {"ATmega323", 0x60, 2048, 1024, 32768, 20, 2, 13, "USART_RXC", "TWI"},
      // Tables that go on past the last vector named.
      {"ATmega325", 0x100, 2048, 1024, 32768, 23, 2, 21, "SPM_READY", ""},
      {"AT86RF401", 0x60, 128, 128, 2048, 6, 1, 2, "TXEMPTY", ""},
      // Flash from 0x8000, ROM below it: the flash size is where program
      // memory ends.
      {"ATA5782", 0x200, 1024, 1024, 53248, 42, 2, 21, "SPI", "IDFULL"},
      // The table's first and last names, as their headers give them:
      // where a binary search is off by one, it misses these. The first
      // names no vector; the last has _VECTORS_SIZE 0, the reset alone.
      {"AT43USB320", 0x60, 512, 0, 65536, 13, 2, 6, "", ""},
      {"M3000", 0x1000, 4096, 0, 65536, 1, 2, 0, "RESET", "RESET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AvrPart* part = FindAvrPart(c.name);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->name, c.name);
    EXPECT_EQ(part->sram_start, c.sram_start);
    EXPECT_EQ(part->sram_size, c.sram_size);
    EXPECT_EQ(part->eeprom_size, c.eeprom_size);
    EXPECT_EQ(part->flash_size, c.flash_size);
    ASSERT_EQ(part->vector_count, c.vector_count);
    EXPECT_EQ(part->vector_words, c.vector_words);
    ASSERT_NE(part->vector_names, nullptr);
    EXPECT_EQ(part->vector_names[0], "RESET");
    EXPECT_EQ(part->vector_names[c.middle], c.middle_name);
    EXPECT_EQ(part->vector_names[c.vector_count - 1], c.last_name);
  }
}

// Where a header gives a vector several names, the table takes one of those
// it numbers with NAME_vect_num, the first it defines, and never one it
// poisons; a number it names no vector for is empty.
TEST(AvrParts, NamesEachVectorOnce) {
  struct Case {
    const char* part;
    std::uint32_t vector;
    const char* name;
  };
  const Case cases[] = {
      // Aliases defined after the header's own names: USART_RX, PCINT_B.
      {"ATtiny2313A", 7, "USART0_RX"},
      {"ATtiny2313A", 11, "PCINT0"},
      {"ATtiny2313A", 13, "TIMER0_COMPA"},
      // The first defined, not the first in the alphabet: EXT_INT0,
      // WATCHDOG and TIM1_CAPT come later. TIM1_COMPA has no other name.
      {"ATtiny84", 1, "INT0"},
      {"ATtiny84", 4, "WDT"},
      {"ATtiny84", 5, "TIMER1_CAPT"},
      {"ATtiny84", 6, "TIM1_COMPA"},
      // The timer's split mode names the same vectors TCC2_LUNF and on.
      {"ATxmega128A1", 14, "TCC0_OVF"},
      // USART_RX is poisoned here, USART0_RX in the ATmega3250.
      {"ATmega165", 13, "USART0_RX"},
      {"ATmega3250", 13, "USART_RX"},
      {"ATmega3250", 15, "USART0_TX"},
      // Gaps: the LCD's vector of the ATmega3290, the PSC1's of the
      // AT90PWM3.
      {"ATmega3250", 22, ""},
      {"ATmega3250", 23, "PCINT2"},
      {"AT90PWM1", 3, ""},
      {"AT90PWM1", 4, ""},
      {"AT90PWM1", 5, "PSC0_CAPT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.part) + " vector " + std::to_string(c.vector));
    const AvrPart* part = FindAvrPart(c.part);
    ASSERT_NE(part, nullptr);
    ASSERT_LT(c.vector, part->vector_count);
    EXPECT_EQ(part->vector_names[c.vector], c.name);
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
