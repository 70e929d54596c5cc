/*
 * Checks the memory report built from whole assembler listings by feeding each listing's text
 * through ScanListingAndReport and comparing the outcome with a report written by hand. Each
 * listing is a small program in one of four listing layouts, built as text with the row helpers
 * Avrasm22 and Xasm. Expected labels get their line numbers by searching that same text, so
 * editing a listing keeps them in step. Each case is scanned with the default reader buffer and
 * with a 16-byte one, so the report must not depend on how the text arrives in pieces. A second
 * group lists one small program four ways and checks the code size, the flash capacity and the
 * stack bound found from its code words.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/listing_scanner.h"
#include "conversion/memory_report.h"
#include "runtime/line_reader.h"
#include "tests/listing_rows.h"

namespace quorvane {
namespace {

// A long .DB printed a byte a line above its source line; a label alone
// that takes the address below it; one after the last allocation; the part
// named by the summary.
const std::string kAvrasm2 =
    "\nAVRASM ver. 2.2.7  fw.asm Sat Jul 08 00:55:30 2023\n\n"
    "[builtin](2): Including file '/packs/avrasm/inc/tn2313Adef.inc'\n" +
    Avrasm22("", ".DSEG") + Avrasm22("", ".ORG SRAM_START") +
    Avrasm22("000060", "STATE:   .BYTE 1") +
    Avrasm22("000061", "TEMP:    .BYTE 2     ; 16 bits: the reading") +
    Avrasm22("", "ALIAS:") + Avrasm22("000063", "DIGITS:  .BYTE 4") +
    Avrasm22("", ".CSEG") + Avrasm22("000000 c000", "rjmp 0") +
    Avrasm22("", ".ESEG") + Avrasm22("", ".ORG 0x30") + "000030 41\n000031 42\n" +
    Avrasm22("000032 43", "INFO: .DB \"ABC\"") +
    Avrasm22("000033 01 02", "TABLE: .DB 1, 2") + Avrasm22("", "END_EE:") +
    "\nRESOURCE USE INFORMATION\n------------------------\n"
    "\"ATtiny2313A\" memory use summary [bytes]:\n"
    "Segment   Begin    End      Code   Data   Used    Size   Use%\n"
    "[.cseg] 0x000000 0x000002      2      0      2    2048   0.1%\n"
    "[.dseg] 0x000060 0x000067      0      7      7     128   5.5%\n"
    "[.eseg] 0x000030 0x000035      0      5      5     128   3.9%\n";

// The part from .device; two data blocks, their ends inclusive; a .org
// between labels.
const std::string kAvra =
    "\nAVRA   Ver. 1.4.2 fw.asm Fri Dec 11 04:02:35 2026\n\n"
    "          .device ATmega328P\n"
    "          .dseg\n"
    "          .org 0x0100\n"
    "D:000100    count:  .byte 2\n"
    "D:000102    flags:  .byte 1\n"
    "          .org 0x0200\n"
    "D:000200    buffer: .byte 16\n"
    "          .eseg\n"
    "          period: .db 250, 1\n"
    "E:000000 FA01\n"
    "          .cseg\n"
    "C:000000 c000      reset: rjmp reset\n"
    "Used memory blocks:\n"
    "   code      :  Start = 0x0000, End = 0x0000, Length = 0x0001 (1 words), "
    "Overlap=N\n"
    "   data      :  Start = 0x0100, End = 0x0102, Length = 0x0003 (3 bytes), "
    "Overlap=N\n"
    "   data      :  Start = 0x0200, End = 0x020F, Length = 0x0010 (16 bytes), "
    "Overlap=N\n"
    "   EEPROM    :  Start = 0x0000, End = 0x0001, Length = 0x0002 (2 bytes), "
    "Overlap=N\n\n\nSegment usage:\n"
    "   Code      :         1 words (2 bytes)\n"
    "   Data      :        19 bytes\n"
    "   EEPROM    :         2 bytes\n";

// No address in the data segment: the symbol table gives them, and the
// total ends the one run; the part from the table's T line.
const std::string kGavrasm =
    "gavrasm Gerd's AVR assembler version 5.4 (C)2022 by DG4FAC\n"
    "----------------------------------------------------------\n\n"
    "     1: .DSEG\n"
    "     2: .ORG SRAM_START\n"
    "     3: STATE:   .BYTE 1\n"
    "     4: DIGITS:  .BYTE 4\n"
    "     5: .ESEG\n"
    "     6: INFO:  .DB \"AB\"\n"
    "        000000 41 42\n"
    "     7: .CSEG\n"
    "     8: 000000   C000  rjmp main\n"
    "List of symbols:\n"
    "Type nDef nUsed             Decimalval           Hexval Name\n"
    "  T     1     1                     89               59 ATTINY2313A\n"
    "  L     1     0                     96               60 STATE\n"
    "  L     1     1                     97               61 DIGITS\n"
    "  L     1     1                      0               00 INFO\n\n"
    "Program             :        1 words.\n"
    "Eeprom space        :        2 bytes.\n"
    "Data segment        :        5 bytes.\n";

// The page heading, with its form feed, page number and column titles, shared by both listings of
// this layout: the scan must treat it as text outside the program.
const std::string kXasmavrHeading =
    "\fAVR Macro-Assembler, Version 2.1              29/12/2024  PAGE   1\n"
    "Test     ;\n\n LOC       OBJ                   LINE   SOURCE\n\n";

// Blocks listed one by one: a label past the end of one is given no
// bytes.
const std::string kXasmavr =
    kXasmavrHeading + Xasm("", 1, ".DEVICE ATmega2560") + Xasm("", 2, ".DSEG") +
    Xasm(" 00000200                  :D", 3, "_state:\t.BYTE 1") +
    Xasm(" 00000201                  :D", 4, "_buf:\t.BYTE 4") +
    Xasm(" 00000205                  :D", 5, "_end:") + Xasm("", 6, ".ESEG") +
    Xasm(" 00000000  05              :E", 7, "_ee:\t.DB 5") +
    Xasm("", 8, ".CSEG") + "\nUSER SYMBOLS\n\n"
    " Info - Memory segments organization\n"
    "        DSEG: Start = 0x00000200  End = 0x00000205  Size = 5 byte(s)\n"
    "        DSEG: Data size = 5 bytes\n\n"
    "        ESEG: Start = 0x00000000  End = 0x00000001  Size = 1 byte(s)\n"
    "        ESEG: Data size = 1 bytes\n\n"
    "ASSEMBLY COMPLETE,   NO ERRORS\n";

// A part no table holds, whose definition file the listing shows: its
// figures are those of the file; and one that nothing tells of.
const std::string kOwnPart =
    "\nAVRASM ver. 2.2.8  fw.asm Sat Jul 08 00:55:30 2023\n\n" +
    Avrasm22("", ".device ATfuture9") + Avrasm22("", ".equ SRAM_START = 0x0100") +
    Avrasm22("", ".equ RAMEND = 0x04ff") + Avrasm22("", ".equ EEPROMEND = 0x00ff") +
    Avrasm22("", ".DSEG") + Avrasm22("000100", "V: .BYTE 2") +
    "\nRESOURCE USE INFORMATION\n"
    "[.dseg] 0x000100 0x000102      0      2      2    1024   0.2%\n"
    "[.eseg] 0x000000 0x000000      0      0      0     256   0.0%\n";
// No definition file line and no .device: the part is named only by the summary, so nothing
// supplies its figures and the expected segments carry no start and no capacity, only the used
// totals the summary gives.
const std::string kUnknownPart =
    "\nAVRASM ver. 2.2.8  fw.asm Sat Jul 08 00:55:30 2023\n\n" +
    Avrasm22("", ".DSEG") + Avrasm22("000100", "V: .BYTE 2") +
    "\nRESOURCE USE INFORMATION\n"
    "\"ATfuture9\" memory use summary [bytes]:\n"
    "[.dseg] 0x000100 0x000102      0      2      2    1024   0.2%\n"
    "[.eseg] 0x000000 0x000000      0      0      0     256   0.0%\n";

// The line of `listing` (counting from 1) that holds `text`.
std::uint64_t LineOf(const std::string& listing, std::string_view text) {
  // Only the first occurrence counts, so each `text` passed in must be unique enough to land on
  // the label's own line, e.g. "STATE:" rather than the symbol table's "STATE".
  std::size_t at = listing.find(text);
  EXPECT_NE(at, std::string::npos) << text;
  std::uint64_t line = 1;
  // Counts the LFs before the match: text starting the third line has two before it, so the result
  // is 1 + 2 = 3, matching the numbering of the lines the scan reports.
  for (std::size_t i = 0; i < at; ++i) line += listing[i] == '\n';
  return line;
}

// Builds an expected segment field by field; an empty optional means the report must leave that
// figure out, not give it as zero.
MemorySegment Segment(const char* name, std::optional<std::uint32_t> start,
                      std::optional<std::uint32_t> capacity,
                      std::optional<std::uint32_t> used,
                      std::optional<std::uint32_t> free,
                      std::vector<MemoryLabel> labels) {
  MemorySegment segment(name);
  segment.start = start;
  segment.capacity = capacity;
  segment.used = used;
  segment.free = free;
  // Copies the labels in the order given, which is the order the report must list them, here the
  // order of their lines.
  segment.labels.assign(labels.begin(), labels.end());
  return segment;
}

// The data and EEPROM lines collected into `dseg` and `eseg` are dropped; only the report is
// compared.
MemoryReport Scan(const std::string& listing, bool labels_only,
                  std::size_t buffer = LineReader::kDefaultBufferSize) {
  // `buffer` sets how many bytes the reader hands over at a time: with 16, lines and whole
  // statements are split across calls.
  StringLineReader reader(listing, buffer);
  std::string dseg, eseg;
  MemoryReport report;
  ScanListingAndReport(&reader, labels_only, &dseg, &eseg, &report);
  return report;
}

// Each case's expected figures are worked from its listing. In the data segment `free` is the
// capacity less the span from the start to the highest address reached, not less the used total.
// For the second listing the blocks end at 0x20F inclusive, so the span is 0x210 - 0x100 = 0x110
// and free is 2048 - 0x110, while used is the summary's 19. In every case EEPROM gets no free
// figure.
TEST(MemoryReport, ReadsEachAssemblersListing) {
  struct Case {
    const char* name;
    // A reference is enough: every listing is a namespace-scope string that outlives the test.
    const std::string& listing;
    MemoryReport expected;
  };
  // Program memory: the assembler's total, against the part's flash.
  const auto report = [](const char* assembler,
                         std::optional<std::string> device, MemorySegment dseg,
                         MemorySegment eseg,
                         std::optional<std::uint32_t> code_used = std::nullopt,
                         std::optional<std::uint32_t> flash = std::nullopt) {
    // The code segment always starts at 0 and never has a free figure; its used total is the
    // assembler's own, in bytes (1 word gives 2), and its capacity the part's flash.
    MemoryReport r;
    r.assembler = assembler;
    r.device = std::move(device);
    r.segments[0] = std::move(dseg);
    r.segments[1] = std::move(eseg);
    r.code = Segment(".CSEG", 0, flash, code_used, std::nullopt, {});
    return r;
  };
  // The label's line is looked up by its text rather than written as a number.
  const auto at = [](const std::string& listing, const char* name,
                     std::uint32_t address, std::optional<std::uint32_t> size,
                     std::string_view text) {
    return MemoryLabel{name, address, size, LineOf(listing, text)};
  };
  // Label sizes here follow from the next address: TEMP at 0x61 before 0x63 gets 2; ALIAS, alone
  // on its line, takes DIGITS' address 0x63 and size 4; END_EE after the last allocation gets 0.
  // INFO gets 0x30, the first of the bytes printed above its source line, and size 0x33 - 0x30 =
  // 3. In the third listing the data segment has no addresses: the symbol table gives STATE 0x60
  // and DIGITS 0x61, and the 5-byte total ends the run at 0x65, giving DIGITS 4.
  const Case cases[] = {
      {"AVRASM2", kAvrasm2,
       report("AVRASM2 2.2.7", "ATtiny2313A",
              Segment(".DSEG", 0x60, 128, 7, 121,
                      {at(kAvrasm2, "STATE", 0x60, 1, "STATE:"),
                       at(kAvrasm2, "TEMP", 0x61, 2, "TEMP:"),
                       at(kAvrasm2, "ALIAS", 0x63, 4, "ALIAS:"),
                       at(kAvrasm2, "DIGITS", 0x63, 4, "DIGITS:")}),
              Segment(".ESEG", 0, 128, 5, std::nullopt,
                      {at(kAvrasm2, "INFO", 0x30, 3, "INFO:"),
                       at(kAvrasm2, "TABLE", 0x33, 2, "TABLE:"),
                       at(kAvrasm2, "END_EE", 0x35, 0, "END_EE:")}),
              2, 2048)},
      {"avra", kAvra,
       report("avra 1.4.2", "ATmega328P",
              Segment(".DSEG", 0x100, 2048, 19, 2048 - 0x110,
                      {at(kAvra, "count", 0x100, 2, "count:"),
                       at(kAvra, "flags", 0x102, 1, "flags:"),
                       at(kAvra, "buffer", 0x200, 16, "buffer:")}),
              Segment(".ESEG", 0, 1024, 2, std::nullopt,
                      {at(kAvra, "period", 0, 2, "period:")}),
              2, 32768)},
      {"gavrasm", kGavrasm,
       report("gavrasm 5.4", "ATtiny2313A",
              Segment(".DSEG", 0x60, 128, 5, 123,
                      {at(kGavrasm, "STATE", 0x60, 1, "STATE:"),
                       at(kGavrasm, "DIGITS", 0x61, 4, "DIGITS:")}),
              Segment(".ESEG", 0, 128, 2, std::nullopt,
                      {at(kGavrasm, "INFO", 0, 2, "INFO:")}),
              2, 2048)},
      {"XASMAVR", kXasmavr,
       report("XASMAVR 2.1", "ATmega2560",
              Segment(".DSEG", 0x200, 8192, 5, 8187,
                      {at(kXasmavr, "_state", 0x200, 1, "_state:"),
                       at(kXasmavr, "_buf", 0x201, 4, "_buf:"),
                       at(kXasmavr, "_end", 0x205, 0, "_end:")}),
              Segment(".ESEG", 0, 4096, 1, std::nullopt,
                      {at(kXasmavr, "_ee", 0, 1, "_ee:")}),
              std::nullopt, 262144)},
      {"a part of the listing's own", kOwnPart,
       report("AVRASM2 2.2.8", "ATfuture9",
              Segment(".DSEG", 0x100, 1024, 2, 1022,
                      {at(kOwnPart, "V", 0x100, 2, "V:")}),
              Segment(".ESEG", 0, 256, 0, std::nullopt, {}))},
      // Nothing but the name: no capacity, and so no room for the stack.
      {"an unknown part", kUnknownPart,
       report("AVRASM2 2.2.8", "ATfuture9",
              Segment(".DSEG", std::nullopt, std::nullopt, 2, std::nullopt,
                      {at(kUnknownPart, "V", 0x100, 2, "V:")}),
              Segment(".ESEG", std::nullopt, std::nullopt, 0, std::nullopt,
                      {}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared as formatted JSON so that every field, empty optionals included, must match, and a
    // mismatch prints readably.
    const std::string expected =
        FormatMemoryReport(c.expected, ReportFormat::kJson);
    // Both settings must yield the same report.
    for (bool labels_only : {false, true}) {
      // A small buffer hands the lines out a few at a time.
      for (std::size_t buffer : {LineReader::kDefaultBufferSize, std::size_t{16}}) {
        // The stack has tests of its own.
        MemoryReport scanned = Scan(c.listing, labels_only, buffer);
        // The scan fills in the stack analysis; it is cleared so only the memory figures are
        // compared.
        scanned.stack = StackReport();
        EXPECT_EQ(FormatMemoryReport(scanned, ReportFormat::kJson), expected);
      }
    }
  }
}

// A listing whose layout is not recognised gets an empty result and no assembler name, yet its
// data segment lines are still collected, each ended with CR LF.
TEST(MemoryReport, UnrecognisedListingGetsNone) {
  StringLineReader reader("GAS LISTING x.s\n.dseg\nv: .byte 1\n");
  std::string dseg, eseg;
  MemoryReport report;
  EXPECT_EQ(ScanListingAndReport(&reader, false, &dseg, &eseg, &report), "");
  EXPECT_EQ(report.assembler, "");
  EXPECT_EQ(dseg, "v: .byte 1\r\n");
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// The same small program as each assembler lists it, for an ATtiny2313A:
// reset jumps to START, which sets the stack pointer and calls SUB (a push
// and a pop): 2 + 1 = 3 bytes, SUB the deepest path, the second word of
// SUB's lds in the slot of vector 8. A label before an .ORG is not SUB's.
//   0000 c001  rjmp START
//   0002 bf0d  START: out SPL, r16
//   0003 d002  rcall SUB
//   0004 cfff  rjmp PC
//   0006 920f  SUB: push r0
//   0007 9100 0060  lds r16, 0x60
//   0009 900f  pop r0
//   000a 9508  ret
const std::string kStackAvrasm2 =
    "\nAVRASM ver. 2.2.7  fw.asm Sat Jul 08 00:55:30 2023\n\n"
    "[builtin](2): Including file '/packs/avrasm/inc/tn2313Adef.inc'\n" +
    Avrasm22("", ".CSEG") + Avrasm22("000000 c001", "rjmp START") +
    Avrasm22("", "START:") + Avrasm22("000002 bf0d", "out SPL, r16") +
    Avrasm22("000003 d002", "rcall SUB") + Avrasm22("000004 cfff", "rjmp PC") +
    Avrasm22("", "PAST_START:") + Avrasm22("", ".ORG 6") +
    Avrasm22("", "SUB:") + Avrasm22("000006 920f", "push r0") +
    Avrasm22("000007 9100 0060", "lds r16, 0x60") +
    Avrasm22("000009 900f", "pop r0") + Avrasm22("00000a 9508", "ret") +
    "\nRESOURCE USE INFORMATION\n------------------------\n"
    "\"ATtiny2313A\" memory use summary [bytes]:\n"
    "Segment   Begin    End      Code   Data   Used    Size   Use%\n"
    "[.cseg] 0x000000 0x000016     18      0     18    2048   0.9%\n"
    "[.dseg] 0x000060 0x000060      0      0      0     128   0.0%\n";

// Here each label stands on the same line as its code word, and the part comes from .device.
const std::string kStackAvra =
    "\nAVRA   Ver. 1.4.2 fw.asm Fri Dec 11 04:02:35 2026\n\n"
    "          .device ATtiny2313A\n"
    "          .cseg\n"
    "C:000000 c001      \trjmp START\n"
    "C:000002 bf0d      START:\tout SPL, r16\n"
    "C:000003 d002      \trcall SUB\n"
    "C:000004 cfff      \trjmp PC\n"
    "C:000006 920f      SUB:\tpush r0\n"
    "C:000007 9100 0060 \tlds r16, 0x60\n"
    "C:000009 900f      \tpop r0\n"
    "C:00000a 9508      \tret\n"
    "Segment usage:\n"
    "   Code      :         9 words (18 bytes)\n"
    "   Data      :         0 bytes\n";

// The second word of the two-word lds has a line of its own, with an address and no line number;
// it must still join the words of its instruction.
const std::string kStackGavrasm =
    "gavrasm Gerd's AVR assembler version 5.4 (C)2022 by DG4FAC\n"
    "----------------------------------------------------------\n\n"
    "     1: .DEVICE ATtiny2313A\n"
    "     2: .CSEG\n"
    "     3: 000000   C001  rjmp START\n"
    "     4: START:\n"
    "     5: 000002   BF0D  out SPL, r16\n"
    "     6: 000003   D002  rcall SUB\n"
    "     7: 000004   CFFF  rjmp PC\n"
    "     8: SUB:\n"
    "     9: 000006   920F  push r0\n"
    "    10: 000007   9100  lds r16, 0x60\n"
    "        000008   0060\n"
    "    11: 000009   900F  pop r0\n"
    "    12: 00000A   9508  ret\n"
    "List of symbols:\n"
    "Type nDef nUsed             Decimalval           Hexval Name\n"
    "  T     1     1                     89               59 ATTINY2313A\n\n"
    "Program             :        9 words.\n"
    "Total program memory:        9 words.\n";

// Byte addresses and bytes, the low byte first.
const std::string kStackXasmavr =
    kXasmavrHeading + Xasm("", 1, ".MODEL BYTE") +
    Xasm("", 2, ".DEVICE ATtiny2313A") + Xasm("", 3, ".CSEG") +
    Xasm(" 00000000  01 C0           :C", 4, "\trjmp START") +
    Xasm(" 00000004  0D BF           :C", 5, "START:\tout SPL, r16") +
    Xasm(" 00000006  02 D0           :C", 6, "\trcall SUB") +
    Xasm(" 00000008  FF CF           :C", 7, "\trjmp PC") +
    Xasm(" 0000000C  0F 92           :C", 8, "SUB:\tpush r0") +
    Xasm(" 0000000E  00 91 60 00     :C", 9, "\tlds r16, $60") +
    Xasm(" 00000012  0F 90           :C", 10, "\tpop r0") +
    Xasm(" 00000014  08 95           :C", 11, "\tret") +
    "\nUSER SYMBOLS\n\n"
    " Info - Memory segments organization\n"
    "        CSEG: Code size = 18 bytes\n\n"
    "ASSEMBLY COMPLETE,   NO ERRORS\n";

// The same nine words in each layout must give the same stack: reset's jump reaches START, whose
// rcall pushes a 2-byte return address, and SUB pushes one more byte, so the bound is 2 + 1 = 3.
// The label before the .ORG must not be taken as SUB's.
TEST(MemoryReport, ReadsTheStackFromEachAssemblersCode) {
  struct Case {
    const char* name;
    const std::string& listing;
  };
  const Case cases[] = {{"AVRASM2", kStackAvrasm2},
                        {"avra", kStackAvra},
                        {"gavrasm", kStackGavrasm},
                        {"XASMAVR", kStackXasmavr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t buffer : {LineReader::kDefaultBufferSize, std::size_t{16}}) {
      const MemoryReport report = Scan(c.listing, true, buffer);
      // Nine words are 18 bytes in every layout; the last listing gives bytes directly.
      EXPECT_EQ(report.code.used, 18u);
      EXPECT_EQ(report.code.capacity, 2048u);
      const StackReport& stack = report.stack;
      // Each reason the analysis gives is a place it could not follow, so any reason fails the
      // case.
      for (const StackReason& reason : stack.reasons) {
        ADD_FAILURE() << reason.line << ": " << reason.text;
      }
      ASSERT_EQ(stack.entries.size(), 1u);
      EXPECT_EQ(stack.entries[0].handler, "START");
      EXPECT_EQ(stack.bound, 3u);
      ASSERT_EQ(stack.entries[0].path.size(), 1u);
      EXPECT_EQ(stack.entries[0].path[0].label, "SUB");
      // The address is in words: the last listing's byte address 0x0C becomes 6.
      EXPECT_EQ(stack.entries[0].path[0].address, 6u);
      // The path step points at SUB's first instruction line, not at a label-only line.
      EXPECT_EQ(stack.entries[0].path[0].line, LineOf(c.listing, "push r0"));
    }
  }
}

}  // namespace
}  // namespace quorvane
