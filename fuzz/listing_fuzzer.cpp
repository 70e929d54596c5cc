// Feeds arbitrary bytes through the listing scanner and the map writer and
// checks the map against a plain reference scanner that reads one byte at a
// time, so any fast path in the line reader or the scanner has to agree with
// the rules as written. The same bytes go through the --labels-only scan,
// checked against a reference that hands the recognised layout one line at a
// time, follows the rules on the source text it reads and looks ahead for
// the segment a label line's successors prove: the layouts can
// be read as they are, but the scan around them, taking the head, splitting
// lines, skipping text that cannot matter and carrying data lines with their
// statement, has to agree with them.
//
// The same bytes, taken two at a time as words of program memory, go
// through the instruction decoder and the stack analysis, on a part with
// two-byte and one with three-byte return addresses and on none known.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "avr/avr_instruction.h"
#include "avr/avr_parts.h"
#include "conversion/listing_layout.h"
#include "conversion/memory_report.h"
#include "conversion/listing_scanner.h"
#include "conversion/source_filter.h"
#include "conversion/stack_analysis.h"
#include "conversion/map_writer.h"
#include "runtime/line_reader.h"
#include "runtime/text_sink.h"

namespace quorvane {
namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "listing_fuzzer: %s\n", what);
  std::abort();
}

// Lines as the rules define them: CR LF, LF and a lone CR each end a line,
// and bytes after the last line end are a last line.
std::vector<std::string> ReferenceLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  bool open_line = false;
  bool after_cr = false;
  for (char c : text) {
    if (c == '\n' && after_cr) {
      after_cr = false;
      continue;
    }
    after_cr = c == '\r';
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open_line = false;
    } else {
      line += c;
      open_line = true;
    }
  }
  if (open_line) lines.push_back(line);
  return lines;
}

// The rules of the scanner on one text: the segment directives before its
// first ";", the last of ".DSEG", ".CSEG", ".ESEG" in that order winning,
// move `*segment`; returns whether a ":" stands before that ";".
enum Segment { kCode, kData, kEeprom };
bool ReferenceJudge(std::string_view text, Segment* segment) {
  std::string match;
  for (char c : text.substr(0, text.find(';'))) {
    match += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (match.find(".DSEG") != std::string::npos) *segment = kData;
  if (match.find(".CSEG") != std::string::npos) *segment = kCode;
  if (match.find(".ESEG") != std::string::npos) *segment = kEeprom;
  return match.find(':') != std::string::npos;
}

std::string ReferenceMap(const std::vector<std::string>& lines) {
  Segment segment = kCode;
  std::string dseg, eseg;
  for (const std::string& line : lines) {
    if (!ReferenceJudge(line, &segment) || segment == kCode) continue;
    (segment == kData ? dseg : eseg) += line + "\r\n";
  }
  return ".DSEG\r\n" + dseg + "\r\n.ESEG\r\n" + eseg + "\r\n";
}

// The segment a line's columns prove while `segment` is in force, if any:
// "not the code segment" confirms a data segment in force and proves
// nothing in the code segment.
bool ProvenSegment(SegmentProof proof, Segment segment, Segment* proven) {
  switch (proof) {
    case SegmentProof::kCode:
      *proven = kCode;
      return true;
    case SegmentProof::kData:
      *proven = kData;
      return true;
    case SegmentProof::kEeprom:
      *proven = kEeprom;
      return true;
    case SegmentProof::kNotCode:
      *proven = segment;
      return segment != kCode;
    case SegmentProof::kNone:
      return false;
  }
  return false;
}

// Whether `text` holds a segment directive: one sets the same segment from
// any segment, so from the code and the data segment at least one moves.
bool HoldsDirective(std::string_view text) {
  Segment from_code = kCode, from_data = kData;
  ReferenceJudge(text, &from_code);
  ReferenceJudge(text, &from_data);
  return from_code != kCode || from_data != kData;
}

// The --labels-only blocks of `lines` as `layout` reads them, line by line:
// a program line is judged on its source text alone, a line of columns alone
// follows the statement above into its block, other lines change nothing,
// and nothing is judged after the program's end. A segment the columns
// prove is in force from their line on; a label line whose columns prove
// none lies in the segment of the next line that proves one, looked for
// ahead, unless a segment directive or the program's end comes first.
void ReferenceLabelsOnly(const ListingLayout& layout,
                         const std::vector<std::string>& lines,
                         std::string* dseg, std::string* eseg) {
  Segment segment = kCode;
  std::string* statement_block = nullptr;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const LayoutLine read = layout.Read(line);
    if (read.role == LineRole::kEnd) return;
    if (read.role == LineRole::kOther) continue;
    Segment proven = kCode;
    const bool is_proven = ProvenSegment(read.proof, segment, &proven);
    if (is_proven) segment = proven;
    if (read.role == LineRole::kColumnsOnly) {
      if (statement_block != nullptr) *statement_block += line + "\r\n";
      continue;
    }
    // The source text is a part of the line: the filter judges it in
    // place.
    Check(read.source.data() >= line.data() &&
              read.source.data() + read.source.size() <=
                  line.data() + line.size(),
          "a layout's source text is not a part of its line");
    statement_block = nullptr;
    const bool directive = HoldsDirective(read.source);
    if (!ReferenceJudge(read.source, &segment)) continue;
    Segment lies_in = segment;
    if (!is_proven && !directive) {
      for (std::size_t j = i + 1; j < lines.size(); ++j) {
        const LayoutLine ahead = layout.Read(lines[j]);
        if (ahead.role == LineRole::kEnd) break;
        if (ahead.role == LineRole::kOther) continue;
        Segment there = kCode;
        if (ProvenSegment(ahead.proof, segment, &there)) {
          lies_in = there;
          break;
        }
        if (ahead.role == LineRole::kSource && HoldsDirective(ahead.source)) {
          break;
        }
      }
    }
    if (lies_in != kCode) {
      statement_block = lies_in == kData ? dseg : eseg;
      *statement_block += line + "\r\n";
    }
  }
}

// Whether `block` is whole lines, each followed by CR LF, that occur in
// `lines` in the same order.
bool IsInOrderFrom(std::string_view block,
                   const std::vector<std::string>& lines) {
  std::size_t next = 0;
  while (!block.empty()) {
    std::size_t end = block.find("\r\n");
    if (end == std::string_view::npos) return false;
    std::string_view line = block.substr(0, end);
    while (next < lines.size() && lines[next] != line) ++next;
    if (next == lines.size()) return false;
    ++next;
    block.remove_prefix(end + 2);
  }
  return true;
}

// `text` cut into pieces of `count` whole lines each, as a line reader
// hands them out: a CR LF is never cut.
std::vector<std::string_view> PiecesOfLines(std::string_view text,
                                            std::size_t count) {
  std::vector<std::string_view> pieces;
  std::size_t begin = 0, at = 0, lines = 0;
  while (at < text.size()) {
    if (text[at] == '\r' || text[at] == '\n') {
      if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
        ++at;
      }
      if (++lines == count) {
        pieces.push_back(text.substr(begin, at + 1 - begin));
        begin = at + 1;
        lines = 0;
      }
    }
    ++at;
  }
  if (begin < text.size()) pieces.push_back(text.substr(begin));
  return pieces;
}

// Checks that each label line an observer hears of is the line its number
// names, and counts them.
class NumberChecker : public ProgramObserver {
 public:
  explicit NumberChecker(const std::vector<std::string>& lines)
      : lines_(lines) {}

  void Label(SegmentName segment, std::string_view line, const LayoutLine&,
             std::uint64_t number) override {
    Check(segment != SegmentName::kCseg, "a code label heard of as data");
    Check(number >= 1 && number <= lines_.size() && lines_[number - 1] == line,
          "a label line's number names another line");
    ++labels;
  }
  void ProgramLine(SegmentName, std::string_view line, const LayoutLine&,
                   std::uint64_t number) override {
    Check(number >= 1 && number <= lines_.size() && lines_[number - 1] == line,
          "a program line's number names another line");
  }
  void OtherLine(std::string_view) override {}

  std::size_t labels = 0;

 private:
  const std::vector<std::string>& lines_;
};

// The label lines of two blocks, the lines of columns alone left out.
std::size_t CountLabels(std::string_view dseg, std::string_view eseg,
                        const ListingLayout& layout) {
  std::size_t labels = 0;
  for (std::string_view block : {dseg, eseg}) {
    while (!block.empty()) {
      const std::size_t end = block.find("\r\n");
      if (layout.Read(block.substr(0, end)).role == LineRole::kSource) ++labels;
      block.remove_prefix(end + 2);
    }
  }
  return labels;
}

// The memory report made in the same pass as the map, with and without
// --labels-only: the map is what it is without the report, and the report
// is whole in each format, each label at a line that holds its name.
void CheckReport(std::string_view listing, std::size_t buffer,
                 const std::vector<std::string>& lines,
                 const std::string& plain_dseg, const std::string& plain_eseg,
                 const std::string& labels_dseg,
                 const std::string& labels_eseg) {
  for (bool labels_only : {false, true}) {
    StringLineReader reader(listing, buffer);
    std::string dseg, eseg;
    MemoryReport report;
    const std::string name =
        ScanListingAndReport(&reader, labels_only, &dseg, &eseg, &report);
    Check(dseg == (labels_only ? labels_dseg : plain_dseg) &&
              eseg == (labels_only ? labels_eseg : plain_eseg),
          "the memory report changes the map");
    if (name.empty()) continue;
    Check(report.assembler == name, "the report names another assembler");
    for (const MemorySegment& segment : report.segments) {
      for (const MemoryLabel& label : segment.labels) {
        Check(label.line >= 1 && label.line <= lines.size() &&
                  lines[label.line - 1].find(label.name) != std::string::npos,
              "a report's label is not at the line it names");
      }
    }
    const auto at_a_line = [&lines](std::uint64_t line) {
      return line <= lines.size();
    };
    for (const StackReason& reason : report.stack.reasons) {
      Check(at_a_line(reason.line), "a stack reason names no line");
    }
    for (const StackEntry& entry : report.stack.entries) {
      for (const StackStep& step : entry.path) {
        Check(step.line >= 1 && at_a_line(step.line),
              "a step of a deepest path names no line");
      }
    }
    for (ReportFormat format : {ReportFormat::kText, ReportFormat::kJson,
                                ReportFormat::kCsv, ReportFormat::kHtml}) {
      const std::string text = FormatMemoryReport(report, format);
      Check(!text.empty() && text.back() == '\n', "a report is not whole");
    }
  }
}

// The bytes as little-endian words from address 0, each on a line of its
// own: decoded, every word is one of one or two words, and the analysis
// keeps its own rules whatever the code.
void CheckCode(std::string_view bytes) {
  ProgramCode code;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto word = static_cast<std::uint16_t>(
        static_cast<unsigned char>(bytes[i]) |
        static_cast<unsigned char>(bytes[i + 1]) << 8);
    const auto address = static_cast<std::uint32_t>(i / 2);
    code.words.push_back({address, word, address + 1u});
  }
  for (std::size_t i = 0; i < code.words.size(); ++i) {
    const std::uint16_t next =
        i + 1 < code.words.size() ? code.words[i + 1].word : 0;
    const Instruction in = DecodeInstruction(code.words[i].word, next);
    Check(in.words == 1 || in.words == 2, "an instruction of no length");
  }
  for (const char* name : {"ATtiny2313A", "ATmega2560", ""}) {
    const AvrPart* part = *name != '\0' ? FindAvrPart(name) : nullptr;
    const StackReport report = AnalyseStack(code, part, 100);
    std::optional<std::uint32_t> main_depth;
    std::uint32_t deepest_handler = 0;
    bool all_known = true;
    for (const StackEntry& entry : report.entries) {
      Check(entry.depth.has_value() == entry.reasons.empty() ||
                !report.reasons.empty(),
            "an entry without reasons has no depth");
      Check(!entry.depth || entry.vector == 0 || *entry.depth >= 2,
            "a handler's figure lacks its return address");
      for (const StackReason& reason : entry.reasons) {
        Check(reason.line <= code.words.size(), "a reason names no line");
      }
      if (!entry.depth) {
        all_known = false;
      } else if (entry.vector == 0) {
        main_depth = entry.depth;
      } else {
        deepest_handler = std::max(deepest_handler, *entry.depth);
      }
    }
    if (report.bound) {
      Check(all_known && main_depth &&
                *report.bound == *main_depth + deepest_handler,
            "the bound is not the main program's depth and a handler's");
      Check(report.margin == 100 - std::int64_t{*report.bound},
            "the margin is not the free bytes less the bound");
    } else {
      Check(!report.reasons.empty(), "no bound and no reason");
    }
    for (ReportFormat format :
         {ReportFormat::kText, ReportFormat::kJson, ReportFormat::kHtml}) {
      MemoryReport memory;
      memory.stack = report;
      Check(!FormatMemoryReport(memory, format).empty(), "no report");
    }
  }
}

// How much of the listing ScanListingLabelsOnly reads, at the least, to
// recognise the assembler.
constexpr std::size_t kLabelsOnlyHead = 64 * 1024;

// Scans `listing` with the real code, with and without --labels-only, once
// with a small buffer that puts line ends and CR LF pairs on buffer
// boundaries, and aborts on any broken rule.
void CheckListing(std::string_view listing) {
  const std::vector<std::string> lines = ReferenceLines(listing);
  const std::string expected = ReferenceMap(lines);
  for (std::size_t buffer :
       {LineReader::kDefaultBufferSize, 1 + listing.size() % 13}) {
    StringLineReader reader(listing, buffer);
    std::string dseg, eseg;
    ScanListing(&reader, &dseg, &eseg);
    StringSink sink;
    WriteMap(&sink, dseg, eseg);
    const std::string& map = sink.text();
    Check(map.rfind(".DSEG\r\n", 0) == 0, "map does not start with .DSEG");
    Check(map.find("\r\n.ESEG\r\n") != std::string::npos,
          "map has no .ESEG header");
    Check(IsInOrderFrom(dseg, lines) && IsInOrderFrom(eseg, lines),
          "a collected line is not a line of the listing");
    Check(map == expected, "map differs from the reference scanner's");

    StringLineReader labels_reader(listing, buffer);
    std::string labels_dseg, labels_eseg;
    const std::string name =
        ScanListingLabelsOnly(&labels_reader, &labels_dseg, &labels_eseg);
    Check(
        IsInOrderFrom(labels_dseg, lines) && IsInOrderFrom(labels_eseg, lines),
        "a line collected with --labels-only is not a line of the listing");
    if (name.empty()) {
      Check(labels_dseg == dseg && labels_eseg == eseg,
            "a listing of no known assembler does not get the plain map");
    }
    CheckReport(listing, buffer, lines, dseg, eseg, labels_dseg, labels_eseg);
    // The head the assembler is recognised from is all of a listing shorter
    // than the scan's head, whatever the buffer.
    if (listing.size() < kLabelsOnlyHead) {
      const std::unique_ptr<ListingLayout> layout = RecogniseLayout(listing);
      Check(name == (layout == nullptr ? std::string() : layout->Name()),
            "--labels-only names another assembler than the listing's head");
      if (layout != nullptr) {
        std::string reference_dseg, reference_eseg;
        ReferenceLabelsOnly(*layout, lines, &reference_dseg, &reference_eseg);
        Check(labels_dseg == reference_dseg && labels_eseg == reference_eseg,
              "--labels-only differs from its layout read line by line");
        // Every way of passing over the code segment, whatever the
        // processor running the fuzzer would choose.
        for (LineSearch search :
             {LineSearch::kLineByLine, LineSearch::kSkipPlain,
              LineSearch::kSkipSse2, LineSearch::kSkipSimd}) {
          std::string dseg_by, eseg_by;
          SourceFilter filter(*layout, &dseg_by, &eseg_by, search);
          filter.Lines(listing);
          filter.Finish();
          Check(dseg_by == reference_dseg && eseg_by == reference_eseg,
                "a way of passing over the code segment changes the map");
          // The same in pieces of a few lines, heard by an observer that
          // counts lines: what is passed over at the end of one piece may
          // matter in the next, and every label line heard of is the line
          // its number names.
          std::string dseg_pieces, eseg_pieces;
          NumberChecker checker(lines);
          SourceFilter in_pieces(*layout, &dseg_pieces, &eseg_pieces, search,
                                 &checker);
          for (std::string_view piece :
               PiecesOfLines(listing, 1 + listing.size() % 7)) {
            if (!in_pieces.Lines(piece)) break;
          }
          in_pieces.Finish();
          Check(dseg_pieces == reference_dseg && eseg_pieces == reference_eseg,
                "passing over lines at the end of a piece changes the map");
          Check(checker.labels == CountLabels(reference_dseg, reference_eseg,
                                              *layout),
                "the observer hears of another number of label lines");
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  quorvane::CheckListing(bytes);
  quorvane::CheckCode(bytes);
  return 0;
}
