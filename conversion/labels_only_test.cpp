#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "conversion/listing_layout.h"
#include "conversion/listing_scanner.h"
#include "conversion/source_filter.h"
#include "runtime/line_reader.h"
#include "tests/listing_rows.h"

namespace quorvane {
namespace {

const std::string kAvrasm22Listing =
    "\nAVRASM ver. 2.2.7  main.asm Sat Jul 08 00:55:30 2023\n\n"
    "main.asm(15): Including file 'defs.asm'\n"
    "main.asm(40): warning: Register r16 already defined: .dseg\n" +
    Avrasm22("", "; Data: the variables") + Avrasm22("", ".DSEG") +
    Avrasm22("000060", "state:   .BYTE 1        ; mode: 0 or 1") +
    Avrasm22("000061", "buf:     .BYTE 4") + Avrasm22("", "") +
    Avrasm22("", ".CSEG") + Avrasm22("000000 c001", "    rjmp reset") +
    Avrasm22("", "reset:") + Avrasm22("000001 e000", "    ldi r16, 0") +
    "main.asm(52): warning: not judged: .eseg\n" +
    Avrasm22("000002 9300 0060", "    sts state, r16") + Avrasm22("", ".ESEG") +
    "000000 41\n000001 42\n" + Avrasm22("000002 43", "name:  .DB \"ABC\"") +
    Avrasm22("000003 01 02", "table: .DB 1, 2, 3, 4") + "000005 03 04\n" +
    Avrasm22("", ".DSEG ; still data: until .cseg") +
    "\n\nRESOURCE USE INFORMATION\n------------------------\n\n"
    ".dseg memory usage only counts static data declared with .byte\n\n"
    "\"ATmega328P\" register use summary:\n"
    "r16:   2 r17:   0 r18:   0\n"
    "Registers used: 1 out of 35 (2.9%)\n"
    "[.dseg] 0x000060 0x000065      0      5      5    2048   0.2%\n"
    "[.eseg] 0x000000 0x000007      0      7      7    1024   0.7%\n\n"
    "Assembly complete, 0 errors, 2 warnings\n";

const std::string kAvrasm21Listing =
    "\nAVRASM ver. 2.1.30  C:\\fw\\List\\fw.asm Thu Apr 12 20:19:10 2018\n\n"
    "C:\\fw\\List\\fw.asm(1073): warning: Register r5 already defined\n" +
    Avrasm21("", "") + Avrasm21("", ";CodeVisionAVR C Compiler: V2.05") +
    Avrasm21("", "\t.DSEG") + Avrasm21("", "_count:") +
    Avrasm21("000100", "\t.BYTE 0x2") + Avrasm21("", "_flags:") +
    Avrasm21("000102", "\t.BYTE 0x1") + Avrasm21("", "\t.ESEG") +
    Avrasm21("", "_limit:") + "000000 0a\n" +
    Avrasm21("000001 0b", "\t.DB  0xA,0xB") + Avrasm21("", "\t.CSEG") +
    Avrasm21("", "_main:") + Avrasm21("                +", "") +
    Avrasm21("000010 e0a0     +", "LDI R26 , LOW ( 0x0 )") +
    Avrasm21("000011 940c 0086", "\tJMP  _main") +
    "\n\nRESOURCE USE INFORMATION\n------------------------\n"
    ".dseg memory usage only counts static data declared with .byte\n"
    "r16:   2 r17:   0\n";

const std::string kAvraListing =
    "\nAVRA   Ver. 1.4.2 blink.asm Fri Dec 11 04:02:35 2026\n\n\n"
    "         ; blink.asm: the .dseg holds the counters\n"
    "          .dseg\n"
    "          .org 0x0100\n"
    "D:000100    toggles:    .byte 2         ; count: since reset\n"
    "          scratch:\n"
    "D:000103                .byte 8\n"
    "          .eseg\n"
    "          period:     .db 250, 1      ; delay\n"
    "E:000000 FA01\n"
    "          .cseg\n"
    "C:000000 c000      reset:      rjmp main\n"
    "C:000001 940c 0000 main:\tjmp main\n"
    "          .eseg\n"
    "          msg: .db \"Hi\", 0\n"
    "E:000001 486900 ; zero byte added\n"
    "Used memory blocks:\n"
    "   code      :  Start = 0x0000, End = 0x0003, Length = 0x0004\n"
    "\n\nSegment usage:\n"
    "   Data      :        11 bytes\n"
    "\nAssembly completed with no errors.\n";

const std::string kGavrasmListing =
    "gavrasm Gerd's AVR assembler version 5.4 (C)2022 by DG4FAC\n"
    "----------------------------------------------------------\n\n"
    "Path:        /home/user/fw/\n"
    "Source file: fw.asm\n"
    "Hex file:    fw.hex\n"
    "Eeprom file: fw.eep\n"
    "Compiled:    14.06.2023, 22:56:32\n"
    "Pass:        2\n\n"
    "     1: ; thermostat: settings\n"
    "     2: .DSEG\n"
    "     3: state:   .BYTE 1 ; mode: 0 or 1\n"
    "     4: \n"
    " -> Warning 009: Include defs not necessary, using internal values!\n"
    "   File: /home/user/fw/fw.asm, Line: 5\n"
    "   Source line: .INCLUDE \"tn2313Adef.inc\"\n"
    "     5: buf:     .BYTE 4\n"
    "     6: .ESEG\n"
    "     7: info:  .DB \"AB\"\n"
    "        000000 41 42\n"
    "     8: .CSEG\n"
    "     9: 000000   C000  rjmp main\n"
    "    10: main:\n"
    "  Including file sub.asm\n"
    "    11: 000001   9508  ret\n"
    "    12: .ESEG\n\n"
    "List of symbols:\n"
    "Type nDef nUsed             Decimalval           Hexval Name\n"
    "  L     1     1                      1               01 MAIN\n\n"
    "List of macros:\n"
    "   No macros.\n\n"
    "Program             :        2 words.\n"
    "Eeprom space        :        2 bytes.\n"
    "Compilation completed, no errors.\n";

const std::string kXasmavrHeading =
    "\fAVR Macro-Assembler, Version 2.1              29/12/2024  PAGE   1\n"
    "Test: EEPROM tables     ;\n\n"
    " LOC       OBJ                   LINE   SOURCE\n\n";

const std::string kXasmavrListing =
    kXasmavrHeading + Xasm("", 1, "; settings: here") + Xasm("", 2, ".DSEG") +
    Xasm(" 00002000                  :D", 3, "_state:") +
    Xasm(" 00002000                  :D", 4, "\t.BYTE 1") +
    Xasm(" 00002001                  :D +", 5, "_buf:\t.BYTE 4") +
    Xasm("", 6, ".ESEG") +
    Xasm(" 00001000  01 02 03 04     :E", 7, "_table:\t.DB 1,2,3,4,5,6") +
    " 00001004  05 06           :E\n" + kXasmavrHeading +
    Xasm(" 00001006                  :E", 8, "_end:") + Xasm("", 9, ".CSEG") +
    Xasm(" 00000000  0C 94 00 00     :C", 10, "start:\tjmp start") +
    Xasm("", 11, ".ESEG") +
    "\nUSER SYMBOLS\n\n"
    "_buf . . . . . . . . .  00002001 D  _end . . . .  00001006 E\n\n"
    " Info - Memory segments organization\n"
    "        DSEG: Start = 0x00002000  End = 0x00002005  Size = 5 byte(s)\n\n"
    "ASSEMBLY COMPLETE,   NO ERRORS\n";

// Listings that leave out a segment directive the assembler obeyed, as
// AVRASM2 leaves out the last line of an include without a line end: the
// columns of the lines that follow prove the segment.
const std::string kAvrasm22Unswitched =
    "\nAVRASM ver. 2.2.6  uno.asm Tue Feb 13 10:00:00 2018\n\n" +
    Avrasm22("", ".dseg") +
    Avrasm22("00018a", "ram_newest: .byte 4") +
    Avrasm22("", ".include \"words/latest.asm\"") +
    Avrasm22("", "VE_LATEST:") + Avrasm22("00072c ff06", "    .dw $ff06") +
    Avrasm22("00072d 0004", "XT_LATEST: .dw PFA_LATEST") +
    Avrasm22("", ".dseg") + Avrasm22("00018e", "ram_latest: .byte 2") +
    Avrasm22("", "HERESTART:") + Avrasm22("", ".eseg") +
    Avrasm22("000000 01 02", "table: .db 1, 2") +
    Avrasm22("", "PFA_LATEST:") + Avrasm22("00072e 940c 0000", "    jmp 0") +
    "\nRESOURCE USE INFORMATION\n";

// AVRASM 1.x: the source text in column 10, code words running past it.
const std::string kAvrasm1Unswitched =
    "\nAVRASM ver. 1.77.3  C:\\proj\\main.asm Sun Jan 02 10:00:00 2005\n\n" +
    Row("", 10, ".DSEG") + Row("000060", 10, "counter: .BYTE 2") +
    Row("", 10, "_main:") + "000000 940c 00b7 \tJMP  _main\n" +
    "000002 e0a0 \tLDI R26,0\n" + Row("", 10, ".ESEG") +
    Row("000000 0a", 10, "limit: .DB 10") + Row("", 10, ".CSEG") +
    "000003 cfff \tRJMP _main\n";

const std::string kAvraUnswitched =
    "\nAVRA   Ver. 1.4.2 fw.asm Fri Dec 11 04:02:35 2026\n\n"
    "          .dseg\n"
    "D:000100    v:    .byte 1\n"
    "          code_label:\n"
    "C:000010 c000      rjmp code_label\n"
    "          lost_var:\n"
    "D:000101          .byte 2\n"
    "          e_value:\n"
    "E:000000 07\n"
    "Segment usage:\n";

const std::string kGavrasmUnswitched =
    "gavrasm Gerd's AVR assembler version 5.4 (C)2022 by DG4FAC\n"
    "----------------------------------------------------------\n\n"
    "     2: .DSEG\n"
    "     3: state:   .BYTE 1\n"
    "     4: .ESEG\n"
    "     5: info:  .DB 1, 2\n"
    "        000000 01 02\n"
    "     6: main:\n"
    "     7: 000000   C000  rjmp main\n"
    "     8: far:\n"
    "     9: 000001   940C  jmp far\n"
    "        000002   0001\n"
    "List of symbols:\n";

const std::string kXasmavrUnswitched =
    kXasmavrHeading + Xasm("", 2, ".DSEG") +
    Xasm(" 00002000                  :D", 3, "_state:\t.BYTE 1") +
    Xasm("", 4, "_code:") +
    Xasm(" 00000000  0C 94 00 00     :C", 5, "\tjmp _code") +
    Xasm("", 6, "_lost:") + Xasm(" 00002001                  :D", 7, "\t.BYTE 2") +
    Xasm("", 8, "_ee:") + Xasm(" 00001000  05              :E", 9, "\t.DB 5") +
    // A line number wider than its column pushes the source text right.
    " 00002003                  :D  1000000   _wide:\t.BYTE 1\n"
    "\nUSER SYMBOLS\n";

// The listing's lines from the one that contains `first` to the one that
// contains `last`, each ended by CR LF: what a block holds.
std::string Lines(const std::string& listing,
                  std::initializer_list<std::string_view> wanted) {
  std::string block;
  for (std::string_view part : wanted) {
    std::size_t at = listing.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    if (at == std::string::npos) continue;
    std::size_t begin = listing.rfind('\n', at);
    begin = begin == std::string::npos ? 0 : begin + 1;
    std::size_t end = listing.find('\n', at);
    block.append(listing, begin, end - begin).append("\r\n");
  }
  return block;
}

struct Scanned {
  std::string assembler;
  std::string dseg;
  std::string eseg;
};

Scanned ScanLabelsOnly(std::string_view listing,
                       std::size_t buffer = LineReader::kDefaultBufferSize) {
  StringLineReader reader(listing, buffer);
  Scanned scanned;
  scanned.assembler =
      ScanListingLabelsOnly(&reader, &scanned.dseg, &scanned.eseg);
  return scanned;
}

TEST(ScanListingLabelsOnly, KeepsTheLabelLinesAloneOfEachAssembler) {
  struct Case {
    const char* name;
    const std::string& listing;
    const char* assembler;
    std::string dseg;
    std::string eseg;
  };
  const Case cases[] = {
      // The messages hold colons and a directive, the summary register
      // counts and ".dseg"; data bytes printed above a statement belong to
      // the one before it.
      {"AVRASM2 2.2", kAvrasm22Listing, "AVRASM2 2.2.7",
       Lines(kAvrasm22Listing, {"state:", "buf:"}),
       Lines(kAvrasm22Listing, {"name:", "table:", "000005 03 04"})},
      // A label on a line of its own; a macro mark; the source column of
      // version 2.1.
      {"AVRASM2 2.1", kAvrasm21Listing, "AVRASM2 2.1.30",
       Lines(kAvrasm21Listing, {"_count:", "_flags:"}),
       Lines(kAvrasm21Listing, {"_limit:", "000000 0a"})},
      // The address column's colon; the data of a .db on the line under it;
      // a remark of the assembler's after data bytes.
      {"avra", kAvraListing, "avra 1.4.2",
       Lines(kAvraListing, {"toggles:", "scratch:"}),
       Lines(kAvraListing, {"period:", "E:000000 FA01", "msg:", "486900"})},
      // The line numbers' colons, the warnings' File: and Source line:, and
      // the tables after a program that ends in the EEPROM segment.
      {"gavrasm", kGavrasmListing, "gavrasm 5.4",
       Lines(kGavrasmListing, {"state:", "buf:"}),
       Lines(kGavrasmListing, {"info:", "000000 41 42"})},
      // The title of every page holds a colon; the segment marks hold one
      // too.
      {"XASMAVR", kXasmavrListing, "XASMAVR 2.1",
       Lines(kXasmavrListing, {"_state:", "_buf:"}),
       Lines(kXasmavrListing, {"_table:", "00001004  05 06", "_end:"})},
      // A label on its own line lies where the code word under it lies;
      // a directive between them decides instead.
      {"AVRASM2 2.2, a .cseg left out", kAvrasm22Unswitched, "AVRASM2 2.2.6",
       Lines(kAvrasm22Unswitched, {"ram_newest:", "ram_latest:", "HERESTART:"}),
       Lines(kAvrasm22Unswitched, {"table:"})},
      {"AVRASM 1.x, a .cseg left out", kAvrasm1Unswitched, "AVRASM2 1.77.3",
       Lines(kAvrasm1Unswitched, {"counter:"}),
       Lines(kAvrasm1Unswitched, {"limit:"})},
      // Segment marks prove the data and EEPROM segments too, also where
      // the code segment is in force.
      {"avra, switches left out", kAvraUnswitched, "avra 1.4.2",
       Lines(kAvraUnswitched, {"v:", "lost_var:"}),
       Lines(kAvraUnswitched, {"e_value:", "E:000000 07"})},
      // Data bytes confirm the EEPROM segment; code words end it, also the
      // second word of an instruction on a line of its own.
      {"gavrasm, a .CSEG left out", kGavrasmUnswitched, "gavrasm 5.4",
       Lines(kGavrasmUnswitched, {"state:"}),
       Lines(kGavrasmUnswitched, {"info:", "000000 01 02"})},
      {"XASMAVR, switches left out", kXasmavrUnswitched, "XASMAVR 2.1",
       Lines(kXasmavrUnswitched, {"_state:", "_lost:", "_wide:"}),
       Lines(kXasmavrUnswitched, {"_ee:"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::string_view ends : {"\n", "\r\n"}) {
      SCOPED_TRACE(ends.size() == 1 ? "LF" : "CR LF");
      std::string listing;
      for (char ch : c.listing) {
        if (ch == '\n') {
          listing += ends;
        } else {
          listing += ch;
        }
      }
      // A small buffer hands the lines out a few at a time.
      for (std::size_t buffer :
           {LineReader::kDefaultBufferSize, std::size_t{16}}) {
        Scanned scanned = ScanLabelsOnly(listing, buffer);
        EXPECT_EQ(scanned.assembler, c.assembler);
        EXPECT_EQ(scanned.dseg, c.dseg);
        EXPECT_EQ(scanned.eseg, c.eseg);
      }
    }
  }
}

TEST(ScanListingLabelsOnly, UnknownListingGetsThePlainMap) {
  // GNU as, whose listings have no .dseg or .eseg, and listings that name a
  // known assembler only in a file name or too far down.
  const std::string listings[] = {
      "GAS LISTING /tmp/ccx.s \t\t\tpage 1\n\n\n   1              \t.file "
      "\"eeprom.c\"\n   2              __SP_H__ = 0x3e\n",
      "; avrasm2.lst\n.dseg\nD:000100 v: .byte 1\n",
      "\n\n\n\n\nAVRASM ver. 2.2.7  main.asm\n.dseg\nx: .byte 1\n",
      "",
  };
  for (const std::string& listing : listings) {
    SCOPED_TRACE(listing);
    Scanned scanned = ScanLabelsOnly(listing);
    StringLineReader reader(listing);
    std::string dseg, eseg;
    ScanListing(&reader, &dseg, &eseg);
    EXPECT_EQ(scanned.assembler, "");
    EXPECT_EQ(scanned.dseg, dseg);
    EXPECT_EQ(scanned.eseg, eseg);
  }
}

TEST(ScanListingLabelsOnly, SourceColumnOfAnUnseenVersionIsReadFromTheListing) {
  // A version that puts the source text in column 25; the program is read
  // there, not in the column of the versions known.
  const std::string listing =
      "\nAVRASM ver. 2.9.0  main.asm Mon Jan 01 00:00:00 2035\n\n" +
      Row("", 25, ".dseg") + Row("000100", 25, "v: .byte 1") +
      Row("000101", 25, "w:") + Row("", 25, ".cseg");
  Scanned scanned = ScanLabelsOnly(listing);
  EXPECT_EQ(scanned.assembler, "AVRASM2 2.9.0");
  EXPECT_EQ(scanned.dseg, Lines(listing, {"v: .byte", "w:"}));
}

TEST(ScanListingLabelsOnly, DamagedLinesAreNotSourceLines) {
  // Binary bytes, NULs and lone CRs in the middle of an AVRASM2 listing:
  // whatever fits no line of its layout is never judged, and lines around
  // it are read as before.
  std::string junk("\x00\x01:\xff.dseg\r\x0c\x00\x00 :x\r", 17);
  const std::string listing =
      "\nAVRASM ver. 2.1.30  fw.asm\n\n" + Avrasm21("", ".DSEG") + junk + "\n" +
      Avrasm21("000100", "a: .BYTE 1") + junk + Avrasm21("", ".CSEG") + junk +
      "\n" + Avrasm21("", "c:") + "000102:  x: .eseg\n";
  Scanned scanned = ScanLabelsOnly(listing);
  EXPECT_EQ(scanned.dseg, Lines(listing, {"a: .BYTE"}));
  EXPECT_EQ(scanned.eseg, "");
}

TEST(SourceFilter, StopsAtTheEndOfTheProgram) {
  std::unique_ptr<ListingLayout> layout = RecogniseLayout(kAvraListing);
  ASSERT_NE(layout, nullptr);
  std::string dseg, eseg;
  SourceFilter filter(*layout, &dseg, &eseg);
  std::size_t end = kAvraListing.find("Used memory blocks:");
  EXPECT_TRUE(filter.Lines(std::string_view(kAvraListing).substr(0, end)));
  EXPECT_FALSE(filter.Lines(std::string_view(kAvraListing).substr(end)));
  // Nothing after the end is judged, whatever comes.
  EXPECT_FALSE(filter.Lines("          .dseg\n          late:\n"));
  EXPECT_EQ(dseg.find("late:"), std::string::npos);
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// The blocks SourceFilter makes of `listing` in one piece.
Scanned Filter(const std::string& listing, LineSearch search) {
  std::unique_ptr<ListingLayout> layout = RecogniseLayout(listing);
  Scanned scanned;
  if (layout == nullptr) return scanned;
  scanned.assembler = layout->Name();
  SourceFilter filter(*layout, &scanned.dseg, &scanned.eseg, search);
  filter.Lines(listing);
  return scanned;
}

TEST(SourceFilter, EverySearchGivesTheBlocksOfReadingEveryLine) {
  // Code lines of each layout, of many lengths, so that directives, comments
  // and line ends fall on every place in a block of 64 bytes: comments with
  // directive words, a "." with a "g" four on that starts no directive, and
  // a label. Put after the fixture's code-segment directive, they change
  // nothing in its map, however the code segment is passed over; nor do
  // lines laid out as program lines after the end of the program.
  const auto text = [](int i) {
    std::string pad(static_cast<std::size_t>(i % 23), ' ');
    switch (i % 4) {
      case 0:
        return pad + "nop ; x.dseg: " + std::string(i % 37, 'g');
      case 1:
        return pad + "ldi r16, low(x.yyyg)";
      case 2:
        return "l" + std::to_string(i) + ":" + pad + "rjmp l0 ;.eseg";
      default:
        return pad + "; .DSEG and more" + std::string(i % 29, '.');
    }
  };
  struct Case {
    const std::string& listing;
    std::string code_directive;
    std::string (*row)(int i, const std::string& text);
  };
  const Case cases[] = {
      {kAvrasm22Listing, Avrasm22("", ".CSEG"),
       [](int i, const std::string& t) {
         return Avrasm22(i % 2 ? "" : "00abcd 9508", t);
       }},
      {kAvrasm21Listing, Avrasm21("", "\t.CSEG"),
       [](int i, const std::string& t) {
         return Avrasm21(i % 2 ? "" : "00abcd 940c 0086", t);
       }},
      {kAvraListing, "          .cseg\n",
       [](int i, const std::string& t) {
         return (i % 2 ? "         " : "C:00abcd 9508      ") + t + "\n";
       }},
      {kGavrasmListing, "     8: .CSEG\n",
       [](int i, const std::string& t) {
         return "  " + std::to_string(1000 + i) + ": " +
                (i % 2 ? "" : "00ABCD   9508  ") + t + "\n";
       }},
      {kXasmavrListing, Xasm("", 9, ".CSEG"),
       [](int i, const std::string& t) {
         return Xasm(i % 2 ? "" : " 00000100  00 00           :C", 100 + i, t);
       }},
  };
  for (const Case& c : cases) {
    std::size_t at = c.listing.find(c.code_directive);
    ASSERT_NE(at, std::string::npos) << c.code_directive;
    at += c.code_directive.size();
    const Scanned fixture = Filter(c.listing, LineSearch::kLineByLine);
    std::string code;
    for (int i = 0; i < 300; ++i) {
      code += c.row(i, text(i));
      for (std::string_view ends : {"\n", "\r\n"}) {
        // After the program, lines laid out as program lines are never
        // read: the search stops at the line that ends the program.
        std::string listing = c.listing.substr(0, at) + code +
                              c.listing.substr(at) + c.row(1, ".dseg") +
                              c.row(0, "late: .byte 1");
        if (ends.size() == 2) {
          std::string crlf;
          for (char ch : listing) {
            if (ch == '\n') crlf += '\r';
            crlf += ch;
          }
          listing = crlf;
        }
        SCOPED_TRACE(fixture.assembler + ", " + std::to_string(i + 1) +
                     " code lines");
        const Scanned every_line = Filter(listing, LineSearch::kLineByLine);
        if (ends.size() == 1) {
          ASSERT_EQ(every_line.dseg, fixture.dseg);
          ASSERT_EQ(every_line.eseg, fixture.eseg);
        }
        for (LineSearch search : {LineSearch::kSkipPlain, LineSearch::kSkipSse2,
                                  LineSearch::kSkipSimd}) {
          const Scanned skipping = Filter(listing, search);
          ASSERT_EQ(skipping.dseg, every_line.dseg);
          ASSERT_EQ(skipping.eseg, every_line.eseg);
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorvane
