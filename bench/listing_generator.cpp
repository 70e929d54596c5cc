/*
 * Generates synthetic AVR assembler listings of a requested size from a seeded splitmix64 stream,
 * either in a plain layout or laid out like one of several assemblers' listings. MakeListing
 * builds a ListingGenerator and calls Append, which writes a header once and then random sections
 * until the requested size is reached; it then truncates a plain listing or lets Finish add the
 * style's footer. Each section is a run of code lines, or a .dseg/.eseg block closed by .cseg.
 * Plain lines are written directly, while styled lines are built as a Columns value plus source
 * text in source_ and laid out by AppendProgramLine and AppendDataAlone. The counters
 * code_address_, data_address_ and eeprom_address_ advance with each instruction or reservation
 * and feed the footer totals, while line_number_, page_ and page_lines_ track numbering and
 * paging.
 */
#include "bench/listing_generator.h"

#include <string_view>

namespace quorvane {

namespace {

// Where the source text starts on a listing line, after address and code.
constexpr std::size_t kSourceColumn = 17;

// Mnemonics for instruction lines. The same 27 names feed the AVRASM2 instruction summary, whose
// fixed text says 27 are used, and none is longer than the 6-column width that summary pads names
// to.
const char* const kMnemonics[] = {
    "rjmp", "rcall", "ldi", "mov",  "lds", "sts", "sbrs", "breq", "brne",
    "cpi",  "out",   "in",  "push", "pop", "ret", "nop",  "add",  "adc",
    "sub",  "andi",  "ori", "lpm",  "st",  "ld",  "adiw", "sbiw", "reti"};
// Operand texts are picked independently of the mnemonic, so a pair need not form a real
// instruction.
const char* const kOperands[] = {"r16, 0x3F",  "r24",     "main",
                                 "loop_1",     "X+, r0",  "Z, r0",
                                 "PORTB, r16", ".+2",     "r30, low(2*table)",
                                 "r17, SREG",  "wait_ms", "Y+3, r24",
                                 "r26, 1"};
// Comment words, several holding colons, semicolons, dots or segment names, so comment text
// contains characters that elsewhere mark labels, separators or directives.
const char* const kWords[] = {
    "count",  "wait",  "note:",  "e.g.",  "see .dseg above", "UART",
    "12:30",  "init.", "1..255", "ESEG?", "TODO: fix",       "x.cseg",
    "buffer", "the",   "flag",   "time:", "\xc2\xb5s",       "(.eseg)",
    "reset",  "a;b",   "loop",   "Done.", "ratio 1:4",       "tx"};
// Label and symbol names; callers append a suffix to each, a hex byte for labels and the row index
// for footer symbols.
const char* const kNames[] = {"counter",  "rx_buf", "TxHead", "state",
                              "ee_magic", "Timer0", "flags",  "LOOP",
                              "main",     "isr_t1", "Table",  "x"};
// Code-segment directives. AppendStyledCodeLine recognises the .db and .dw entries by their first
// three characters and gives them data words, and a .def entry may draw a message.
const char* const kCodeDirectives[] = {
    ".def tmp = r16", ".equ BAUD = 9600",
    ".org 0x0034",    ".include \"m328Pdef.inc\"",
    ".macro DELAY",   ".endm",
    ".db \"ok\", 0",  ".set N = 4",
    ".dw main"};

}  // namespace

// Advances state_ by a fixed increment and mixes the result through two multiply-xorshift rounds.
// Every call changes state_, so the order of calls fixes the whole listing.
std::uint64_t ListingGenerator::Next() {
  // splitmix64: tiny, fast and fully specified.
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

std::uint32_t ListingGenerator::Below(std::uint32_t n) {
  // Scales the top 32 bits of a draw to [0, n) by multiply and shift: top bits 0x80000000 with n =
  // 100 give (0x80000000 * 100) >> 32 = 50. The result never reaches n, and n = 0 gives 0.
  return static_cast<std::uint32_t>(((Next() >> 32) * n) >> 32);
}

void ListingGenerator::Append(std::size_t bytes, std::string* out) {
  // The target is measured from the current size, so out may already hold text. Sections are
  // written whole, so the loop usually overshoots the target by part of a section.
  std::size_t target = out->size() + bytes;
  // The header goes only before the first section of the first call; plain listings get none.
  if (!started_ && style_ != ListingStyle::kPlain) AppendHeader(out);
  started_ = true;
  while (out->size() < target) AppendSection(out);
}

void ListingGenerator::AppendSection(std::string* out) {
  // The line-end choice is redrawn for every section, so one listing mixes CRLF and LF sections.
  crlf_ = Percent(60);
  // Label-heavy listings have fewer code parts and tables a dozen times as
  // long.
  bool heavy = shape_ == ListingShape::kLabelHeavy;
  // Multiplier for data block lengths: 12 in label-heavy listings, so a first block runs 2 to 289
  // lines instead of 2 to 25.
  std::uint32_t table = heavy ? 12 : 1;
  std::uint32_t kind = Below(100);
  // The plain style's lines, or the assembler's.
  bool plain = style_ == ListingStyle::kPlain;
  // Each emitter picks the plain or the styled writer, so the section logic below serves both
  // layouts.
  const auto code = [&] {
    plain ? AppendCodeLine(out) : AppendStyledCodeLine(out);
  };
  const auto data = [&] {
    plain ? AppendDataLine(out) : AppendStyledDataLine(out);
  };
  const auto eeprom = [&] {
    plain ? AppendEepromLine(out) : AppendStyledEepromLine(out);
  };
  const auto directive = [&](const char* name) {
    plain ? AppendDirective(name, out) : AppendStyledDirective(name, out);
  };
  // Draws below 84 (74 when label-heavy) make a code run of 40 to 299 lines; the rest make a data
  // section.
  if (kind < (heavy ? 74u : 84u)) {
    for (std::uint32_t n = 40 + Below(260); n > 0; --n) code();
    return;
  }
  // Of the remaining draws, 84 to 93 open with .dseg and 94 to 99 with .eseg; label-heavy listings
  // use 74 to 87 and 88 to 99.
  bool data_first = kind < (heavy ? 88u : 94u);
  directive(data_first ? ".dseg" : ".eseg");
  for (std::uint32_t n = 2 + Below(24 * table); n > 0; --n) {
    data_first ? data() : eeprom();
  }
  // When Percent(30) holds, the other segment follows with a shorter block, 2 to 13 lines (2 to
  // 145 when label-heavy).
  if (Percent(30)) {
    directive(data_first ? ".eseg" : ".dseg");
    for (std::uint32_t n = 2 + Below(12 * table); n > 0; --n) {
      data_first ? eeprom() : data();
    }
  }
  // Every data section returns to .cseg, so the next section's code lines sit in the code segment.
  directive(".cseg");
}

void ListingGenerator::AppendCodeLine(std::string* out) {
  // kind selects the line: below 62 an instruction, 62 to 71 a label, 72 to 82 a comment, 83 to 91
  // a directive, and 92 to 99 an empty line, padded or not.
  std::uint32_t kind = Below(100);
  std::size_t start = out->size();
  if (kind < 62) {
    // address_ counts words; each emitted word advances it by one.
    AppendHex(address_, 6, out);
    out->push_back(' ');
    AppendHex(static_cast<std::uint32_t>(Next()), 4, out);
    address_ += 1;
    if (Percent(20)) {
      out->push_back(' ');
      AppendHex(static_cast<std::uint32_t>(Next()), 4, out);
      address_ += 1;
    }
    // Pads the address and code columns out to the source column: one word uses 11 characters and
    // gets 6 blanks, two words use 16 and get 1.
    out->append(kSourceColumn - (out->size() - start), ' ');
    out->append(Percent(50) ? "\t" : "  ");
    AppendMixedCase(Pick(kMnemonics), out);
    out->append(Percent(50) ? "\t" : "    ");
    out->append(Pick(kOperands));
    if (Percent(45)) AppendComment(out);
  } else if (kind < 72) {
    out->append(kSourceColumn, ' ');
    out->append(Pick(kNames));
    out->push_back('_');
    // Labels get a two-digit hex suffix from 00 to ff.
    AppendHex(Below(256), 2, out);
    out->push_back(':');
    if (Percent(30)) AppendComment(out);
  } else if (kind < 83) {
    out->append(kSourceColumn, ' ');
    AppendComment(out);
  } else if (kind < 92) {
    out->append(kSourceColumn, ' ');
    if (Percent(30)) out->push_back('\t');
    out->append(Pick(kCodeDirectives));
    if (Percent(30)) AppendComment(out);
  } else if (Percent(50)) {
    out->append(kSourceColumn, ' ');
  }
  AppendLineEnd(out);
}

void ListingGenerator::AppendDataLine(std::string* out) {
  std::uint32_t kind = Below(100);
  bool heavy = shape_ == ListingShape::kLabelHeavy;
  // In label-heavy listings most data lines (kind below 85) carry an address column, otherwise
  // only kind below 10. Because the same kind also picks the content, addressed lines in the plain
  // shape are always .byte reservations.
  if (heavy ? kind < 85 : kind < 10) {
    // The address column of some assemblers holds a colon of its own.
    out->append("D:");
    // The code counter address_ is folded into 0x100 to 0x8ff. Data lines never advance it.
    AppendHex(0x100 + address_ % 0x800, 6, out);
    out->append("    ");
  } else {
    out->append(kSourceColumn, ' ');
  }
  // Below 60 a labelled .byte of 01 to 20 hex bytes, 60 to 74 a label alone, 75 to 87 an .org, and
  // the rest an unlabelled .byte 8.
  if (kind < 60) {
    out->append(Pick(kNames));
    out->append(Percent(50) ? ":\t" : ":    ");
    AppendMixedCase(".byte ", out);
    AppendHex(1 + Below(32), 2, out);
  } else if (kind < 75) {
    out->append(Pick(kNames));
    out->push_back(':');
  } else if (kind < 88) {
    out->append(".org 0x0100");
  } else {
    out->append("\t.byte 8");
  }
  if (Percent(40)) AppendComment(out);
  AppendLineEnd(out);
}

void ListingGenerator::AppendEepromLine(std::string* out) {
  std::uint32_t kind = Below(100);
  // kind below 55 gives a labelled .db, 55 to 69 an address-and-bytes line with no source, 70 to
  // 84 a .dw, and the rest padding alone.
  if (kind < 55) {
    out->append(kSourceColumn, ' ');
    out->append(Pick(kNames));
    out->append(": ");
    AppendMixedCase(".db ", out);
    out->append("0x12, 0x34");
  } else if (kind < 70) {
    out->append("E:");
    // The EEPROM address is address_ folded into 0 to 0x3ff.
    AppendHex(address_ % 0x400, 6, out);
    out->append(" 12 34");
  } else if (kind < 85) {
    out->append(kSourceColumn, ' ');
    out->append(".dw 0xffff");
  } else {
    out->append(kSourceColumn, ' ');
  }
  if (Percent(40)) AppendComment(out);
  AppendLineEnd(out);
}

void ListingGenerator::AppendDirective(const char* name, std::string* out) {
  out->append(kSourceColumn, ' ');
  if (Percent(25)) out->push_back('\t');
  AppendMixedCase(name, out);
  if (Percent(30)) AppendComment(out);
  AppendLineEnd(out);
}

void ListingGenerator::AppendComment(std::string* out) {
  // A tab or two blanks precede the semicolon, then 1 to 6 words follow, each with a blank after
  // it, so every comment ends in a trailing blank.
  out->append(Percent(50) ? "\t; " : "  ; ");
  for (std::uint32_t n = 1 + Below(6); n > 0; --n) {
    out->append(Pick(kWords));
    out->push_back(' ');
  }
}

void ListingGenerator::AppendMixedCase(const char* text, std::string* out) {
  // Mostly all lower or all upper, sometimes each letter on its own.
  std::uint32_t style = Below(10);
  for (const char* p = text; *p != '\0'; ++p) {
    char c = *p;
    bool upper = style < 4 ? false : style < 8 ? true : Percent(50);
    // Only ASCII letters change; digits, dots and blanks pass through as they are.
    if (c >= 'a' && c <= 'z' && upper) c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z' && !upper) c = static_cast<char>(c - 'A' + 'a');
    out->push_back(c);
  }
}

void ListingGenerator::AppendHex(std::uint32_t value, int digits,
                                 std::string* out) {
  static const char kDigits[] = "0123456789abcdef";
  // Writes exactly `digits` hex digits, most significant first, dropping higher bits:
  // AppendHex(0x1234, 2, out) writes "34". With digits 0 nothing is written.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out->push_back(kDigits[(value >> shift) & 0xf]);
  }
}

void ListingGenerator::AppendLineEnd(std::string* out) {
  // One draw in 500 ends the line with a bare carriage return; otherwise the section's CRLF or LF
  // choice applies.
  if (Below(500) == 0) {
    out->push_back('\r');
  } else {
    out->append(crlf_ ? "\r\n" : "\n");
  }
}

// The assemblers' styles. Each line is built from its columns (address,
// code or data) and its source text, and printed as that assembler prints
// it; see the header comments in conversion/layouts/ for each layout.

namespace {

struct StyleName {
  ListingStyle style;
  const char* name;
};

// Maps each ListingStyle to its name. ParseListingStyle and ListingStyleName both scan this table
// linearly.
const StyleName kStyleNames[] = {{ListingStyle::kPlain, "plain"},
                                 {ListingStyle::kAvrasm21, "avrasm2-2.1"},
                                 {ListingStyle::kAvrasm22, "avrasm2-2.2"},
                                 {ListingStyle::kAvra, "avra"},
                                 {ListingStyle::kGavrasm, "gavrasm"},
                                 {ListingStyle::kXasmavr, "xasmavr"}};

// AVRASM2: where the source text starts; the macro mark stands just before.
constexpr std::size_t kAvrasm21Column = 17;
// The 2.2 layout puts source at column 33, so the macro mark stands at column 32.
constexpr std::size_t kAvrasm22Column = 33;
// avra: the segment mark, its colon, the address and a blank; then where the
// source text starts on a line with code, and on a line with an address
// alone.
constexpr std::size_t kAvraColumns = 9;
constexpr std::size_t kAvraCodeColumn = 19;
constexpr std::size_t kAvraAddressColumn = 12;
// XASMAVR: where the segment mark stands, where the line number ends, and
// how many lines a page holds.
constexpr std::size_t kXasmavrMarkColumn = 27;
constexpr std::size_t kXasmavrNumberEnd = 37;
// EndStyledLine starts a new page heading after this many counted lines.
constexpr std::uint32_t kXasmavrPageLines = 60;

const char* const kIncludes[] = {"m328Pdef.inc", "macros.inc", "uart.inc",
                                 "delay.inc", "tables.inc"};
// Warning texts shared by the header's include lines and by AppendMessage.
const char* const kAvrasm2Warnings[] = {
    "register r16 already has a name given by .def",
    ".cseg .db of an odd number of bytes: a zero byte is added",
    "value 300 does not fit in 8 bits and is cut",
};
// The 12 register names behind the AVRASM2 register summary, none longer than its 3-column width.
const char* const kRegisters[] = {"r0",  "r1",  "r16", "r17", "r18", "r24",
                                  "r25", "r30", "r31", "x",   "y",   "z"};

void AppendCased(std::uint32_t value, int digits, bool upper,
                 std::string* out) {
  // Works like AppendHex, keeping only the low `digits` hex digits, but the caller picks the
  // letter case.
  const char* digit_chars = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out->push_back(digit_chars[(value >> shift) & 0xf]);
  }
}

// `value` right-aligned in `width` columns.
void AppendDecimal(std::uint32_t value, std::size_t width, std::string* out) {
  std::string digits = std::to_string(value);
  // Numbers wider than `width` are written whole, not cut.
  if (digits.size() < width) out->append(width - digits.size(), ' ');
  out->append(digits);
}

// Blanks up to column `column` of the line that started at `start`, and at
// least one.
void PadTo(std::size_t start, std::size_t column, std::string* out) {
  std::size_t used = out->size() - start;
  // If the line already reaches the column, one blank still separates the fields, so columns never
  // run together.
  out->append(used < column ? column - used : 1, ' ');
}

// XASMAVR's data bytes, a blank after each, then its segment mark (":D")
// at the mark's column of the line that started at `start`.
void AppendXasmavrBytesAndMark(const std::uint8_t* bytes, int count,
                               char segment, std::size_t start,
                               std::string* out) {
  // Each byte takes three characters: two upper-case hex digits and a blank.
  for (int i = 0; i < count; ++i) {
    AppendCased(bytes[i], 2, true, out);
    out->push_back(' ');
  }
  // PadTo measures from the line start, so the mark lands at column 27 whatever came before it, or
  // one blank later if the line is already longer.
  PadTo(start, kXasmavrMarkColumn, out);
  out->push_back(':');
  out->push_back(segment);
}

}  // namespace

bool ParseListingStyle(std::string_view name, ListingStyle* style) {
  // Matching is exact and case-sensitive. On no match, *style is left unchanged and the function
  // returns false.
  for (const StyleName& entry : kStyleNames) {
    if (name == entry.name) {
      *style = entry.style;
      return true;
    }
  }
  return false;
}

const char* ListingStyleName(ListingStyle style) {
  for (const StyleName& entry : kStyleNames) {
    if (entry.style == style) return entry.name;
  }
  // A value not in the table, such as one cast from an integer, gets "?".
  return "?";
}

// What stands before the source text of a line.
struct ListingGenerator::Columns {
  // Segment letter: 'C' code, 'D' data, 'E' EEPROM. avra prints it, XASMAVR prints it as the mark,
  // and XASMAVR doubles the address only for 'C'.
  char segment = 'C';
  // When false, only the style's blank prefix, line number and source are printed, and address,
  // words and bytes are ignored.
  bool addressed = false;
  std::uint32_t address = 0;
  // Code words, or data bytes (as words in the code segment).
  int words = 0;
  std::uint16_t word[4] = {};
  int bytes = 0;
  // An EEPROM text holds 3 to 8 characters, one byte each, so it fills these eight bytes at most.
  std::uint8_t byte[8] = {};
  // AVRASM2 and XASMAVR print this as '+'; avra and gavrasm never show it.
  bool macro = false;
};

void ListingGenerator::AppendHeader(std::string* out) {
  // The header uses crlf_ as it stands before the first section redraws it; the avra and gavrasm
  // headers write their own fixed line ends.
  const char* end = crlf_ ? "\r\n" : "\n";
  switch (style_) {
    case ListingStyle::kPlain:
      return;
    case ListingStyle::kAvrasm21:
    case ListingStyle::kAvrasm22: {
      out->append(end);
      out->append(style_ == ListingStyle::kAvrasm21 ? "AVRASM ver. 2.1.42"
                                                    : "AVRASM ver. 2.2.8");
      out->append("  bench.asm Sat Dec 12 21:43:28 2026");
      out->append(end);
      out->append(end);
      // Writes 3 to 8 include lines, each followed, when Percent(40) holds, by a warning at a
      // random line of a random include file.
      for (std::uint32_t n = 3 + Below(6); n > 0; --n) {
        out->append("bench.asm(");
        out->append(std::to_string(1 + Below(400)));
        out->append("): Including file '");
        out->append(Pick(kIncludes));
        out->append("'");
        out->append(end);
        if (Percent(40)) {
          out->append(Pick(kIncludes));
          out->append("(");
          out->append(std::to_string(1 + Below(90)));
          out->append("): warning: ");
          out->append(Pick(kAvrasm2Warnings));
          out->append(end);
        }
      }
      return;
    }
    case ListingStyle::kAvra:
      out->append(
          "\nAVRA   Ver. 1.4.2 bench.asm Sat Dec 12 21:43:28 2026\n\n\n");
      return;
    case ListingStyle::kGavrasm:
      out->append(
          "gavrasm Gerd's AVR assembler version 5.4 (C)2022 by DG4FAC\n");
      // A rule of 58 dashes under the banner line.
      out->append(58, '-');
      out->append(
          "\n\nPath:        /home/dev/bench/\n"
          "Source file: bench.asm\n"
          "Hex file:    bench.hex\n"
          "Eeprom file: bench.eep\n"
          "Compiled:    12.12.2026, 21:43:28\n"
          "Pass:        2\n\n");
      return;
    case ListingStyle::kXasmavr:
      // XASMAVR's header is just its first page heading, which also resets the page line count.
      AppendPageHeading(out);
      return;
  }
}

void ListingGenerator::AppendPageHeading(std::string* out) {
  std::size_t start = out->size();
  // A form feed starts each page; the title is padded so that the page stamp begins at column 59.
  out->append("\fAVR Macro-Assembler, Version 2.1");
  PadTo(start, 59, out);
  out->append("12/12/2026  PAGE ");
  // page_ is printed before it is advanced.
  AppendDecimal(page_++, 3, out);
  out->append("\nBench: made-up firmware     ;\r\n\n");
  out->append(" LOC       OBJ                   LINE   SOURCE\n\n");
  // Lines written after a heading count toward the next page break starting from zero.
  page_lines_ = 0;
}

void ListingGenerator::EndStyledLine(std::string* out) {
  out->append(crlf_ ? "\r\n" : "\n");
  // Only XASMAVR pages: the 60th counted line since the last heading triggers a new one. Lines
  // written by AppendHeader or Finish bypass this count.
  if (style_ == ListingStyle::kXasmavr && ++page_lines_ >= kXasmavrPageLines) {
    AppendPageHeading(out);
  }
}

void ListingGenerator::AppendProgramLine(const Columns& columns,
                                         std::string_view source,
                                         std::string* out) {
  // Every source line gets the next number, even in styles that print no number. Extra lines from
  // AppendDataAlone, AppendMessage and gavrasm's second word do not take one.
  ++line_number_;
  std::size_t start = out->size();
  switch (style_) {
    case ListingStyle::kPlain:
      break;
    case ListingStyle::kAvrasm21:
    case ListingStyle::kAvrasm22: {
      std::size_t column =
          style_ == ListingStyle::kAvrasm21 ? kAvrasm21Column : kAvrasm22Column;
      if (columns.addressed) {
        AppendCased(columns.address, 6, false, out);
        for (int i = 0; i < columns.words; ++i) {
          out->push_back(' ');
          AppendCased(columns.word[i], 4, false, out);
        }
        for (int i = 0; i < columns.bytes; ++i) {
          out->push_back(' ');
          AppendCased(columns.byte[i], 2, false, out);
        }
      }
      // Pads so the macro mark falls at column - 1 and the source at column. For 2.1, a one-word
      // line uses 11 characters, gets 5 blanks, puts the mark at 16 and the source at 17.
      out->append(column - 1 - (out->size() - start), ' ');
      out->push_back(columns.macro ? '+' : ' ');
      break;
    }
    case ListingStyle::kAvra:
      if (columns.addressed) {
        out->push_back(columns.segment);
        out->push_back(':');
        AppendCased(columns.address, 6, true, out);
        for (int i = 0; i < columns.words; ++i) {
          out->push_back(' ');
          AppendCased(columns.word[i], 4, false, out);
        }
        // Code lines pad to column 19 and address-only lines to 12: "C:000010 1234" uses 13
        // characters and gets 6 blanks.
        PadTo(start, columns.words > 0 ? kAvraCodeColumn : kAvraAddressColumn,
              out);
      } else {
        out->append(kAvraColumns, ' ');
        // Statements stand a column further in than whole-line comments.
        if (!source.empty() && source[0] != ';') out->push_back(' ');
      }
      break;
    case ListingStyle::kGavrasm:
      // Every gavrasm line starts with its number right-aligned in 6 columns and ": ". Only code
      // lines add the address and first word.
      AppendDecimal(line_number_, 6, out);
      out->append(": ");
      if (columns.addressed && columns.words > 0) {
        AppendCased(columns.address, 6, true, out);
        out->append("   ");
        AppendCased(columns.word[0], 4, true, out);
        out->append("  ");
      }
      break;
    case ListingStyle::kXasmavr: {
      if (columns.addressed) {
        out->push_back(' ');
        // Code addresses count words, so XASMAVR doubles them to bytes: word address 0x10 prints
        // as 00000020. Data and EEPROM addresses print as they are.
        AppendCased(
            columns.segment == 'C' ? 2 * columns.address : columns.address, 8,
            true, out);
        out->append("  ");
        // Instructions as their bytes, lowest first.
        for (int i = 0; i < columns.words; ++i) {
          // For example, word 0x1234 prints as "34 12 ".
          AppendCased(columns.word[i] & 0xff, 2, true, out);
          out->push_back(' ');
          AppendCased(columns.word[i] >> 8, 2, true, out);
          out->push_back(' ');
        }
        AppendXasmavrBytesAndMark(columns.byte, columns.bytes,
                                  columns.segment, start, out);
        out->push_back(' ');
        out->push_back(columns.macro ? '+' : ' ');
      } else {
        out->append(kXasmavrNumberEnd - 6, ' ');
      }
      AppendDecimal(line_number_, 6, out);
      out->append("   ");
      break;
    }
  }
  out->append(source);
  EndStyledLine(out);
  // gavrasm prints an instruction's second word on a line of its own.
  if (style_ == ListingStyle::kGavrasm && columns.addressed &&
      columns.words > 1) {
    // The continuation is indented 8 blanks, past the 6-digit number and its ": ", and shows the
    // word at the next address.
    out->append(8, ' ');
    AppendCased(columns.address + 1, 6, true, out);
    out->append("   ");
    AppendCased(columns.word[1], 4, true, out);
    EndStyledLine(out);
  }
}

void ListingGenerator::AppendDataAlone(const Columns& columns,
                                       std::string* out) {
  // Prints the columns of a line that has no source and no line number; callers use it for words
  // or bytes placed beside or below a statement.
  std::size_t start = out->size();
  switch (style_) {
    case ListingStyle::kPlain:
      // The plain style prints nothing here, not even a line end.
      return;
    case ListingStyle::kAvrasm21:
    case ListingStyle::kAvrasm22:
      // Fields are lower-case and separated by blanks as on AVRASM2 statement lines, but nothing
      // pads them to the source column.
      AppendCased(columns.address, 6, false, out);
      for (int i = 0; i < columns.words; ++i) {
        out->push_back(' ');
        AppendCased(columns.word[i], 4, false, out);
      }
      for (int i = 0; i < columns.bytes; ++i) {
        out->push_back(' ');
        AppendCased(columns.byte[i], 2, false, out);
      }
      break;
    case ListingStyle::kAvra:
      // avra runs the data fields together after one blank, in upper case.
      out->push_back(columns.segment);
      out->push_back(':');
      AppendCased(columns.address, 6, true, out);
      out->push_back(' ');
      for (int i = 0; i < columns.words; ++i) {
        AppendCased(columns.word[i], 4, true, out);
      }
      for (int i = 0; i < columns.bytes; ++i) {
        AppendCased(columns.byte[i], 2, true, out);
      }
      break;
    case ListingStyle::kGavrasm:
      out->append(8, ' ');
      AppendCased(columns.address, 6, true, out);
      for (int i = 0; i < columns.words; ++i) {
        // Three blanks go before the first word and one before each later word, matching the
        // spacing of statement lines.
        out->append(i == 0 ? "   " : " ");
        AppendCased(columns.word[i], 4, true, out);
      }
      for (int i = 0; i < columns.bytes; ++i) {
        out->push_back(' ');
        AppendCased(columns.byte[i], 2, true, out);
      }
      break;
    case ListingStyle::kXasmavr:
      out->push_back(' ');
      // Unlike on statement lines, the address prints as it is and words print as whole 4-digit
      // values, not split into bytes.
      AppendCased(columns.address, 8, true, out);
      out->append("  ");
      for (int i = 0; i < columns.words; ++i) {
        AppendCased(columns.word[i], 4, true, out);
        out->push_back(' ');
      }
      AppendXasmavrBytesAndMark(columns.byte, columns.bytes, columns.segment,
                                start, out);
      break;
  }
  EndStyledLine(out);
}

void ListingGenerator::AppendMessage(std::string_view source,
                                     std::string* out) {
  // Only the styles where Avrasm2() holds, and gavrasm, print a message; any other style writes
  // nothing. The AVRASM2 form cites the current line number with one of three warning texts.
  if (Avrasm2()) {
    out->append("bench.asm(");
    out->append(std::to_string(line_number_));
    out->append("): warning: ");
    out->append(Pick(kAvrasm2Warnings));
    EndStyledLine(out);
  } else if (style_ == ListingStyle::kGavrasm) {
    // gavrasm's message takes three lines: the warning, the file and line, and the source line
    // echoed back.
    out->append(" -> Warning 004: Odd number of bytes on the line, ");
    out->append("a zero byte is added!");
    EndStyledLine(out);
    out->append("   File: /home/dev/bench/bench.asm, Line: ");
    out->append(std::to_string(line_number_));
    EndStyledLine(out);
    out->append("   Source line: ");
    out->append(source);
    EndStyledLine(out);
  }
}

void ListingGenerator::AppendStyledCodeLine(std::string* out) {
  // Uses the same kind thresholds as AppendCodeLine, but the address comes from code_address_ and
  // the text is built in source_ before layout.
  std::uint32_t kind = Below(100);
  Columns columns;
  // source_ is reused across lines and must be cleared before each line is built.
  source_.clear();
  if (kind < 62) {
    columns.addressed = true;
    columns.address = code_address_;
    columns.words = Percent(20) ? 2 : 1;
    for (int i = 0; i < columns.words; ++i) {
      columns.word[i] = static_cast<std::uint16_t>(Next());
    }
    code_address_ += static_cast<std::uint32_t>(columns.words);
    // When Percent(4) holds, an instruction line carries the macro mark, except for avra and
    // gavrasm, which never print one.
    columns.macro = style_ != ListingStyle::kAvra &&
                    style_ != ListingStyle::kGavrasm && Percent(4);
    source_.append(Percent(50) ? "\t" : "  ");
    AppendMixedCase(Pick(kMnemonics), &source_);
    source_.append(Percent(50) ? "\t" : "    ");
    source_.append(Pick(kOperands));
    if (Percent(45)) AppendComment(&source_);
    AppendProgramLine(columns, source_, out);
    return;
  }
  if (kind < 72) {
    // XASMAVR gives a label the address it stands for.
    columns.addressed = style_ == ListingStyle::kXasmavr;
    // The label stands for the next instruction's address and takes no words, so code_address_
    // does not move.
    columns.address = code_address_;
    source_.append(Pick(kNames));
    source_.push_back('_');
    AppendHex(Below(256), 2, &source_);
    source_.push_back(':');
    if (Percent(30)) AppendComment(&source_);
  } else if (kind < 83) {
    // AppendComment always writes a semicolon, so the find below always finds one.
    AppendComment(&source_);
    // A comment of its own starts the line.
    source_.erase(0, source_.find(';'));
  } else if (kind < 92) {
    if (Percent(30)) source_.push_back('\t');
    const char* directive = Pick(kCodeDirectives);
    source_.append(directive);
    if (Percent(30)) AppendComment(&source_);
    std::string_view name = directive;
    // Only the .db and .dw entries of kCodeDirectives put data in the code segment; other
    // directives get no columns.
    if (name.substr(0, 3) == ".db" || name.substr(0, 3) == ".dw") {
      // Data in the code segment, a word at a time: "ok", 0 and a zero byte
      // added, or one address.
      bool db = name[2] == 'b';
      columns.addressed = true;
      columns.address = code_address_;
      columns.words = db ? 2 : 1;
      // A .db fills two words, its fixed first word and a zero; a .dw gets one value below 4096.
      columns.word[0] = db ? 0x6b6f : static_cast<std::uint16_t>(Below(4096));
      columns.word[1] = 0;
      code_address_ += static_cast<std::uint32_t>(columns.words);
      if (db) {
        Columns first = columns;
        first.words = 1;
        Columns last = columns;
        last.words = 1;
        last.word[0] = 0;
        last.address += 1;
        // AVRASM2 prints the first word alone and the zero word beside the statement at the next
        // address. XASMAVR puts both words beside the statement, and avra and gavrasm print the
        // bare statement with both words on a line below.
        if (Avrasm2()) {
          AppendDataAlone(first, out);
          AppendProgramLine(last, source_, out);
        } else if (style_ == ListingStyle::kXasmavr) {
          AppendProgramLine(columns, source_, out);
        } else {
          Columns plain_source;
          AppendProgramLine(plain_source, source_, out);
          AppendDataAlone(columns, out);
        }
        // When Percent(30) holds, a .db line is followed by a message.
        if (Percent(30)) AppendMessage(source_, out);
        return;
      }
    } else if (name.substr(0, 4) == ".def" && Percent(25)) {
      AppendProgramLine(columns, source_, out);
      AppendMessage(source_, out);
      return;
    }
  }
  AppendProgramLine(columns, source_, out);
}

void ListingGenerator::AppendStyledDataLine(std::string* out) {
  std::uint32_t kind = Below(100);
  Columns columns;
  columns.segment = 'D';
  // Every data line carries the current data_address_, but it is printed only when addressed is
  // set.
  columns.address = data_address_;
  source_.clear();
  // gavrasm gives the data segment no addresses; the others give one to
  // what reserves room, and XASMAVR to labels too.
  bool addresses = style_ != ListingStyle::kGavrasm;
  if (kind < 60) {
    columns.addressed = addresses;
    source_.append(Pick(kNames));
    source_.append(Percent(50) ? ":\t" : ":    ");
    AppendMixedCase(".byte ", &source_);
    std::uint32_t size = 1 + Below(32);
    source_.append(std::to_string(size));
    // data_address_ counts bytes; each reservation advances it by its size, 1 to 32.
    data_address_ += size;
  } else if (kind < 75) {
    columns.addressed = style_ == ListingStyle::kXasmavr;
    source_.append(Pick(kNames));
    source_.push_back(':');
  } else if (kind < 88) {
    source_.append(".org 0x0100");
    // .org resets the counter to 0x100 whatever was reserved before, so the footer's data size
    // covers only what follows the last .org.
    data_address_ = 0x100;
  } else {
    columns.addressed = addresses;
    source_.append("\t.byte 8");
    data_address_ += 8;
  }
  if (Percent(40)) AppendComment(&source_);
  AppendProgramLine(columns, source_, out);
}

void ListingGenerator::AppendStyledEepromLine(std::string* out) {
  std::uint32_t kind = Below(100);
  Columns data;
  data.segment = 'E';
  data.address = eeprom_address_;
  source_.clear();
  // kind below 85 writes EEPROM data: below 55 two .db bytes, 55 to 69 a text of 3 to 8 letters,
  // 70 to 84 a .dw of two 0xff bytes. The rest gives an empty or comment-only line.
  if (kind < 85) {
    if (kind < 55) {
      source_.append(Pick(kNames));
      source_.append(": ");
      AppendMixedCase(".db ", &source_);
      source_.append("0x12, 0x34");
      data.bytes = 2;
      data.byte[0] = 0x12;
      data.byte[1] = 0x34;
    } else if (kind < 70) {
      // A text, a byte to a character.
      source_.append(Pick(kNames));
      source_.append(":\t.db \"");
      data.bytes = 3 + static_cast<int>(Below(6));
      for (int i = 0; i < data.bytes; ++i) {
        char c = static_cast<char>('a' + Below(26));
        source_.push_back(c);
        data.byte[i] = static_cast<std::uint8_t>(c);
      }
      source_.push_back('"');
    } else {
      source_.append(".dw 0xffff");
      data.bytes = 2;
      data.byte[0] = data.byte[1] = 0xff;
    }
    if (Percent(40)) AppendComment(&source_);
    // The counter advances by the byte count before layout, while data.address keeps the
    // statement's start.
    eeprom_address_ += static_cast<std::uint32_t>(data.bytes);
    if (Avrasm2()) {
      // A byte to a line, the last one beside the statement.
      for (int i = 0; i + 1 < data.bytes; ++i) {
        Columns byte = data;
        byte.address = data.address + static_cast<std::uint32_t>(i);
        byte.bytes = 1;
        byte.byte[0] = data.byte[i];
        AppendDataAlone(byte, out);
      }
      Columns last = data;
      last.addressed = true;
      last.address = data.address + static_cast<std::uint32_t>(data.bytes) - 1;
      last.bytes = 1;
      last.byte[0] = data.byte[data.bytes - 1];
      AppendProgramLine(last, source_, out);
    } else if (style_ == ListingStyle::kXasmavr) {
      // Four bytes beside the statement, the rest below it.
      Columns first = data;
      first.addressed = true;
      // For example, with 6 bytes at 0x20, bytes 0 to 3 go beside the statement and bytes 4 and 5
      // go on a line below at 0x24.
      first.bytes = data.bytes < 4 ? data.bytes : 4;
      AppendProgramLine(first, source_, out);
      if (data.bytes > 4) {
        Columns rest = data;
        rest.address += 4;
        rest.bytes = data.bytes - 4;
        for (int i = 0; i < rest.bytes; ++i) rest.byte[i] = data.byte[4 + i];
        AppendDataAlone(rest, out);
      }
    } else {
      // Other styles print the statement with no columns and all its bytes on one line below.
      AppendProgramLine(Columns(), source_, out);
      AppendDataAlone(data, out);
    }
    return;
  }
  if (Percent(40)) AppendComment(&source_);
  // An empty EEPROM line holds just the optional comment, or no source at all.
  AppendProgramLine(Columns(), source_, out);
}

void ListingGenerator::AppendStyledDirective(const char* name,
                                             std::string* out) {
  source_.clear();
  if (Percent(25)) source_.push_back('\t');
  AppendMixedCase(name, &source_);
  if (Percent(30)) AppendComment(&source_);
  // Segment directives carry no address or data columns.
  AppendProgramLine(Columns(), source_, out);
}

void ListingGenerator::Finish(std::string* out) {
  // Plain listings get no footer.
  if (style_ == ListingStyle::kPlain) return;
  const char* end = crlf_ ? "\r\n" : "\n";
  const auto line = [&](std::string_view text) {
    out->append(text);
    out->append(end);
  };
  switch (style_) {
    case ListingStyle::kPlain:
      return;
    case ListingStyle::kAvrasm21:
    case ListingStyle::kAvrasm22: {
      line("");
      line("");
      line("RESOURCE USE INFORMATION");
      line("------------------------");
      line("");
      line("Notice:");
      line("The counts below are hits in the symbol table: what an");
      line("instruction uses without naming it is not counted.");
      line("");
      line(".dseg memory use counts only the room reserved with .byte");
      line("");
      // "name: count" for each name, `per_row` to a line, the names
      // padded to `width`.
      const auto use_counts = [&](const char* const* names, std::size_t count,
                                  std::size_t width, std::size_t per_row) {
        std::string row;
        for (std::size_t i = 0; i < count; ++i) {
          std::string_view name = names[i];
          row.append(name);
          // Needs width at least each name's length, since the subtraction is unsigned; registers
          // fit in 3 and mnemonics in 6.
          row.append(width - name.size(), ' ');
          row.append(": ");
          // Counts are random, 0 to 299, and unrelated to the listing's content.
          AppendDecimal(Below(300), 3, &row);
          row.push_back(' ');
          // A row is flushed after every per_row names: 12 registers at 8 per row give rows of 8
          // and 4, and 27 mnemonics at 6 give four rows of 6 and one of 3.
          if (i % per_row == per_row - 1) {
            line(row);
            row.clear();
          }
        }
        if (!row.empty()) line(row);
      };
      line("\"ATmega328P\" register use summary:");
      use_counts(kRegisters, sizeof kRegisters / sizeof *kRegisters, 3, 8);
      // These totals are fixed text; 12 and 27 are the sizes of kRegisters and kMnemonics.
      line("Registers used: 12 out of 35 (34.3%)");
      line("");
      line("\"ATmega328P\" instruction use summary:");
      use_counts(kMnemonics, sizeof kMnemonics / sizeof *kMnemonics, 6, 6);
      line("Instructions used: 27 out of 113 (23.9%)");
      line("");
      line("\"ATmega328P\" memory use summary [bytes]:");
      line("Segment   Begin    End      Code   Data   Used    Size   Use%");
      line(std::string(63, '-'));
      std::string segment;
      const auto usage = [&](const char* name, std::uint32_t begin,
                             std::uint32_t stop, bool code) {
        segment = name;
        segment.append(" 0x");
        AppendCased(begin, 6, false, &segment);
        segment.append(" 0x");
        AppendCased(stop, 6, false, &segment);
        // stop - begin goes in the Code or the Data column according to `code`, and always in
        // Used.
        AppendDecimal(code ? stop - begin : 0, 7, &segment);
        AppendDecimal(code ? 0 : stop - begin, 7, &segment);
        AppendDecimal(stop - begin, 7, &segment);
        segment.append("   32768    --%");
        line(segment);
      };
      // Code bytes are twice the word count. The data row starts at 0x100, where .org puts the
      // data counter, and EEPROM starts at 0.
      usage("[.cseg]", 0, code_address_ * 2, true);
      usage("[.dseg]", 0x100, data_address_, false);
      usage("[.eseg]", 0, eeprom_address_, false);
      line("");
      line("Assembly complete, 0 errors, 12 warnings");
      return;
    }
    case ListingStyle::kAvra: {
      line("Used memory blocks:");
      std::string block = "   code      :  Start = 0x0000, End = 0x";
      // The block ends at the last word written, code_address_ - 1, and its length is
      // code_address_ words.
      AppendCased(code_address_ - 1, 6, true, &block);
      block.append(", Length = 0x");
      AppendCased(code_address_, 6, true, &block);
      block.append(" (" + std::to_string(code_address_) + " words), Overlap=N");
      line(block);
      line("");
      line("");
      line("Segment usage:");
      line("   Code      :   " + std::to_string(code_address_) + " words (" +
           std::to_string(code_address_ * 2) + " bytes)");
      // Data use is measured from 0x100.
      line("   Data      :   " + std::to_string(data_address_ - 0x100) +
           " bytes");
      line("   EEPROM    :   " + std::to_string(eeprom_address_) + " bytes");
      line("");
      line("Assembly completed with no errors.");
      return;
    }
    case ListingStyle::kGavrasm: {
      line("");
      line("List of symbols:");
      line("Type nDef nUsed             Decimalval           Hexval Name");
      std::string row;
      // Writes 80 symbol rows with random values.
      for (int i = 0; i < 80; ++i) {
        std::uint32_t value = Below(65536);
        row = "  ";
        // The type letter is drawn from "LLRC", so L comes up twice as often as R or C.
        row.push_back("LLRC"[Below(4)]);
        row.append("     1");
        AppendDecimal(Below(20), 6, &row);
        AppendDecimal(value, 23, &row);
        // AppendDecimal(0, 13, &row) writes 12 blanks and a 0; dropping the 0 leaves 12 blanks
        // before the 4-digit hex value.
        AppendDecimal(0, 13, &row);
        row.pop_back();
        AppendCased(value, 4, true, &row);
        row.push_back(' ');
        // Names are upper-cased letter by letter; other characters stay as they are.
        for (const char* p = Pick(kNames); *p != '\0'; ++p) {
          row.push_back(*p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 32)
                                               : *p);
        }
        row.push_back('_');
        // The row index as a fixed two-digit hex suffix keeps all 80 names distinct.
        AppendCased(static_cast<std::uint32_t>(i), 2, true, &row);
        line(row);
      }
      line("");
      line("List of macros:");
      line("nLines nUsed nParams Name");
      line("     3    14       1 DELAY");
      line("");
      line("Program             :   " + std::to_string(code_address_) +
           " words.");
      line("Constants           :        0 words.");
      line("Total program memory:   " + std::to_string(code_address_) +
           " words.");
      line("Eeprom space        :   " + std::to_string(eeprom_address_) +
           " bytes.");
      line("Data segment        :   " + std::to_string(data_address_ - 0x100) +
           " bytes.");
      line("Compilation completed, no errors.");
      line("Compilation ended 12.12.2026, 21:43:28");
      return;
    }
    case ListingStyle::kXasmavr: {
      line("");
      line("USER SYMBOLS");
      line("");
      std::string row;
      for (int i = 0; i < 80; ++i) {
        // start marks where this entry begins, since the row may already hold the previous entry.
        std::size_t start = row.size();
        row.append(Pick(kNames));
        row.push_back('_');
        AppendCased(static_cast<std::uint32_t>(i), 2, false, &row);
        // Dot leaders to the value's column.
        while (row.size() - start < 40) row.append(row.size() % 2 ? " " : ".");
        row.push_back(' ');
        AppendCased(Below(65536), 8, true, &row);
        row.push_back(' ');
        // The trailing letter is drawn from "CDEA".
        row.push_back("CDEA"[Below(4)]);
        row.append("  ");
        // Entries go two to a line; with 80 entries the last row is flushed inside the loop, so
        // nothing is left over.
        if (i % 2 == 1) {
          line(row);
          row.clear();
        }
      }
      line("");
      line(" Info - Memory segments organization");
      std::string segment = "        CSEG: Code size = ";
      // Code size is shown in bytes, twice the word counter.
      line(segment + std::to_string(code_address_ * 2) + " bytes");
      line("");
      line("        DSEG: Data size = " +
           std::to_string(data_address_ - 0x100) + " bytes");
      line("");
      line("        ESEG: Data size = " + std::to_string(eeprom_address_) +
           " bytes");
      line("");
      line("ASSEMBLY COMPLETE,   NO ERRORS");
      return;
    }
  }
}

std::string MakeListing(std::size_t size, std::uint64_t seed,
                        ListingShape shape, ListingStyle style) {
  ListingGenerator generator(seed, shape, style);
  std::string listing;
  // Reserves 64 KiB past the requested size, because sections overshoot the target and styled
  // listings add a footer.
  listing.reserve(size + (std::size_t{64} << 10));
  generator.Append(size, &listing);
  if (style == ListingStyle::kPlain) {
    // Plain listings are cut to exactly size bytes, which can end mid-line. Styled ones keep whole
    // lines and gain a footer, so they run longer than size.
    listing.resize(size);
  } else {
    generator.Finish(&listing);
  }
  return listing;
}

}  // namespace quorvane
