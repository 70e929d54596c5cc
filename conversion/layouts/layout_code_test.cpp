/*
 * Checks how each recognised listing layout turns one row into code words and an address, and how
 * it reads the totals after the program. Each test builds a head and gets its layout from
 * RecogniseLayout. It then feeds single rows through Read and ReadCode together, as Code() does,
 * or feeds summary lines through ReadAfterProgram into a fresh ListingFacts. A case names what it
 * shows, the head it needs, the row, and the words and address expected, or no words when the line
 * must give none. The case tables hold the heads, which are namespace-scope strings, by reference.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/listing_layout.h"
#include "tests/listing_rows.h"

namespace quorvane {
namespace {

// The first lines of a listing of each layout, enough to recognise it.
const std::string kAvrasm22Head =
    "\nAVRASM ver. 2.2.7  main.asm Sat Jul 08 00:55:30 2023\n\n" +
    Avrasm22("", "; thermostat") + Avrasm22("", ".CSEG");
// The version starting with "2.1" matters only when SourceColumn finds no run of eight or more
// blanks starting a line in the head; then the AVRASM2 layout uses column 17, where any other
// version gets 33.
const std::string kAvrasm21Head =
    "\nAVRASM ver. 2.1.30  fw.asm Thu Apr 12 20:19:10 2018\n\n" +
    Avrasm21("", "\t.CSEG");
// AVRASM 1.x puts the source text in column 10.
const std::string kAvrasm1Head =
    "\nAVRASM ver. 1.77.3  boot.asm Wed Mar 02 11:40:12 2005\n\n" +
    Row("", 10, "\t.CSEG");
// TryAvraLayout wants "AVRA" followed by a blank and a version after "Ver.". The last line starts
// with ten blanks, more than the nine columns that Read takes as a source line's empty segment
// mark and address.
const std::string kAvraHead =
    "\nAVRA   Ver. 1.4.2 blink.asm Fri Dec 11 04:02:35 2026\n\n\n"
    "          .cseg\n";
// No program line is needed here: TryGavrasmLayout looks only at the first four lines, for one
// starting with "gavrasm " that carries a version after "version".
const std::string kGavrasmHead =
    "gavrasm Gerd's AVR assembler version 5.4 (C)2022 by DG4FAC\n"
    "----------------------------------------------------------\n\n"
    "Path:        /home/user/fw/\n"
    "Source file: fw.asm\n\n";
const std::string kXasmavrTitles =
    "Test: code\n\n LOC       OBJ                   LINE   SOURCE\n\n";
// XASMAVR in the byte model, and in the word model: the first code line
// with a letter tells which.
const std::string kXasmavrByteHead =
    "\fAVR Macro-Assembler, Version 2.1   29/12/2024  PAGE   1\n" +
    kXasmavrTitles + Xasm("", 1, ".MODEL BYTE") +
    Xasm(" 00000040  89 AB           :C", 2, "\t.DB $89,$AB");
const std::string kXasmavrWordHead =
    "AVR Macro-Assembler, Version 2.1   17/01/2025  PAGE   1\n" +
    kXasmavrTitles + Xasm(" 0000000a  f008            :C", 1, "brbs 0, PC+2");
// No code line with a letter in its head.
const std::string kXasmavrPlainHead =
    "AVR Macro-Assembler, Version 2.1   17/01/2025  PAGE   1\n" +
    kXasmavrTitles + Xasm("", 1, ".CSEG");

// EXPECT_NE rather than ASSERT, because a helper that returns a value cannot stop its caller; each
// caller asserts on the result again before using it.
std::unique_ptr<ListingLayout> Layout(const std::string& head) {
  std::unique_ptr<ListingLayout> layout = RecogniseLayout(head);
  EXPECT_NE(layout, nullptr) << head;
  return layout;
}

// `row` without its line end.
std::string_view Line(const std::string& row) {
  // Case rows end in a newline, but the layouts are given lines without one. A trailing '\n'
  // would, for instance, be a non-hex byte in gavrasm's data check and turn an indented data line
  // into kOther.
  std::string_view line = row;
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  return line;
}

// The code words that `layout` reads in `line`, read as the layout reads
// it; nothing when it gives none.
std::optional<CodeLine> Code(const ListingLayout& layout,
                             std::string_view line) {
  // Set to a value no case expects, so that a ReadCode that succeeded without resetting count
  // would show extra or missing words. Each layout's ReadCode shown here sets count to zero before
  // filling the line in place.
  CodeLine code;
  code.count = 99;
  // The same view goes to Read and ReadCode. Gavrasm's ReadCode, for one, checks through OffsetIn
  // that the source Read returned lies inside the line it is given.
  if (!layout.ReadCode(line, layout.Read(line), &code)) return std::nullopt;
  return code;
}

// A line of an AVRASM2 2.2 macro's expansion: the mark "+" before the
// source text.
std::string Avrasm22Macro(std::string_view columns, std::string_view source) {
  // Pads the columns to 32 so that the "+" lands at index 32. That is just before source column
  // 33, the one the 2.2 layout falls back to, and the place where Read checks IsMark.
  std::string row(columns);
  row.resize(32, ' ');
  return row + "+" + std::string(source) + "\n";
}

// The head is held by reference; the namespace-scope heads outlive every case table that names
// them.
struct CodeCase {
  const char* what;
  const std::string& head;
  std::string row;
  // The words read; none when the line gives none.
  std::optional<std::vector<std::uint16_t>> words;
  // Defaults to none. A gavrasm word standing alone below its statement expects exactly that,
  // since ReadCode leaves the address reset when no six-digit address begins the text.
  std::optional<std::uint32_t> address = std::nullopt;
};

using Words = std::vector<std::uint16_t>;

void ExpectCode(const CodeCase& c) {
  SCOPED_TRACE(std::string(c.what) + ": " + c.row);
  std::unique_ptr<ListingLayout> layout = Layout(c.head);
  ASSERT_NE(layout, nullptr);
  std::optional<CodeLine> code = Code(*layout, Line(c.row));
  // With no words expected, only the absence of a result is checked, and the case's address is not
  // looked at.
  if (!c.words) {
    EXPECT_FALSE(code.has_value());
    return;
  }
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(code->address, c.address);
  // Only the first count words are compared, so whatever the array holds past count never matters.
  EXPECT_EQ(Words(code->words, code->words + code->count), *c.words);
}

// "000057 76" has an address, a blank and two digits, all before the mark at index 32. So Read
// gives columns only with kNotCode, and ReadCode finds no group of four digits. The 1.x row's ten
// words run past the source column into ReadLongCode, and the case fails if kCodeLineWords is
// below ten, since count is capped by it.
TEST(LayoutReadCode, Avrasm2) {
  const CodeCase cases[] = {
      {"one word", kAvrasm22Head, Avrasm22("0001ed d061", "rcall TEMP_CONV"),
       Words{0xd061}, 0x1ed},
      {"two words", kAvrasm22Head,
       Avrasm22("0001f3 9110 0068", "lds r17, 0x68"), Words{0x9110, 0x0068},
       0x1f3},
      {"a macro's body, columns alone", kAvrasm22Head,
       Avrasm22("0001ee e152", ""), Words{0xe152}, 0x1ee},
      {"a macro's line, after the mark", kAvrasm22Head,
       Avrasm22Macro("0000b2 e0a0", "LDI R26 , LOW ( 0x0 )"), Words{0xe0a0},
       0xb2},
      // .db 0, 16: the part's word, the first byte low.
      {".DB data above its statement", kAvrasm22Head, "000176 1000\n",
       Words{0x1000}, 0x176},
      {".DW with its statement", kAvrasm22Head,
       Avrasm22("00004a 0c14", "entrypoints: .dw Main, CppmMain"),
       Words{0x0c14}, 0x4a},
      {"2.1, two words", kAvrasm21Head,
       Avrasm21("000044 940e 003f", "  call c_main"), Words{0x940e, 0x003f},
       0x44},
      {"2.1, a macro's line", kAvrasm21Head,
       Avrasm21("000010 e0a0     +", "LDI R26 , LOW ( 0x0 )"), Words{0xe0a0},
       0x10},
      {"1.x, words past the source column", kAvrasm1Head,
       "000000 940c 00b7 \tJMP  __RESET\n", Words{0x940c, 0x00b7}, 0},
      {"1.x, one word", kAvrasm1Head, "000002 e000 \tLDI R16, 0\n",
       Words{0xe000}, 2},
      {"many words on one line: every one", kAvrasm1Head,
       "000010 0001 0002 0003 0004 0005 0006 0007 0008 0009 000a\n",
       Words{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0x10},
      // No words.
      {"a data label", kAvrasm22Head, Avrasm22("000060", "state: .BYTE 1"),
       std::nullopt},
      {"a directive", kAvrasm22Head, Avrasm22("", ".CSEG"), std::nullopt},
      {"EEPROM bytes", kAvrasm22Head, Avrasm22("000034 ff ff", ".dw 0xffff"),
       std::nullopt},
      {"a byte of a long .DB", kAvrasm22Head, "000057 76\n", std::nullopt},
      {"a message", kAvrasm22Head,
       "main.asm(40): warning: Register r16 already defined\n", std::nullopt},
      {"the summary", kAvrasm22Head,
       "[.cseg] 0x000000 0x0007f8   2006     14   2020    2048  98.6%\n",
       std::nullopt},
      // Damaged lines.
      {"a word of three digits", kAvrasm22Head,
       Avrasm22("0001ed d06", "rcall x"), std::nullopt},
      {"a word of five digits", kAvrasm22Head,
       Avrasm22("0001ed d0612", "rcall x"), std::nullopt},
      {"a byte in the columns", kAvrasm22Head,
       Avrasm22("0001ed d061\x01", "rcall x"), std::nullopt},
      {"an address of seven digits", kAvrasm22Head,
       Avrasm22("1000000 d061", "rcall x"), std::nullopt},
      {"a line cut in its address", kAvrasm22Head, "0001e\n", std::nullopt},
      {"NULs", kAvrasm22Head, std::string("0001ed \0\0\0\0\n", 12),
       std::nullopt},
  };
  for (const CodeCase& c : cases) ExpectCode(c);
}

// "C:000002 ABCD" has an upper-case letter, so it is read as bytes AB and CD, paired low first as
// 0xcdab. "C:000014 0001" has no letter and four digits, so it is one word. "C:000000 0102 03"
// passes IsDataOnly as runs one blank apart, but ReadCode stops its digits at the blank and finds
// "03" where only a ";" remark may stand, so it gives none.
TEST(LayoutReadCode, Avra) {
  const CodeCase cases[] = {
      {"one word", kAvraHead, "C:000000 c002      reset:  rjmp main\n",
       Words{0xc002}, 0},
      {"two words", kAvraHead, "C:000001 940c 0003         jmp main\n",
       Words{0x940c, 0x0003}, 1},
      // One blank only between the words and a label.
      {"two words and a label", kAvraHead,
       "C:000003 9100 0100 main:   lds r16, v\n", Words{0x9100, 0x0100}, 3},
      {"a macro's call", kAvraHead, "C:000007   +          twice 3\n",
       std::nullopt},
      {"a macro's body", kAvraHead, "C:000007 e003      ldi r16, 3\n",
       Words{0xe003}, 7},
      // .db "Hello", 0: bytes, paired as the part stores them.
      {".DB", kAvraHead, "C:00000E 48656C6C6F00\n",
       Words{0x6548, 0x6c6c, 0x006f}, 0xe},
      {".DB padded", kAvraHead, "C:000011 01020300 ; zero byte added\n",
       Words{0x0201, 0x0003}, 0x11},
      {".DB of two bytes with a letter", kAvraHead, "C:000002 ABCD\n",
       Words{0xcdab}, 2},
      {".DB of one byte", kAvraHead, "C:000013 0900 ; zero byte added\n",
       Words{0x0009}, 0x13},
      {"a .DW's first word", kAvraHead, "C:000000 beef\n", Words{0xbeef}, 0},
      {"a .DW's word by its address", kAvraHead, "C:00000b 1234\n",
       Words{0x1234}, 0xb},
      {"four digits, no letter: a .DW", kAvraHead, "C:000014 0001\n",
       Words{0x0001}, 0x14},
      {"a long .DB: every word", kAvraHead,
       "C:000007 0102030405060708090A0B0C0D0E0F1011121314\n",
       Words{0x0201, 0x0403, 0x0605, 0x0807, 0x0a09, 0x0c0b, 0x0e0d, 0x100f,
             0x1211, 0x1413},
       7},
      // Not the code segment.
      {"the data segment", kAvraHead, "D:000100    v: .byte 2\n", std::nullopt},
      {"EEPROM data", kAvraHead, "E:000000 0102\n", std::nullopt},
      {"a source line", kAvraHead, "          .dseg\n", std::nullopt},
      {"the summary", kAvraHead, "   Code      :        55 words (110 bytes)\n",
       std::nullopt},
      // Damaged lines.
      {"an odd count of digits", kAvraHead, "C:00000E 48656C6C6F0\n",
       std::nullopt},
      {"both cases", kAvraHead, "C:000000 ABcd\n", std::nullopt},
      {"no address", kAvraHead, "C:0000zz c002      nop\n", std::nullopt},
      {"data in runs", kAvraHead, "C:000000 0102 03\n", std::nullopt},
      {"a line cut short", kAvraHead, "C:00000\n", std::nullopt},
  };
  for (const CodeCase& c : cases) ExpectCode(c);
}

TEST(LayoutReadCode, AvraGivesTheSourceTextAfterTheWords) {
  // avra's source column holds the words: a label is read after them.
  std::unique_ptr<ListingLayout> layout = Layout(kAvraHead);
  ASSERT_NE(layout, nullptr);
  // ReadCode takes the source text from where the word groups ended and drops the blanks and tabs
  // after them. So the label starts the source text instead of being taken for part of the
  // columns.
  std::optional<CodeLine> code =
      Code(*layout, "C:000004 940e 0010   sub_a:  call far");
  ASSERT_TRUE(code.has_value());
  ASSERT_TRUE(code->source.has_value());
  EXPECT_EQ(*code->source, "sub_a:  call far");
}

// In " 12345:" the blank mask is 0b000001 and the digit mask 0b111110, which together cover all
// six columns. The blank mask plus one is 2, which shares no bit with 1, so the blanks come first
// and the line counts as numbered. "        000013" yields an address, then HexGroups finds no
// word in what is left, so ReadCode fails.
TEST(LayoutReadCode, Gavrasm) {
  const CodeCase cases[] = {
      {"one word", kGavrasmHead, "    96: 000000   C05A  rjmp RESET_vect\n",
       Words{0xc05a}, 0},
      {"a first word", kGavrasmHead,
       "   112: 000012   9140  lds       r20,  CURRENT_DIGIT\n", Words{0x9140},
       0x12},
      {"the second word, with its address", kGavrasmHead,
       "        000013   0067\n", Words{0x0067}, 0x13},
      {"the second word alone: goes on with the line above", kGavrasmHead,
       "                 0067\n", Words{0x0067}, std::nullopt},
      // .DB 0b11000000, 0b11111001
      {".DB data", kGavrasmHead, "        00010E F9C0\n", Words{0xf9c0}, 0x10e},
      {"words of data", kGavrasmHead, "        000110 9299 F882\n",
       Words{0x9299, 0xf882}, 0x110},
      {"a large line number", kGavrasmHead, " 12345: 00ABCD   0000  nop\n",
       Words{0x0000}, 0xabcd},
      // No words.
      {"EEPROM bytes", kGavrasmHead, "        000000 41 56 52 20 54 48 45 52\n",
       std::nullopt},
      {"a directive", kGavrasmHead, "    83: .DSEG\n", std::nullopt},
      {"a label", kGavrasmHead, "   117:   reset_digit_idx:\n", std::nullopt},
      {"an empty line", kGavrasmHead, "    97: \n", std::nullopt},
      {"a message", kGavrasmHead,
       " -> Warning 009: Include defs not necessary\n", std::nullopt},
      {"the totals", kGavrasmHead, "Total program memory:      265 words.\n",
       std::nullopt},
      // Damaged lines.
      {"a word of three digits", kGavrasmHead, "    96: 000000   C05  rjmp\n",
       std::nullopt},
      {"an address of seven digits", kGavrasmHead,
       "    96: 1000000   C05A  rjmp\n", std::nullopt},
      {"an address alone", kGavrasmHead, "        000013\n", std::nullopt},
      {"a word and more", kGavrasmHead, "        000013   0067 x\n",
       std::nullopt},
  };
  for (const CodeCase& c : cases) ExpectCode(c);
}

// In the byte model the expected addresses are the listed byte addresses halved, 0x20C to 0x106
// and 0x314 to 0x18a. The word model keeps the listed address, as 0x23 stays 0x23. The odd byte
// address 0x1 is expected to give no words.
TEST(LayoutReadCode, Xasmavr) {
  const CodeCase cases[] = {
      // The byte model: byte addresses, the bytes low first.
      {"a jmp", kXasmavrByteHead,
       Xasm(" 0000020C  0C 94 06 01     :C +", 150,
            "mtst_00030001:\tjmp\tmtst_00030001"),
       Words{0x940c, 0x0106}, 0x106},
      {"one word", kXasmavrByteHead,
       Xasm(" 00000314  08 95           :C", 252, "init:\tret"), Words{0x9508},
       0x18a},
      {".DB", kXasmavrByteHead,
       Xasm(" 00000000  01 23           :C", 38, "\t.DB $01,$23"),
       Words{0x2301}, 0},
      {".DW, no letter: the head's model", kXasmavrByteHead,
       Xasm(" 00000220  0046            :C +", 158, "\t.DW\tLOW(cmd)"),
       Words{0x0046}, 0x110},
      {".DW's second word, columns alone", kXasmavrByteHead,
       " 00000222  0001            :C\n", Words{0x0001}, 0x111},
      {"an odd byte address", kXasmavrByteHead,
       Xasm(" 00000001  07              :C", 33, "\t.DB 7"), std::nullopt},
      // The word model: word addresses, words as they are.
      {"a call", kXasmavrWordHead,
       Xasm(" 00000023  940e 000a       :C", 62, "call    10"),
       Words{0x940e, 0x000a}, 0x23},
      {"a .DB of an odd count", kXasmavrWordHead,
       Xasm(" 0000000c  003d 01         :C", 204, ".DB ~PORTA_MASK, $00, $01"),
       Words{0x003d, 0x0001}, 0xc},
      {"a .DB of one byte", kXasmavrWordHead,
       Xasm(" 00000005  07              :C", 33, ".DB _MSET_MASK"),
       Words{0x0007}, 5},
      {"bytes, no letter: the head's model", kXasmavrWordHead,
       Xasm(" 00000100  10 20           :C", 40, ".DB 16, 32"), Words{0x2010},
       0x100},
      // With no letter in the head: words the word model's, bytes the byte
      // model's.
      {"words, no letter anywhere", kXasmavrPlainHead,
       Xasm(" 00000220  0046            :C", 158, ".DW 70"), Words{0x0046},
       0x220},
      {"bytes, no letter anywhere", kXasmavrPlainHead,
       Xasm(" 00000220  10 20           :C", 158, ".DB 16, 32"), Words{0x2010},
       0x110},
      // No words.
      {"a label", kXasmavrByteHead,
       Xasm(" 00000000                  :C", 37, "_romStart:"), std::nullopt},
      {"EEPROM bytes", kXasmavrByteHead,
       Xasm(" 00001000  01 02 03 04     :E", 7, "_table:\t.DB 1,2,3,4"),
       std::nullopt},
      {"a data label", kXasmavrByteHead,
       Xasm(" 00002000                  :D", 26, "_sramStart:"), std::nullopt},
      {"an equate", kXasmavrByteHead, Xasm(" = 00000005", 142, ".EQU _F = 5"),
       std::nullopt},
      {"a page heading", kXasmavrByteHead,
       " LOC       OBJ                   LINE   SOURCE\n", std::nullopt},
      // Damaged lines.
      {"both cases", kXasmavrByteHead,
       Xasm(" 0000020c  0C 94 06 01     :C", 150, "jmp x"), std::nullopt},
      {"an address of nine digits", kXasmavrByteHead,
       Xasm(" 100000000  0C 94         :C", 150, "jmp x"), std::nullopt},
      {"bytes after two bytes", kXasmavrWordHead,
       Xasm(" 00000005  003d 01 02      :C", 33, ".DB 1"), std::nullopt},
      {"no mark", kXasmavrByteHead, " 00000222  0001\n", std::nullopt},
  };
  for (const CodeCase& c : cases) ExpectCode(c);
}

TEST(LayoutReadCode, AReadOfAnotherLineGivesNone) {
  // The layouts that find the columns where the read found the source text
  // find none in a line the read was not made of, here an equal copy.
  struct Case {
    const std::string& head;
    std::string row;
  };
  const Case cases[] = {
      {kAvrasm22Head, Avrasm22("0001ed d061", "rcall x")},
      {kAvrasm1Head, "000000 940c 00b7 \tJMP  __RESET\n"},
      {kGavrasmHead, "    96: 000000   C05A  rjmp RESET_vect\n"},
      {kXasmavrWordHead, Xasm(" 00000023  940e 000a       :C", 62, "x")},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ListingLayout> layout = Layout(c.head);
    ASSERT_NE(layout, nullptr);
    // A separate string with the same text, so that read.source points into copy and not into the
    // row.
    const std::string copy(Line(c.row));
    const LayoutLine read = layout->Read(copy);
    ASSERT_EQ(read.role, LineRole::kSource) << c.row;
    CodeLine code;
    EXPECT_TRUE(layout->ReadCode(copy, read, &code)) << c.row;
    // Same text, different storage: ReadCode must not accept a read whose views point into another
    // buffer.
    EXPECT_FALSE(layout->ReadCode(Line(c.row), read, &code)) << c.row;
  }
}

TEST(GavrasmLayout, AWordAloneIsCodeWithNoAddress) {
  std::unique_ptr<ListingLayout> layout = Layout(kGavrasmHead);
  ASSERT_NE(layout, nullptr);
  // Read gives columns only with kCode through IsLoneWords. Address, however, runs ColumnsProof,
  // which needs six hex digits first, and so gives none for "0067". With "000013" first, the word
  // at offset 9 is four digits that end the line, and "41 56" fails the four-digit test but passes
  // the two-digit one.
  const LayoutLine read = layout->Read("                 0067");
  EXPECT_EQ(read.role, LineRole::kColumnsOnly);
  EXPECT_EQ(read.proof, SegmentProof::kCode);
  EXPECT_EQ(layout->Address("                 0067"), std::nullopt);
  // With its address, as before.
  EXPECT_EQ(layout->Read("        000013   0067").proof, SegmentProof::kCode);
  EXPECT_EQ(layout->Address("        000013   0067"), 0x13u);
  EXPECT_EQ(layout->Read("        000000 41 56").proof, SegmentProof::kNotCode);
}

struct UsedCase {
  const char* what;
  const std::string& head;
  std::vector<std::string> summary;
  // Compared as an optional: none means that no line of the summary may set code_used.
  std::optional<std::uint32_t> code_used;
};

// For gavrasm, "Program 259 words" sets 518 bytes and "Constants 6 words" adds 12, giving 530. A
// total line read after them overwrites the sum with its own count, so 265 gives 530 and 300 gives
// 600. The translated line is read after its last colon. 2147483648 exceeds 0x7fffffff and is
// dropped before doubling. The avra line starting "code" in lower case matches no segment and sets
// nothing.
TEST(LayoutReadAfterProgram, CodeUsed) {
  const UsedCase cases[] = {
      {"AVRASM2: Used, in bytes",
       kAvrasm22Head,
       {"\"ATtiny2313A\" memory use summary [bytes]:",
        "Segment   Begin    End      Code   Data   Used    Size   Use%",
        "---------------------------------------------------------------",
        "[.cseg] 0x000000 0x0007f8   2006     14   2020    2048  98.6%",
        "[.dseg] 0x000060 0x000072      0     18     18     128  14.1%",
        "[.eseg] 0x000000 0x000033      0     51     51     128  39.8%"},
       2020},
      {"AVRASM2: a total past 32 bits",
       kAvrasm22Head,
       {"[.cseg] 0x000000 0x0007f8   2006  14  4294967296  2048  98.6%"},
       std::nullopt},
      {"AVRASM2: no summary",
       kAvrasm22Head,
       {"Assembly complete, 0 errors, 0 warnings"},
       std::nullopt},
      {"avra: the bytes",
       kAvraHead,
       {"Used memory blocks:",
        "   code      :  Start = 0x0000, End = 0x0036, Length = 0x0037 (55 "
        "words), Overlap=N",
        "Segment usage:", "   Code      :        55 words (110 bytes)",
        "   Data      :         2 bytes", "   EEPROM    :         2 bytes"},
       110},
      {"avra: the words alone",
       kAvraHead,
       {"   Code      :        55 words"},
       110},
      {"gavrasm: the total, in words",
       kGavrasmHead,
       {"Program             :      259 words.",
        "Constants           :        6 words.",
        "Total program memory:      265 words.",
        "Eeprom space        :        0 bytes.",
        "Data segment        :        9 bytes."},
       530},
      {"gavrasm: a translated build",
       kGavrasmHead,
       {"Total program memory: 總程序的 :        5 words."},
       10},
      {"gavrasm: the instructions and the constants, no total",
       kGavrasmHead,
       {"Program             :      259 words.",
        "Constants           :        6 words.",
        "Eeprom space        :        0 bytes."},
       530},
      {"gavrasm: the total over the rest",
       kGavrasmHead,
       {"Program             :      259 words.",
        "Constants           :        6 words.",
        "Total program memory:      300 words."},
       600},
      {"gavrasm: a total past 32 bits",
       kGavrasmHead,
       {"Total program memory: 2147483648 words."},
       std::nullopt},
      {"XASMAVR: in bytes, in the word model too",
       kXasmavrWordHead,
       {" Info - Memory segments organization",
        "        CSEG: Start = 0x00000000  End = 0x0000009B  Size = 155 "
        "word(s)",
        "        CSEG: Code size = 310 bytes", "",
        "        DSEG: Start = 0x00002000  End = 0x00002000  Size = 0 byte(s)",
        "        DSEG: Data size = 0 bytes"},
       310},
      {"XASMAVR: the blocks alone",
       kXasmavrByteHead,
       {"        CSEG: Start = 0x00000000  End = 0x00000002  Size = 2 "
        "byte(s)"},
       std::nullopt},
  };
  for (const UsedCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<ListingLayout> layout = Layout(c.head);
    ASSERT_NE(layout, nullptr);
    ListingFacts facts;
    // The lines go in order into one ListingFacts, because gavrasm's Constants line only adds to a
    // code_used already set by an earlier Program line.
    for (const std::string& line : c.summary) {
      layout->ReadAfterProgram(line, &facts);
    }
    EXPECT_EQ(facts.code_used, c.code_used);
  }
}

}  // namespace
}  // namespace quorvane
