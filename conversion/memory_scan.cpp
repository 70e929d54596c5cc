#include "conversion/memory_scan.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "avr/avr_parts.h"
#include "conversion/ascii_case.h"
#include "conversion/layouts/layout_text.h"

namespace quorvane {

namespace {

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(LowerAscii(c));
  return lower;
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) ||
         c == '_';
}

// The part of `source` before its comment, without the blanks around it.
std::string_view Statement(std::string_view source) {
  source = source.substr(0, source.find(';'));
  const std::size_t begin = source.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  const std::size_t end = source.find_last_not_of(" \t");
  return source.substr(begin, end + 1 - begin);
}

// The label `source` defines: the name before its first colon; empty when
// what stands there is no name (a colon in a string, a time of day).
std::string_view LabelNameIn(std::string_view statement) {
  const std::size_t colon = statement.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string_view name = statement.substr(0, colon);
  if (IsDigit(name[0])) return {};
  for (char c : name) {
    if (!IsNameChar(c)) return {};
  }
  return name;
}

std::string_view LabelName(std::string_view source) {
  return LabelNameIn(Statement(source));
}

// Whether `statement` holds the directive `word` (".ORG") as a word of its
// own, in any letter case.
bool HoldsDirective(std::string_view statement, std::string_view word) {
  for (std::size_t at = statement.find('.'); at != std::string_view::npos;
       at = statement.find('.', at + 1)) {
    if (at + word.size() > statement.size() ||
        !EqualsIgnoringCase(statement.substr(at, word.size()), word)) {
      continue;
    }
    const std::size_t after = at + word.size();
    if (after == statement.size() || !IsNameChar(statement[after])) return true;
  }
  return false;
}

// Whether `statement` allocates memory of its own.
bool Allocates(std::string_view statement) {
  for (std::string_view word : {".byte", ".db", ".dw", ".dd", ".dq"}) {
    if (HoldsDirective(statement, word)) return true;
  }
  return false;
}

// The part whose definition file `file` names ("m328Pdef.inc",
// "C:\...\tn2313Adef.inc"), as Atmel names those files; empty when it names
// none.
std::string PartOfDefinitionFile(std::string_view file) {
  const std::size_t slash = file.find_last_of("/\\");
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  constexpr std::string_view kSuffix = "def.inc";
  if (file.size() <= kSuffix.size() ||
      !EqualsIgnoringCase(file.substr(file.size() - kSuffix.size()), kSuffix)) {
    return {};
  }
  file.remove_suffix(kSuffix.size());
  static constexpr std::pair<std::string_view, std::string_view> kFamilies[] = {
      {"tn", "ATtiny"},     {"m", "ATmega"},      {"x", "ATxmega"},
      {"can", "AT90CAN"},   {"usb", "AT90USB"},   {"pwm", "AT90PWM"},
  };
  for (const auto& [prefix, family] : kFamilies) {
    if (file.size() > prefix.size() && EqualsIgnoringCase(file.substr(0, prefix.size()), prefix) &&
        IsDigit(file[prefix.size()])) {
      return std::string(family) + std::string(file.substr(prefix.size()));
    }
  }
  return {};
}

// The block of `summary` that holds `address`, if any.
const MemoryBlock* BlockAt(const SegmentSummary& summary,
                           std::uint32_t address) {
  for (const MemoryBlock& block : summary.blocks) {
    if (block.start <= address && address < block.end) return &block;
  }
  return nullptr;
}

int IndexOf(SegmentName segment) {
  return segment == SegmentName::kDseg ? 0 : segment == SegmentName::kEseg ? 1
                                                                           : -1;
}

// More words than any AVR's flash holds (384 KiB): where the part is not
// known while the code is read, its words are kept up to here.
constexpr std::uint32_t kMostCodeWords = std::uint32_t{1} << 18;

}  // namespace

MemoryScan::MemoryScan(const ListingLayout& layout)
    : layout_(layout), code_limit_(kMostCodeWords) {}

void MemoryScan::ReadHead(std::string_view head) {
  for (std::string_view line : FirstLines(head, head.size())) {
    const LayoutLine read = layout_.Read(line);
    if (read.role == LineRole::kEnd) break;
    if (read.role == LineRole::kSource) ReadSource(Statement(read.source));
  }
  LimitCodeToPart();
}

void MemoryScan::LimitCodeToPart() {
  const std::string& device = !device_directive_.empty() ? device_directive_
                                                         : definition_file_part_;
  const AvrPart* part = device.empty() ? nullptr : FindAvrPart(device);
  if (part != nullptr && part->flash_size > 0) {
    code_limit_ = std::min(code_limit_, part->flash_size / 2);
  }
}

void MemoryScan::ReadCode(std::string_view line, const LayoutLine& read,
                          std::string_view statement, std::uint64_t number) {
  // A label before an .ORG names where the location counter stood, not
  // the code after it.
  if (statement.find('.') != std::string_view::npos &&
      HoldsDirective(statement, ".org")) {
    pending_code_labels_.clear();
    return;
  }
  CodeLine& code = code_line_;
  code.source.reset();
  const bool words = layout_.ReadCode(line, read, &code) && code.count > 0;
  if (read.role == LineRole::kSource) {
    const std::string_view name = words && code.source
                                      ? LabelName(*code.source)
                                      : LabelNameIn(statement);
    if (!name.empty()) {
      pending_code_labels_.emplace_back(static_cast<std::uint32_t>(names_.size()),
                                        static_cast<std::uint32_t>(name.size()));
      names_.append(name);
    }
  }
  if (!words) return;
  std::optional<std::uint32_t> address =
      code.address ? code.address : next_code_address_;
  if (!address) return;
  for (const auto& [begin, size] : pending_code_labels_) {
    code_labels_.push_back({*address, begin, size});
  }
  pending_code_labels_.clear();
  for (std::uint32_t i = 0; i < code.count; ++i) {
    const std::uint64_t at = std::uint64_t{*address} + i;
    if (at >= code_limit_) {
      code_cut_ = CodeWord{static_cast<std::uint32_t>(
                               std::min<std::uint64_t>(at, 0xFFFFFFFF)),
                           code.words[i], number};
      collecting_code_ = false;
      return;
    }
    code_words_.push_back({static_cast<std::uint32_t>(at), code.words[i], number});
  }
  next_code_address_ = *address + code.count;
}

ProgramCode MemoryScan::TakeCode() {
  ProgramCode code;
  // Words read before the listing named its part may lie past its flash:
  // the first of them, in the listing's order, is where the code went on
  // past it.
  for (const CodeWord& word : code_words_) {
    if (word.address >= code_limit_ &&
        (!code_cut_ || word.line < code_cut_->line)) {
      code_cut_ = word;
    }
  }
  // Of two words for one address, the one listed first comes first. A
  // listing's code mostly comes in the order of its addresses already.
  const auto before = [](const CodeWord& a, const CodeWord& b) {
    return a.address != b.address ? a.address < b.address : a.line < b.line;
  };
  if (!std::is_sorted(code_words_.begin(), code_words_.end(), before)) {
    std::sort(code_words_.begin(), code_words_.end(), before);
  }
  for (const CodeWord& word : code_words_) {
    if (!code.words.empty() && code.words.back().address == word.address) {
      const bool listed = !code.conflicts.empty() &&
                          code.conflicts.back().address == word.address;
      if (word.word != code.words.back().word && !listed) {
        code.conflicts.push_back(word);
      }
      continue;
    }
    code.words.push_back(word);
  }
  std::vector<CodeWord>().swap(code_words_);
  // Names were kept in the listing's order.
  std::sort(code_labels_.begin(), code_labels_.end(),
            [](const CodeName& a, const CodeName& b) {
              return a.address != b.address ? a.address < b.address
                                            : a.name_begin < b.name_begin;
            });
  for (const CodeName& label : code_labels_) {
    if (!code.labels.empty() && code.labels.back().address == label.address) {
      continue;
    }
    code.labels.push_back(
        {label.address,
         std::string(std::string_view(names_).substr(label.name_begin,
                                                     label.name_size))});
  }
  code.cut = code_cut_;
  return code;
}

void MemoryScan::ReadSource(std::string_view statement) {
  if (statement.empty() || statement[0] != '.') return;
  // Only these directives tell of the part; the rest (.db, .org, .def)
  // are most of a program's and pass without splitting the statement.
  const std::string_view first =
      statement.substr(0, statement.find_first_of(" \t"));
  if (!EqualsIgnoringCase(first, ".device") &&
      !EqualsIgnoringCase(first, ".include") &&
      !EqualsIgnoringCase(first, ".equ")) {
    return;
  }
  const std::vector<std::string_view> words = Words(statement);
  if (EqualsIgnoringCase(words[0], ".device") && words.size() >= 2) {
    if (device_directive_.empty()) {
      device_directive_ = std::string(words[1]);
      LimitCodeToPart();
    }
  } else if (EqualsIgnoringCase(words[0], ".include") && words.size() >= 2) {
    std::string_view file = statement.substr(words[0].size());
    const std::size_t open = file.find('"');
    const std::size_t close = file.rfind('"');
    if (open == std::string_view::npos || close <= open) return;
    std::string part = PartOfDefinitionFile(file.substr(open + 1, close - open - 1));
    if (!part.empty() && definition_file_part_.empty()) {
      definition_file_part_ = std::move(part);
      LimitCodeToPart();
    }
  } else if (EqualsIgnoringCase(words[0], ".equ")) {
    std::string_view rest = statement.substr(words[0].size());
    const std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos) return;
    const std::string_view name = Statement(rest.substr(0, equals));
    std::string_view after;
    std::optional<std::uint32_t> value = NumberAt(rest.substr(equals + 1), &after);
    // Only a plain number: an expression is not worked out.
    if (!value || !Statement(after).empty()) return;
    if (EqualsIgnoringCase(name, "SRAM_START")) {
      sram_start_ = value;
    } else if (EqualsIgnoringCase(name, "RAMEND")) {
      ramend_ = value;
    } else if (EqualsIgnoringCase(name, "EEPROMEND")) {
      eepromend_ = value;
    }
  }
}

void MemoryScan::Label(SegmentName segment_name, std::string_view line,
                       const LayoutLine& read, std::uint64_t number) {
  const int index = IndexOf(segment_name);
  if (index < 0) return;
  const std::string_view name = LabelName(read.source);
  if (name.empty()) return;
  Segment& segment = segments_[index];
  std::optional<std::uint32_t> address = layout_.Address(line);
  if (address && layout_.DataPrecedesStatement() && segment.data_above) {
    address = segment.data_above;
  }
  // Past a few thousand labels, room for a million, in address space only
  // where it is plentiful: its pages are taken as labels fill them, and the
  // array is not moved again as it grows, which would take every page
  // twice.
  constexpr std::size_t kManyLabels = std::size_t{1} << 12;
  if (sizeof(std::size_t) >= 8 &&
      segment.labels.size() == segment.labels.capacity() &&
      segment.labels.size() >= kManyLabels) {
    segment.labels.reserve(
        std::max(std::size_t{1} << 20, 2 * segment.labels.size()));
  }
  segment.labels.push_back({number, static_cast<std::uint32_t>(names_.size()),
                            static_cast<std::uint32_t>(name.size()),
                            static_cast<std::uint32_t>(segment.runs.size() - 1),
                            address.value_or(0), address.has_value(), false});
  names_.append(name);
  segment.runs.back().has_label = true;
  segment.allocated = true;
  if (address) {
    Addressed(&segment, *address);
  } else {
    segment.waiting.push_back(segment.labels.size() - 1);
  }
}

void MemoryScan::Addressed(Segment* segment, std::uint32_t address) {
  for (std::size_t waiting : segment->waiting) {
    segment->labels[waiting].address = address;
    segment->labels[waiting].has_address = true;
  }
  segment->waiting.clear();
  Run& run = segment->runs.back();
  if (!run.highest_address || address > *run.highest_address) {
    run.highest_address = address;
  }
  segment->allocated = true;
}

void MemoryScan::ProgramLine(SegmentName segment_name, std::string_view line,
                             const LayoutLine& read, std::uint64_t number) {
  const std::string_view statement =
      read.role == LineRole::kSource ? Statement(read.source)
                                     : std::string_view();
  if (collecting_code_) {
    if (segment_name == SegmentName::kCseg) {
      ReadCode(line, read, statement, number);
    } else {
      pending_code_labels_.clear();
    }
  }
  const int index = IndexOf(segment_name);
  ReadSource(statement);
  if (index < 0) {
    if (read.role == LineRole::kSource) {
      for (Segment& segment : segments_) segment.data_above.reset();
    }
    return;
  }
  Segment& segment = segments_[index];
  std::optional<std::uint32_t> address = layout_.Address(line);
  if (read.role == LineRole::kColumnsOnly) {
    if (address) {
      if (!segment.data_above) segment.data_above = address;
      Addressed(&segment, *address);
    }
    return;
  }
  if (address && layout_.DataPrecedesStatement() && segment.data_above) {
    address = segment.data_above;
  }
  for (Segment& each : segments_) each.data_above.reset();
  if (address) Addressed(&segment, *address);
  if (HoldsDirective(statement, ".org")) {
    // What waits for an address lies at the end of the run before.
    for (std::size_t waiting : segment.waiting) {
      segment.labels[waiting].at_run_end = true;
    }
    segment.waiting.clear();
    segment.runs.emplace_back();
  } else if (!segment.runs.back().has_label && LabelNameIn(statement).empty() &&
             Allocates(statement)) {
    segment.runs.back().allocated_before_label = true;
    segment.allocated = true;
  }
}

void MemoryScan::OtherLine(std::string_view line) {
  layout_.ReadAfterProgram(line, &facts_);
}

MemorySegment MemoryScan::Figures(std::size_t index,
                                  std::optional<std::uint32_t> start,
                                  std::optional<std::uint32_t> capacity) {
  auto& labels = segments_[index].labels;
  const std::vector<Run>& runs = segments_[index].runs;
  const SegmentSummary& summary = facts_.segments[index];
  MemorySegment figures(index == 0 ? ".DSEG" : ".ESEG");
  figures.start = start;
  figures.capacity = capacity;

  // Where only a symbol table gives the addresses.
  if (!facts_.data_symbols.empty()) {
    std::unordered_map<std::string, std::uint32_t> symbols;
    for (const TableSymbol& symbol : facts_.data_symbols) {
      symbols.emplace(LowerCase(symbol.name), symbol.address);
    }
    for (Entry& label : labels) {
      if (label.has_address) continue;
      auto found = symbols.find(LowerCase(NameOf(label)));
      if (found != symbols.end()) {
        label.address = found->second;
        label.has_address = true;
      }
    }
  }
  for (std::size_t waiting : segments_[index].waiting) {
    labels[waiting].at_run_end = true;
  }

  // The addresses of each run's labels, in order.
  std::vector<std::vector<std::uint32_t>> addresses(runs.size());
  for (const Entry& label : labels) {
    if (!label.has_address) continue;
    addresses[label.run].push_back(label.address);
  }
  for (std::vector<std::uint32_t>& run : addresses) {
    std::sort(run.begin(), run.end());
    run.erase(std::unique(run.begin(), run.end()), run.end());
  }
  // The two highest addresses allocated in any run, and the run of the
  // highest: a span's end ends only the run that reaches highest.
  std::optional<std::uint32_t> top, second;
  std::size_t top_run = 0;
  std::size_t runs_used = 0;
  for (std::size_t run = 0; run < runs.size(); ++run) {
    std::optional<std::uint32_t> high = runs[run].highest_address;
    if (!addresses[run].empty() && (!high || addresses[run].back() > *high)) {
      high = addresses[run].back();
    }
    if (runs[run].has_label || high || runs[run].allocated_before_label) {
      ++runs_used;
    }
    if (!high) continue;
    if (!top || *high > *top) {
      second = top;
      top = high;
      top_run = run;
    } else if (!second || *high > *second) {
      second = high;
    }
  }

  // Where each run's allocation ends, where the listing tells.
  std::vector<std::optional<std::uint32_t>> ends(runs.size());
  for (std::size_t run = 0; run < runs.size(); ++run) {
    if (addresses[run].empty()) continue;
    const std::uint32_t highest = addresses[run].back();
    if (summary.blocks_exact) {
      // Nothing is allocated at an address outside every block.
      const MemoryBlock* block = BlockAt(summary, highest);
      ends[run] = block != nullptr ? block->end : highest;
    } else if (summary.blocks.size() == 1) {
      const MemoryBlock& span = summary.blocks[0];
      const std::optional<std::uint32_t> others = run == top_run ? second : top;
      if (span.start <= highest && highest < span.end &&
          (!others || *others <= highest)) {
        ends[run] = span.end;
      }
    } else if (runs_used == 1 && summary.used &&
               !runs[run].allocated_before_label) {
      // The only run, allocated from its first label on: the total ends it.
      ends[run] = addresses[run].front() + *summary.used;
    }
  }

  figures.labels.reserve(labels.size());
  for (Entry& label : labels) {
    // A label after the last allocation of its run lies at the run's end.
    if (!label.has_address && label.at_run_end && ends[label.run]) {
      label.address = *ends[label.run];
      label.has_address = true;
    }
    // Not even its address known: left out rather than shown with one the
    // listing does not support.
    if (!label.has_address) continue;
    const std::uint32_t address = label.address;
    MemoryLabel shown{std::string(NameOf(label)), address, std::nullopt,
                      label.number};
    const std::vector<std::uint32_t>& run = addresses[label.run];
    std::optional<std::uint32_t> next;
    auto above = std::upper_bound(run.begin(), run.end(), address);
    if (above != run.end()) next = *above;
    if (summary.blocks_exact) {
      // A block of its own ends a label's allocation before the next label
      // where a gap follows it; outside every block nothing is allocated.
      const MemoryBlock* block = BlockAt(summary, address);
      if (block == nullptr) {
        next = address;
      } else if (!next || block->end < *next) {
        next = block->end;
      }
    }
    if (!next) next = ends[label.run];
    if (next && *next >= address) shown.size = *next - address;
    figures.labels.push_back(std::move(shown));
  }

  if (summary.used) {
    figures.used = summary.used;
  } else if (!segments_[index].allocated) {
    figures.used = 0;
  } else if (summary.blocks_exact) {
    std::uint32_t used = 0;
    for (const MemoryBlock& block : summary.blocks) used += block.end - block.start;
    figures.used = used;
  }

  if (index == 0 && start && capacity) {
    const std::uint64_t end_of_sram = std::uint64_t{*start} + *capacity;
    std::optional<std::uint64_t> highest_end;
    if (figures.used && *figures.used == 0) {
      highest_end = *start;
    } else if (!summary.blocks.empty()) {
      for (const MemoryBlock& block : summary.blocks) {
        if (!highest_end || block.end > *highest_end) highest_end = block.end;
      }
    } else {
      // Every run that allocated must tell where it ends.
      for (std::size_t run = 0; run < runs.size(); ++run) {
        const Run& each = runs[run];
        if (!each.has_label && !each.highest_address &&
            !each.allocated_before_label) {
          continue;
        }
        if (!ends[run]) {
          highest_end.reset();
          break;
        }
        if (!highest_end || *ends[run] > *highest_end) highest_end = *ends[run];
      }
    }
    if (highest_end) {
      const std::uint64_t from = std::max<std::uint64_t>(*highest_end, *start);
      figures.free = static_cast<std::uint32_t>(
          end_of_sram > from ? end_of_sram - from : 0);
    }
  }
  return figures;
}

MemoryReport MemoryScan::Report() {
  MemoryReport report;
  report.assembler = layout_.Name();
  std::string device = !facts_.device.empty()          ? facts_.device
                       : !device_directive_.empty()    ? device_directive_
                                                       : definition_file_part_;
  const AvrPart* part = device.empty() ? nullptr : FindAvrPart(device);
  if (part != nullptr) device = std::string(part->name);
  if (!device.empty()) report.device = device;

  // The part's definition file as the listing shows it comes first, then
  // the table.
  std::optional<std::uint32_t> sram_start, sram_size, eeprom_size;
  if (part != nullptr) {
    sram_start = part->sram_start;
    sram_size = part->sram_size;
    eeprom_size = part->eeprom_size;
  }
  if (sram_start_ && ramend_ && *ramend_ >= *sram_start_) {
    sram_start = sram_start_;
    sram_size = *ramend_ - *sram_start_ + 1;
  }
  if (eepromend_) eeprom_size = *eepromend_ + 1;

  std::optional<std::uint32_t> eeprom_start;
  if (eeprom_size) eeprom_start = 0;
  report.segments[0] = Figures(0, sram_start, sram_size);
  report.segments[1] = Figures(1, eeprom_start, eeprom_size);

  report.code.start = 0;
  report.code.used = facts_.code_used;
  if (part != nullptr && part->flash_size > 0) {
    report.code.capacity = part->flash_size;
  }
  report.stack = AnalyseStack(TakeCode(), part, report.segments[0].free);
  return report;
}

}  // namespace quorvane
