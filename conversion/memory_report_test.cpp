/*
 * Tests how a MemoryReport is written as text, JSON, CSV and HTML through FormatMemoryReport, and
 * how ReportFormatForPath picks one of those formats from an output path. Builder functions make
 * the inputs: BlinkReport fills most figures and includes two labels at one address, a label of
 * unknown size and an EEPROM of unknown capacity. UnknownReport leaves almost every figure empty,
 * FarReport adds a label above 16 bits, and OverReport and UnboundedReport change only the stack.
 * Text, JSON and CSV cases compare the whole output. The HTML tests instead locate single tags
 * with TagWith, read them with AttributeOf and count matches with Occurrences, so markup they do
 * not check can change freely.
 */
#include "conversion/memory_report.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace quorvane {
namespace {

// An ATtiny2313A program: a receive buffer known by two names, a label
// whose size the listing does not tell, and EEPROM of a size not known.
MemoryReport BlinkReport() {
  // Each builder returns a fresh report by value, so table cases can edit their copy without
  // affecting other cases.
  MemoryReport report;
  report.listing = "firmware/blink.lst";
  report.assembler = "AVRASM2 2.2.7";
  report.device = "ATtiny2313A";
  // Index 0 is the SRAM segment (.DSEG) and index 1 is EEPROM (.ESEG), as every expected output
  // shows; program memory is the separate `code` member.
  MemorySegment& sram = report.segments[0];
  sram.start = 0x60;
  sram.capacity = 128;
  sram.used = 18;
  // Free is set directly, not derived here: 128 capacity minus 18 used gives 110, the figure the
  // text prints as bytes left for the stack.
  sram.free = 110;
  // RX_BUFFER and RX_QUEUE share 0x61, so the text and CSV list both while the HTML map draws them
  // as one block. SCRATCH has no size, which prints as "?" in text, null in JSON and an empty CSV
  // field.
  sram.labels = {{"MCU_STATE", 0x60, 1, 917},
                 {"RX_BUFFER", 0x61, 16, 920},
                 {"RX_QUEUE", 0x61, 16, 921},
                 {"SCRATCH", 0x71, std::nullopt, 925}};
  // EEPROM gets no capacity, so its JSON capacity, free and used_percent are null and its text bar
  // is left out, showing only "Used: 40 bytes".
  MemorySegment& eeprom = report.segments[1];
  eeprom.start = 0;
  eeprom.used = 40;
  eeprom.labels = {{"CALIBRATION", 0, 8, 940}, {"SERIAL_NO", 8, 32, 1043}};
  report.code.start = 0;
  report.code.capacity = 2048;
  // 2020 of 2048 is 98.63%, printed to one decimal as 98.6, and 19 of the 20 bar columns are
  // filled.
  report.code.used = 2020;
  // Reset's deepest chain, a handler's without calls, and a bare reti.
  StackReport& stack = report.stack;
  // Margin is free minus bound: 110 - 28 = 82, the "to spare" figure in the text.
  stack.bound = 28;
  stack.free = 110;
  stack.margin = 82;
  stack.return_address = 2;
  // Path addresses print in hex in the text (492 is 0x01EC, 517 is 0x0205) and in decimal in JSON.
  // The empty handler of TIMER1_COMPA prints nothing in the text and null in JSON.
  stack.entries = {
      {0, "RESET", 0, "RESET_vect", 16,
       {{"TEMP_UPD", 492, 1647}, {"TEMP_RD", 517, 1682}}, {}},
      {4, "TIMER1_COMPA", 4, "", 2, {}, {}},
      {13, "TIMER0_COMPA", 13, "TIMER0_COMPA_vect", 12, {}, {}}};
  return report;
}

// Nothing known but the listing and one label: no figure may be made up.
MemoryReport UnknownReport() {
  MemoryReport report;
  report.listing = "main.lst";
  report.segments[0].labels = {{"BUFFER", 0x60, std::nullopt, 12}};
  // A stack entry whose depth is unset prints as "?" and gives JSON depth null.
  report.stack.entries = {{0, "RESET", 0, "", std::nullopt, {}, {}}};
  report.stack.reasons = {
      {0, 0, "part not known"},
      {1520, 300, "indirect call (icall)"}};
  return report;
}

// Addresses beyond 16 bits, as in external SRAM.
MemoryReport FarReport() {
  MemoryReport report = UnknownReport();
  // A single address above 0xFFFF widens every address in that segment's table to six hex digits,
  // and the header is padded to match.
  report.segments[0].labels.push_back({"FAR", 0x123456, 2, 1234});
  return report;
}

// Each case pins a complete output, so any change to spacing, order or number format fails here.
// The text lists program memory, SRAM and EEPROM in that order, while JSON orders segments .DSEG,
// .ESEG, .CSEG.
TEST(MemoryReport, FormatsEachFormatExactly) {
  struct Case {
    const char* name;
    MemoryReport report;
    ReportFormat format;
    const char* expected;
  };
  const Case cases[] = {
      {"blink text", BlinkReport(), ReportFormat::kText,
       "Listing:   firmware/blink.lst\n"
       "Assembler: AVRASM2 2.2.7\n"
       "Device:    ATtiny2313A\n"
       "\n"
       "Program memory (.CSEG): start 0x0000, capacity 2048 bytes\n"
       "  Used: 2020 bytes  [###################.] 98.6%\n"
       "\n"
       "SRAM (.DSEG): start 0x0060, capacity 128 bytes\n"
       "  Used: 18 bytes  [###.................] 14.1%\n"
       "  Free: 110 bytes for the stack\n"
       "  Address  Size  Line  Name\n"
       "  0x0060      1   917  MCU_STATE\n"
       "  0x0061     16   920  RX_BUFFER\n"
       "  0x0061     16   921  RX_QUEUE\n"
       "  0x0071      ?   925  SCRATCH\n"
       "  Stack, a call's return address taking 2 bytes:\n"
       "    RESET (vector 0 at 0x0000) RESET_vect: 16 bytes\n"
       "      deepest: TEMP_UPD (0x01EC, line 1647) -> TEMP_RD (0x0205, line 1682)\n"
       "    TIMER1_COMPA (vector 4 at 0x0004): 2 bytes\n"
       "    TIMER0_COMPA (vector 13 at 0x000D) TIMER0_COMPA_vect: 12 bytes\n"
       "    Bound: 28 bytes, fits in the 110 bytes free with 82 to spare\n"
       "\n"
       "EEPROM (.ESEG): start 0x0000, capacity ?\n"
       "  Used: 40 bytes\n"
       "  Address  Size  Line  Name\n"
       "  0x0000      8   940  CALIBRATION\n"
       "  0x0008     32  1043  SERIAL_NO\n"},
      {"blink json", BlinkReport(), ReportFormat::kJson,
       "{\n"
       "  \"listing\": \"firmware/blink.lst\",\n"
       "  \"assembler\": \"AVRASM2 2.2.7\",\n"
       "  \"device\": \"ATtiny2313A\",\n"
       "  \"segments\": [\n"
       "    {\n"
       "      \"name\": \".DSEG\",\n"
       "      \"start\": 96,\n"
       "      \"capacity\": 128,\n"
       "      \"used\": 18,\n"
       "      \"free\": 110,\n"
       "      \"labels\": [\n"
       "        {\"name\": \"MCU_STATE\", \"address\": 96, \"size\": 1, \"line\": 917},\n"
       "        {\"name\": \"RX_BUFFER\", \"address\": 97, \"size\": 16, \"line\": 920},\n"
       "        {\"name\": \"RX_QUEUE\", \"address\": 97, \"size\": 16, \"line\": 921},\n"
       "        {\"name\": \"SCRATCH\", \"address\": 113, \"size\": null, \"line\": 925}\n"
       "      ],\n"
       "      \"used_percent\": 14.1\n"
       "    },\n"
       "    {\n"
       "      \"name\": \".ESEG\",\n"
       "      \"start\": 0,\n"
       "      \"capacity\": null,\n"
       "      \"used\": 40,\n"
       "      \"free\": null,\n"
       "      \"labels\": [\n"
       "        {\"name\": \"CALIBRATION\", \"address\": 0, \"size\": 8, \"line\": 940},\n"
       "        {\"name\": \"SERIAL_NO\", \"address\": 8, \"size\": 32, \"line\": 1043}\n"
       "      ],\n"
       "      \"used_percent\": null\n"
       "    },\n"
       "    {\n"
       "      \"name\": \".CSEG\",\n"
       "      \"start\": 0,\n"
       "      \"capacity\": 2048,\n"
       "      \"used\": 2020,\n"
       "      \"free\": null,\n"
       "      \"labels\": [],\n"
       "      \"used_percent\": 98.6\n"
       "    }\n"
       "  ],\n"
       "  \"stack\": {\n"
       "    \"bound\": 28,\n"
       "    \"free\": 110,\n"
       "    \"margin\": 82,\n"
       "    \"return_address\": 2,\n"
       "    \"entries\": [\n"
       "      {\"vector\": 0, \"name\": \"RESET\", \"address\": 0, \"handler\": \"RESET_vect\", \"depth\": 16,\n"
       "       \"path\": [{\"label\": \"TEMP_UPD\", \"address\": 492, \"line\": 1647}, {\"label\": \"TEMP_RD\", \"address\": 517, \"line\": 1682}],\n"
       "       \"reasons\": []},\n"
       "      {\"vector\": 4, \"name\": \"TIMER1_COMPA\", \"address\": 4, \"handler\": null, \"depth\": 2,\n"
       "       \"path\": [],\n"
       "       \"reasons\": []},\n"
       "      {\"vector\": 13, \"name\": \"TIMER0_COMPA\", \"address\": 13, \"handler\": \"TIMER0_COMPA_vect\", \"depth\": 12,\n"
       "       \"path\": [],\n"
       "       \"reasons\": []}\n"
       "    ],\n"
       "    \"reasons\": []\n"
       "  }\n"
       "}\n"},
      {"blink csv", BlinkReport(), ReportFormat::kCsv,
       "segment,name,address,size,line\n"
       ".DSEG,MCU_STATE,96,1,917\n"
       ".DSEG,RX_BUFFER,97,16,920\n"
       ".DSEG,RX_QUEUE,97,16,921\n"
       ".DSEG,SCRATCH,113,,925\n"
       ".ESEG,CALIBRATION,0,8,940\n"
       ".ESEG,SERIAL_NO,8,32,1043\n"},
      {"unknown text", UnknownReport(), ReportFormat::kText,
       "Listing:   main.lst\n"
       "Assembler: ?\n"
       "Device:    ?\n"
       "\n"
       "Program memory (.CSEG): start ?, capacity ?\n"
       "  Used: ?\n"
       "\n"
       "SRAM (.DSEG): start ?, capacity ?\n"
       "  Used: ?\n"
       "  Free: ? for the stack\n"
       "  Address  Size  Line  Name\n"
       "  0x0060      ?    12  BUFFER\n"
       "  Stack:\n"
       "    RESET (vector 0 at 0x0000): ?\n"
       "    Not bounded:\n"
       "      part not known\n"
       "      line 1520 (0x012C): indirect call (icall)\n"
       "\n"
       "EEPROM (.ESEG): start ?, capacity ?\n"
       "  Used: ?\n"
       "  No labels.\n"},
      {"far text", FarReport(), ReportFormat::kText,
       "Listing:   main.lst\n"
       "Assembler: ?\n"
       "Device:    ?\n"
       "\n"
       "Program memory (.CSEG): start ?, capacity ?\n"
       "  Used: ?\n"
       "\n"
       "SRAM (.DSEG): start ?, capacity ?\n"
       "  Used: ?\n"
       "  Free: ? for the stack\n"
       "  Address   Size  Line  Name\n"
       "  0x000060     ?    12  BUFFER\n"
       "  0x123456     2  1234  FAR\n"
       "  Stack:\n"
       "    RESET (vector 0 at 0x0000): ?\n"
       "    Not bounded:\n"
       "      part not known\n"
       "      line 1520 (0x012C): indirect call (icall)\n"
       "\n"
       "EEPROM (.ESEG): start ?, capacity ?\n"
       "  Used: ?\n"
       "  No labels.\n"},
      {"unknown json", UnknownReport(), ReportFormat::kJson,
       "{\n"
       "  \"listing\": \"main.lst\",\n"
       "  \"assembler\": \"\",\n"
       "  \"device\": null,\n"
       "  \"segments\": [\n"
       "    {\n"
       "      \"name\": \".DSEG\",\n"
       "      \"start\": null,\n"
       "      \"capacity\": null,\n"
       "      \"used\": null,\n"
       "      \"free\": null,\n"
       "      \"labels\": [\n"
       "        {\"name\": \"BUFFER\", \"address\": 96, \"size\": null, \"line\": 12}\n"
       "      ],\n"
       "      \"used_percent\": null\n"
       "    },\n"
       "    {\n"
       "      \"name\": \".ESEG\",\n"
       "      \"start\": null,\n"
       "      \"capacity\": null,\n"
       "      \"used\": null,\n"
       "      \"free\": null,\n"
       "      \"labels\": [],\n"
       "      \"used_percent\": null\n"
       "    },\n"
       "    {\n"
       "      \"name\": \".CSEG\",\n"
       "      \"start\": null,\n"
       "      \"capacity\": null,\n"
       "      \"used\": null,\n"
       "      \"free\": null,\n"
       "      \"labels\": [],\n"
       "      \"used_percent\": null\n"
       "    }\n"
       "  ],\n"
       "  \"stack\": {\n"
       "    \"bound\": null,\n"
       "    \"free\": null,\n"
       "    \"margin\": null,\n"
       "    \"return_address\": null,\n"
       "    \"entries\": [\n"
       "      {\"vector\": 0, \"name\": \"RESET\", \"address\": 0, \"handler\": null, \"depth\": null,\n"
       "       \"path\": [],\n"
       "       \"reasons\": []}\n"
       "    ],\n"
       "    \"reasons\": [\n"
       "      {\"line\": null, \"address\": 0, \"text\": \"part not known\"},\n"
       "      {\"line\": 1520, \"address\": 300, \"text\": \"indirect call (icall)\"}\n"
       "    ]\n"
       "  }\n"
       "}\n"},
      {"unknown csv", UnknownReport(), ReportFormat::kCsv,
       "segment,name,address,size,line\n"
       ".DSEG,BUFFER,96,,12\n"},
  };
  // SCOPED_TRACE tags each failure with the case name, since all cases share one EXPECT.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatMemoryReport(c.report, c.format), c.expected);
  }
}

// Only the last extension after the final '/' or '\\' counts, matched without regard to case.
// ".csv" alone qualifies, while "json" without a dot, "memory.jsonl", "memory.xhtml" or a
// directory named "reports.csv" fall back to text.
TEST(MemoryReport, ChoosesFormatByFileNameEnding) {
  struct Case {
    const char* path;
    ReportFormat format;
  };
  const Case cases[] = {
      {"memory.json", ReportFormat::kJson},
      {"build/MEMORY.Json", ReportFormat::kJson},
      {"c:\\out\\memory.csv", ReportFormat::kCsv},
      {"memory.CSV", ReportFormat::kCsv},
      {".csv", ReportFormat::kCsv},
      {"memory.txt", ReportFormat::kText},
      {"memory", ReportFormat::kText},
      {"json", ReportFormat::kText},
      {"memory.json.txt", ReportFormat::kText},
      {"memory.jsonl", ReportFormat::kText},
      {"reports.csv/memory", ReportFormat::kText},
      {"", ReportFormat::kText},
      {"memory.html", ReportFormat::kHtml},
      {"Debug\\FW.HTM", ReportFormat::kHtml},
      {"build/fw.memory.Html", ReportFormat::kHtml},
      {".htm", ReportFormat::kHtml},
      {"memory.xhtml", ReportFormat::kText},
      {"memory.shtml", ReportFormat::kText},
      {"memory.html.txt", ReportFormat::kText},
      {"memory.htmlx", ReportFormat::kText},
      {"html", ReportFormat::kText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ReportFormatForPath(c.path), c.format);
  }
}

TEST(MemoryReport, JsonStringsAreEscapedAndAlwaysUtf8) {
  struct Case {
    const char* name;
    const char* listing;
    const char* expected;
  };
  const Case cases[] = {
      {"quote", "say \"hi\".lst", "\"say \\\"hi\\\".lst\""},
      {"backslash", "C:\\fw\\main.lst", "\"C:\\\\fw\\\\main.lst\""},
      {"control bytes", "a\x01\tb\x1f\x7f",
       "\"a\\u0001\\u0009b\\u001F\\u007F\""},
      {"C1 control", "a\xC2\x85z", "\"a\\u0085z\""},
      {"valid UTF-8",
       "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82\xE2\x82\xAC",
       "\"\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82\xE2\x82\xAC\""},
      {"Windows-1251", "\xCF\xF0.lst", "\"\xEF\xBF\xBD\xEF\xBF\xBD.lst\""},
      {"cut short", "a\xE2\x82", "\"a\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"overlong", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"overlong in three bytes", "\xE0\x80\xAF",
       "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"above U+10FFFF", "\xF4\x90\x80\x80",
       "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryReport report;
    report.listing = c.listing;
    // The expected text includes the key and the trailing ",\n" so the match cannot land on a
    // prefix of a longer escaped value.
    std::string expected = std::string("\"listing\": ") + c.expected + ",\n";
    // The whole JSON document is printed on failure, so a mismatch shows what was actually
    // written.
    EXPECT_NE(FormatMemoryReport(report, ReportFormat::kJson).find(expected),
              std::string::npos)
        << FormatMemoryReport(report, ReportFormat::kJson);
  }
  // A NUL inside a name is a byte like any other, not its end.
  MemoryReport report;
  report.listing = std::string("a\0b", 3);
  EXPECT_NE(FormatMemoryReport(report, ReportFormat::kJson)
                .find("\"listing\": \"a\\u0000b\",\n"),
            std::string::npos);
}

// A field is quoted only if it holds a comma, a double quote, LF or CR, and inner quotes are
// doubled. Semicolons and single quotes pass through unchanged.
TEST(MemoryReport, CsvQuotesOnlyFieldsThatNeedIt) {
  struct Case {
    const char* name;
    const char* field;
  };
  const Case cases[] = {
      {"PLAIN", "PLAIN"},
      {"A,B", "\"A,B\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\rhere", "\"cr\rhere\""},
      {"semi;colon 'single'", "semi;colon 'single'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryReport report;
    // The case name doubles as the label name; address 96 shows in decimal in the CSV.
    report.segments[0].labels = {{c.name, 96, 1, 10}};
    EXPECT_EQ(FormatMemoryReport(report, ReportFormat::kCsv),
              std::string("segment,name,address,size,line\n.DSEG,") + c.field +
                  ",96,1,10\n");
  }
}

// The expectations match a 20-column bar with rounded fill, at least one column when any byte is
// used and at most 19 below full. For example, 18 of 128 is 2.81 columns and fills 3; 1 of 128 is
// 0.16 and still fills 1; 127 of 128 is 19.84 and stops at 19. Zero capacity drops the bar and
// gives a null percent.
TEST(MemoryReport, UseIsShownAsBarAndPercent) {
  struct Case {
    std::uint32_t used;
    std::uint32_t capacity;
    const char* text_line;
    const char* json_percent;
  };
  const Case cases[] = {
      {0, 128, "  Used: 0 bytes  [....................] 0.0%", "0.0"},
      // Any use shows in the bar.
      {1, 128, "  Used: 1 byte  [#...................] 0.8%", "0.8"},
      {18, 128, "  Used: 18 bytes  [###.................] 14.1%", "14.1"},
      // 6.25% exactly: ties round up.
      {1, 16, "  Used: 1 byte  [#...................] 6.3%", "6.3"},
      // Only a full memory fills the bar.
      {127, 128, "  Used: 127 bytes  [###################.] 99.2%", "99.2"},
      {128, 128, "  Used: 128 bytes  [####################] 100.0%", "100.0"},
      {192, 128, "  Used: 192 bytes  [####################] 150.0%", "150.0"},
      {4096, 4096, "  Used: 4096 bytes  [####################] 100.0%",
       "100.0"},
      {0, 0, "  Used: 0 bytes", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.used) + " of " + std::to_string(c.capacity));
    MemoryReport report;
    report.segments[0].capacity = c.capacity;
    report.segments[0].used = c.used;
    std::string text = FormatMemoryReport(report, ReportFormat::kText);
    // The search starts at the SRAM header because program memory is printed first and has its own
    // "Used:" line.
    std::size_t used_line = text.find("  Used: ", text.find("SRAM"));
    ASSERT_NE(used_line, std::string::npos) << text;
    EXPECT_EQ(text.substr(used_line, text.find('\n', used_line) - used_line),
              c.text_line);
    std::string json = FormatMemoryReport(report, ReportFormat::kJson);
    // used_percent is the last field of a segment object, so it is followed by a newline rather
    // than a comma.
    EXPECT_NE(
        json.find(std::string("\"used_percent\": ") + c.json_percent + "\n"),
        std::string::npos)
        << json;
  }
}

// The opening tag of the first element of `page` that holds `attribute`,
// as written (name="value"); empty where none does.
std::string TagWith(const std::string& page, const std::string& attribute) {
  // Finds the first match anywhere in the page, so a hook must be unique enough to land in the
  // wanted tag.
  std::size_t at = page.find(attribute);
  if (at == std::string::npos) return "";
  // The tag is taken from the nearest '<' before the match up to the next '>' after it; an
  // attribute value holding '>' would cut it short.
  std::size_t begin = page.rfind('<', at);
  return page.substr(begin, page.find('>', at) - begin + 1);
}

// The value of attribute `name` in `tag`, or "(none)".
std::string AttributeOf(const std::string& tag, const std::string& name) {
  // The leading space keeps "x" from matching inside attributes such as "data-x", and "(none)"
  // keeps a missing attribute apart from one whose value is empty.
  const std::string key = " " + name + "=\"";
  std::size_t at = tag.find(key);
  if (at == std::string::npos) return "(none)";
  at += key.size();
  return tag.substr(at, tag.find('"', at) - at);
}

// Counts matches that do not overlap, resuming the search just past each one.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// The stack of BlinkReport over the free bytes by 22, and not bounded.
MemoryReport OverReport() {
  // Bound 132 exceeds both the 110 free bytes and the 128-byte SRAM, so margin is 110 - 132 = -22.
  MemoryReport report = BlinkReport();
  report.stack.bound = 132;
  report.stack.margin = -22;
  return report;
}

// No bound and no margin, plus one reason; the map should shade all free bytes as a stack of
// unknown depth.
MemoryReport UnboundedReport() {
  MemoryReport report = BlinkReport();
  report.stack.bound = std::nullopt;
  report.stack.margin = std::nullopt;
  report.stack.reasons = {{1520, 300, "indirect call (icall)"}};
  return report;
}

// Each block of the map lies where its address puts it on the axis the map
// declares: 0x60 to 0xE0 over 1000 pixels, 7.8125 a byte, in hundredths
// rounded half up. Labels at one address share a block; a label of unknown
// size gets the thinnest block.
TEST(MemoryReportHtml, DrawsEachRegionAtItsAddress) {
  // `hook` is text found inside the wanted tag; `x` and `width` are the expected attribute values
  // as written.
  struct Case {
    const char* name;
    MemoryReport report;
    const char* hook;
    const char* x;
    const char* width;
    const char* more;  // another attribute, name=value, or ""
  };
  // Traces on the 128-byte axis at 7.8125 per byte: RX_BUFFER at 0x61 starts 1 byte in (7.81) and
  // is 16 * 7.8125 = 125 wide. SCRATCH starts 17 bytes in (132.8125, so 132.81). Free starts 18
  // bytes in (140.625, so 140.63) and ends at 1000. The stack's 28 bytes are 218.75 wide, drawn
  // from the top at 1000 - 218.75 = 781.25. An over-long stack is clamped to the full 0 to 1000.
  // EEPROM's 40-byte axis gives 25 per byte, so SERIAL_NO sits at 200 with width 800.
  const Case cases[] = {
      {"first label", BlinkReport(), "data-name=\"MCU_STATE\"", "0", "7.81",
       "data-labels=1"},
      {"two names", BlinkReport(), "data-name=\"RX_BUFFER\"", "7.81", "125",
       "data-labels=2"},
      {"size not known", BlinkReport(), "data-name=\"SCRATCH\"", "132.81", "2",
       "data-size="},
      {"free", BlinkReport(), "class=\"free\"", "140.63", "859.37",
       "data-address=114"},
      {"stack", BlinkReport(), "class=\"stack\"", "781.25", "218.75",
       "data-bound=28"},
      {"stack over", OverReport(), "class=\"stack\"", "0", "1000",
       "data-bound=132"},
      {"over the free bytes", OverReport(), "class=\"overflow\"", "0",
       "140.63", "data-size=18"},
      {"not bounded", UnboundedReport(), "class=\"stack unbounded\"", "140.63",
       "859.37", "data-bound="},
      {"EEPROM", BlinkReport(), "data-name=\"SERIAL_NO\"", "200", "800",
       "data-address=8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string page = FormatMemoryReport(c.report, ReportFormat::kHtml);
    std::string tag = TagWith(page, c.hook);
    ASSERT_FALSE(tag.empty()) << page;
    EXPECT_EQ(AttributeOf(tag, "x"), c.x) << tag;
    EXPECT_EQ(AttributeOf(tag, "width"), c.width) << tag;
    std::string more = c.more;
    // `more` is split at its first '='. An empty value, as in data-size= or data-bound=, requires
    // the attribute to be present but empty, which AttributeOf tells apart from "(none)".
    if (!more.empty()) {
      std::size_t equals = more.find('=');
      EXPECT_EQ(AttributeOf(tag, more.substr(0, equals)),
                more.substr(equals + 1))
          << tag;
    }
  }
  std::string page = FormatMemoryReport(BlinkReport(), ReportFormat::kHtml);
  // The hook includes data-start so it matches the map's own svg tag, not the blocks inside it;
  // data-end 224 is 96 + 128.
  std::string sram_map = TagWith(page, "data-segment=\".DSEG\" data-start");
  EXPECT_EQ(AttributeOf(sram_map, "data-start"), "96");
  EXPECT_EQ(AttributeOf(sram_map, "data-end"), "224");
  EXPECT_EQ(AttributeOf(sram_map, "width"), "1000");
  // Without a capacity, EEPROM's map ends with its highest label.
  std::string eeprom_map = TagWith(page, "data-segment=\".ESEG\" data-start");
  EXPECT_EQ(AttributeOf(eeprom_map, "data-end"), "40");
  // SRAM's four labels give three blocks because RX_BUFFER and RX_QUEUE share one; EEPROM adds
  // two.
  EXPECT_EQ(Occurrences(page, "<rect class=\"label"), 3u + 2u);
  // The overflow warning appears only when the stack bound exceeds the free bytes, as in
  // OverReport, and never for BlinkReport.
  EXPECT_EQ(page.find("reaches into the variables"), std::string::npos);
  EXPECT_NE(FormatMemoryReport(OverReport(), ReportFormat::kHtml)
                .find(">stack reaches into the variables</text>"),
            std::string::npos);
}

// Listing bytes in any code page, and any characters the markup gives a
// meaning: every name reaches the page as text, wherever it stands.
TEST(MemoryReportHtml, EscapesNamesAndKeepsThePageUtf8) {
  // Each label is written into the listing path, an SRAM label name and the RESET handler, and all
  // six places it appears are checked, including attribute values and SVG titles.
  struct Case {
    const char* name;
    const char* label;
    const char* expected;
  };
  const Case cases[] = {
      {"markup", "<script>x", "&lt;script&gt;x"},
      {"ampersand", "A&B", "A&amp;B"},
      {"quotes", "say \"hi\" 'there'", "say &quot;hi&quot; &#39;there&#39;"},
      {"valid UTF-8", "\xD0\x9F\xE2\x82\xAC", "\xD0\x9F\xE2\x82\xAC"},
      {"Windows-1251", "\xCF\xF0", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"cut short", "a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      // HTML allows no control character, not even as a reference: C0 and
      // DEL show as their control pictures, C1 as U+FFFD.
      {"control bytes", "a\x01\x1F\x7F",
       "a\xE2\x90\x81\xE2\x90\x9F\xE2\x90\xA1"},
      {"C1 control", "a\xC2\x85z", "a\xEF\xBF\xBDz"},
      {"noncharacter", "a\xEF\xBF\xBE", "a\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryReport report = BlinkReport();
    report.listing = std::string("fw/") + c.label + ".lst";
    report.segments[0].labels[0].name = c.label;
    report.stack.entries[0].handler = c.label;
    std::string page = FormatMemoryReport(report, ReportFormat::kHtml);
    const std::string expected = c.expected;
    EXPECT_NE(page.find("<h1>" + expected + ".lst</h1>"), std::string::npos)
        << page;
    EXPECT_NE(page.find("<title>" + expected + ".lst: memory report</title>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><td>" + expected + "</td>"), std::string::npos);
    EXPECT_NE(page.find("data-name=\"" + expected + "\""), std::string::npos);
    EXPECT_NE(page.find("<title>" + expected + ": 0x0060"), std::string::npos);
    EXPECT_NE(page.find("<td>" + expected + "</td><td class=\"num\">16 bytes"),
              std::string::npos);
    // Where escaping changes the bytes, the raw input must appear nowhere on the page, so no
    // output path can skip escaping.
    if (expected != c.label) {
      EXPECT_EQ(page.find(c.label), std::string::npos);
    }
  }
}

// The page asks for nothing outside itself, and says so to the browser,
// whatever the report holds.
TEST(MemoryReportHtml, RefersToNothingOutsideThePage) {
  struct Case {
    const char* name;
    MemoryReport report;
  };
  const Case cases[] = {
      {"blink", BlinkReport()},
      {"unknown", UnknownReport()},
      {"far", FarReport()},
      {"over", OverReport()},
      {"empty", MemoryReport()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string page = FormatMemoryReport(c.report, ReportFormat::kHtml);
    // rfind with position 0 can only match at the start, so this tests that the page begins with
    // the doctype.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_EQ(page.find("http:"), std::string::npos);
    EXPECT_EQ(page.find("https:"), std::string::npos);
    // No "//" anywhere rules out protocol-relative links, and script comments that use that form,
    // alike.
    EXPECT_EQ(page.find("//"), std::string::npos);
    EXPECT_EQ(page.find("@import"), std::string::npos);
    EXPECT_EQ(page.find(" src="), std::string::npos);
    // The only link is the favicon, which is none.
    EXPECT_EQ(Occurrences(page, "href="), 1u);
    EXPECT_NE(page.find("<link rel=\"icon\" href=\"data:,\"/>"),
              std::string::npos);
    // Patterns are the page's own.
    EXPECT_EQ(Occurrences(page, "url("), Occurrences(page, "url(#"));
    EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" "
                        "content=\"default-src 'none'; style-src "
                        "'unsafe-inline'; script-src 'unsafe-inline'; "
                        "img-src data:\"/>"),
              std::string::npos);
    // Assumes the page is at least 8 bytes long, which the doctype check above already implies.
    EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
  }
}

// Figures the listing does not tell are "?" and draw nothing: no bar fill,
// no free bytes, no stack placed, and the reasons it is not bounded.
TEST(MemoryReportHtml, UnknownFiguresStillGiveAPage) {
  std::string page = FormatMemoryReport(UnknownReport(), ReportFormat::kHtml);
  EXPECT_EQ(page.find("class=\"bar-used"), std::string::npos);
  // One track per memory: program memory, SRAM and EEPROM, none of which has a known capacity.
  EXPECT_EQ(Occurrences(page, "<rect class=\"bar-track unknown\""), 3u);
  EXPECT_NE(page.find("<td class=\"addr\">?</td><td class=\"num\">?</td>"
                      "<td class=\"num\">?</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<span class=\"pct\">?</span>"), std::string::npos);
  EXPECT_NE(page.find("<dd>?</dd>"), std::string::npos);
  EXPECT_EQ(page.find("class=\"free\""), std::string::npos);
  EXPECT_EQ(page.find("<rect class=\"stack"), std::string::npos);
  // The map starts at the label, a block of the thinnest width.
  std::string block = TagWith(page, "data-name=\"BUFFER\"");
  // With no start or capacity, the axis begins at the only label, so its block sits at x 0.
  EXPECT_EQ(AttributeOf(block, "x"), "0");
  EXPECT_EQ(AttributeOf(block, "width"), "2");
  EXPECT_NE(block.find("unknown-size"), std::string::npos);
  EXPECT_NE(page.find("<p>Not bounded:</p>"), std::string::npos);
  EXPECT_NE(page.find("<li>part not known</li>"), std::string::npos);
  EXPECT_NE(page.find("<li>line 1520 (0x012C): indirect call (icall)</li>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr><td>BUFFER</td><td class=\"addr\">0x0060</td>"
                      "<td class=\"num\">?</td><td class=\"num\">12</td></tr>"),
            std::string::npos);
  // No labels and no figures at all: no map, and still a whole page.
  page = FormatMemoryReport(MemoryReport(), ReportFormat::kHtml);
  EXPECT_EQ(page.find("<svg class=\"map\""), std::string::npos);
  // SRAM and EEPROM each print the empty-table note; program memory has no label table.
  EXPECT_EQ(Occurrences(page, "<p class=\"empty\">No labels.</p>"), 2u);
}

// Tens of thousands of labels: the map draws no more blocks than it has
// columns of the thinnest block, says how many labels it could not draw
// apart, and the table lists every one.
TEST(MemoryReportHtml, ManyLabelsMergeIntoTheBlocksTheMapCanShow) {
  MemoryReport report = BlinkReport();
  MemorySegment& sram = report.segments[0];
  sram.start = 0x100;
  sram.capacity = 0x10000 - 0x100;
  sram.labels.clear();
  // 30000 labels of 2 bytes fill 60000 of the 65280-byte axis. At the thinnest block of 2 pixels
  // there are 500 columns, and 60000 / 65280 of those is about 459.6, which sets the bounds below.
  constexpr std::uint32_t kLabels = 30000;
  for (std::uint32_t i = 0; i < kLabels; ++i) {
    sram.labels.push_back({"V" + std::to_string(i), 0x100 + 2 * i, 2, 10 + i});
  }
  sram.used = 2 * kLabels;
  sram.free = *sram.capacity - *sram.used;
  std::string page = FormatMemoryReport(report, ReportFormat::kHtml);
  std::size_t blocks = Occurrences(page, "<rect class=\"label");
  // 2 eeprom labels; SRAM's 60000 bytes fill 60000 / 65280 of 500 columns.
  EXPECT_LE(blocks, 2u + 500u);
  EXPECT_GE(blocks, 2u + 450u);
  std::string note = TagWith(page, "data-hidden=");
  // data-hidden counts labels left out of the map: all SRAM labels minus the SRAM blocks drawn,
  // the 2 EEPROM blocks being subtracted first.
  EXPECT_EQ(AttributeOf(note, "data-hidden"),
            std::to_string(kLabels - (blocks - 2)));
  EXPECT_NE(page.find(std::to_string(kLabels - (blocks - 2)) +
                      " labels are too small to draw separately"),
            std::string::npos);
  // The table still lists every label even though the map merges them.
  EXPECT_EQ(Occurrences(page, "<tr><td>V"), kLabels);
  // The last label has no block of its own: the last block reaches over it,
  // to its end, 60000 of the axis' 65280 bytes along.
  EXPECT_EQ(TagWith(page, "data-name=\"V29999\""), "");
  std::size_t eeprom = page.find("<section class=\"segment\" id=\"eseg\"");
  // The last label block before the EEPROM section belongs to SRAM; its span must cover V29999,
  // which starts 59998 bytes in and ends 60000 bytes in.
  std::size_t at = page.rfind("<rect class=\"label", eeprom);
  std::string last = page.substr(at, page.find('>', at) - at + 1);
  double x = std::stod(AttributeOf(last, "x"));
  EXPECT_LE(x, 59998.0 * 1000 / 65280) << last;
  EXPECT_GE(x + std::stod(AttributeOf(last, "width")), 60000.0 * 1000 / 65280)
      << last;
  std::string free = TagWith(page, "class=\"free\"");
  // The free region starts right after the last label, at 0x100 + 60000.
  EXPECT_EQ(AttributeOf(free, "data-address"), std::to_string(0x100 + 60000));
}

}  // namespace
}  // namespace quorvane
