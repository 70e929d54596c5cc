#ifndef QUORVANE_CONVERSION_MEMORY_SCAN_H_
#define QUORVANE_CONVERSION_MEMORY_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/listing_layout.h"
#include "conversion/memory_report.h"
#include "conversion/source_filter.h"
#include "conversion/stack_analysis.h"
#include "runtime/large_pages.h"

namespace quorvane {

/// Gathers the memory report from the lines SourceFilter reads: the labels
/// of the data and EEPROM segments with their addresses, what the summary
/// after the program says, and the part the program was assembled for.
/// What stands where in a line is the layout's to say; what the source text
/// says (.DEVICE, a part's definition file, .ORG) is the same for every
/// assembler and read here.
class MemoryScan : public ProgramObserver {
 public:
  explicit MemoryScan(const ListingLayout& layout);

  /// Reads the part from the source text of the program's lines in `head`,
  /// the listing's first lines, where the part's definition file stands:
  /// those lines of the code segment are otherwise passed over unread.
  void ReadHead(std::string_view head);

  void Label(SegmentName segment, std::string_view line, const LayoutLine& read,
             std::uint64_t number) override;
  void ProgramLine(SegmentName segment, std::string_view line,
                   const LayoutLine& read, std::uint64_t number) override;
  void OtherLine(std::string_view line) override;
  bool WantsCode() const override { return collecting_code_; }

  /// The report of all that was seen, but for its `listing`; called once,
  /// at the end, it takes what was gathered.
  MemoryReport Report();

 private:
  // A label, small: a listing may define hundreds of thousands.
  struct Entry {
    std::uint64_t number;
    // Its name in `names_`.
    std::uint32_t name_begin;
    std::uint32_t name_size;
    std::uint32_t run;
    std::uint32_t address;
    bool has_address;
    // No address followed it in its run: it lies at the run's end.
    bool at_run_end;
  };
  // A stretch of a segment that one location counter runs through: a new
  // one starts at each .ORG.
  struct Run {
    std::optional<std::uint32_t> highest_address;
    bool has_label = false;
    bool allocated_before_label = false;
  };
  struct Segment {
    std::vector<Entry, LargePageAllocator<Entry>> labels;
    std::vector<std::size_t> waiting;  // labels waiting for an address
    std::vector<Run> runs = std::vector<Run>(1);
    // The address of the first line of data above the statement to come.
    std::optional<std::uint32_t> data_above;
    bool allocated = false;
  };

  // A code label, its name in `names_`.
  struct CodeName {
    std::uint32_t address;
    std::uint32_t name_begin;
    std::uint32_t name_size;
  };

  // Ends the reading of the code at the end of the flash of the part the
  // source text names, where it names one the table holds.
  void LimitCodeToPart();
  // Keeps the code words and labels of a line of the code segment.
  // `statement` is its source text before the comment.
  void ReadCode(std::string_view line, const LayoutLine& read,
                std::string_view statement, std::uint64_t number);
  // The program's code as gathered, sorted, for the stack's analysis.
  ProgramCode TakeCode();
  // Reads the part from `statement`, a source line's text before its
  // comment.
  void ReadSource(std::string_view statement);
  void Addressed(Segment* segment, std::uint32_t address);
  MemorySegment Figures(std::size_t index,
                        std::optional<std::uint32_t> start,
                        std::optional<std::uint32_t> capacity);
  std::string_view NameOf(const Entry& label) const {
    return std::string_view(names_).substr(label.name_begin, label.name_size);
  }

  const ListingLayout& layout_;
  Segment segments_[2];
  // The names of all labels, one after the other.
  std::string names_;
  ListingFacts facts_;
  // What the source text says of the part.
  std::string device_directive_;
  std::string definition_file_part_;
  std::optional<std::uint32_t> sram_start_, ramend_, eepromend_;
  // The code, read until its words pass the end of the part's flash (of
  // any part's, where the head names none): the listing's lines after that
  // are passed over again, so that a listing of any length costs no more
  // than a part's flash holds.
  bool collecting_code_ = true;
  std::uint32_t code_limit_;
  std::vector<CodeWord> code_words_;
  std::optional<CodeWord> code_cut_;
  std::optional<std::uint32_t> next_code_address_;
  // Kept for each line's words: it is large.
  CodeLine code_line_;
  std::vector<CodeName> code_labels_;
  // Labels of the code segment waiting for the address of the next word.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pending_code_labels_;
};

}  // namespace quorvane

#endif  // QUORVANE_CONVERSION_MEMORY_SCAN_H_
