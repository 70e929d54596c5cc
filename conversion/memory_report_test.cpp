#include "conversion/memory_report.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

// An ATtiny2313A program: a receive buffer known by two names, a label
// whose size the listing does not tell, and EEPROM of a size not known.
MemoryReport BlinkReport() {
  MemoryReport report;
  report.listing = "firmware/blink.lst";
  report.assembler = "AVRASM2 2.2.7";
  report.device = "ATtiny2313A";
  MemorySegment& sram = report.segments[0];
  sram.start = 0x60;
  sram.capacity = 128;
  sram.used = 18;
  sram.free = 110;
  sram.labels = {{"MCU_STATE", 0x60, 1, 917},
                 {"RX_BUFFER", 0x61, 16, 920},
                 {"RX_QUEUE", 0x61, 16, 921},
                 {"SCRATCH", 0x71, std::nullopt, 925}};
  MemorySegment& eeprom = report.segments[1];
  eeprom.start = 0;
  eeprom.used = 40;
  eeprom.labels = {{"CALIBRATION", 0, 8, 940}, {"SERIAL_NO", 8, 32, 1043}};
  report.code.start = 0;
  report.code.capacity = 2048;
  report.code.used = 2020;
  // Reset's deepest chain, a handler's without calls, and a bare reti.
  StackReport& stack = report.stack;
  stack.bound = 28;
  stack.free = 110;
  stack.margin = 82;
  stack.return_address = 2;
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
  report.stack.entries = {{0, "RESET", 0, "", std::nullopt, {}, {}}};
  report.stack.reasons = {
      {0, 0, "part not known"},
      {1520, 300, "indirect call (icall)"}};
  return report;
}

// Addresses beyond 16 bits, as in external SRAM.
MemoryReport FarReport() {
  MemoryReport report = UnknownReport();
  report.segments[0].labels.push_back({"FAR", 0x123456, 2, 1234});
  return report;
}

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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatMemoryReport(c.report, c.format), c.expected);
  }
}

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
    std::string expected = std::string("\"listing\": ") + c.expected + ",\n";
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
    report.segments[0].labels = {{c.name, 96, 1, 10}};
    EXPECT_EQ(FormatMemoryReport(report, ReportFormat::kCsv),
              std::string("segment,name,address,size,line\n.DSEG,") + c.field +
                  ",96,1,10\n");
  }
}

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
    std::size_t used_line = text.find("  Used: ", text.find("SRAM"));
    ASSERT_NE(used_line, std::string::npos) << text;
    EXPECT_EQ(text.substr(used_line, text.find('\n', used_line) - used_line),
              c.text_line);
    std::string json = FormatMemoryReport(report, ReportFormat::kJson);
    EXPECT_NE(
        json.find(std::string("\"used_percent\": ") + c.json_percent + "\n"),
        std::string::npos)
        << json;
  }
}

}  // namespace
}  // namespace quorvane
