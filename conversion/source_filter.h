#ifndef QUORVANE_CONVERSION_SOURCE_FILTER_H_
#define QUORVANE_CONVERSION_SOURCE_FILTER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/line_filter.h"
#include "conversion/listing_layout.h"

namespace quorvane {

/// The bytes that make a line worth reading in the code segment, besides a
/// directive: a line starting with one of `starts`, and one holding
/// `mark_lead` followed by `mark_data` or `mark_eeprom` (ORed with 0x20)
/// outside a comment.
struct QuietStops {
  char starts[4];
  char mark_lead;
  char mark_data;
  char mark_eeprom;
};

/// What else reads the program's lines as SourceFilter sees them: the
/// memory report.
class ProgramObserver {
 public:
  virtual ~ProgramObserver() = default;

  /// A label line (a source line judged to hold a label) lies in
  /// `segment`, the data or the EEPROM segment: called once its segment is
  /// known, in the order of the listing's lines, before ProgramLine for the
  /// line that made it known. `number` is the line's, counting from 1.
  virtual void Label(SegmentName segment, std::string_view line,
                     const LayoutLine& read, std::uint64_t number) = 0;

  /// A program line (a source line or columns alone) was read; `segment`
  /// is in force after it. `number` is the line's, counting from 1.
  virtual void ProgramLine(SegmentName segment, std::string_view line,
                           const LayoutLine& read, std::uint64_t number) = 0;

  /// Whether the lines of the code segment are wanted too: while true,
  /// none is passed over, and each is shown to ProgramLine. Asked before
  /// each line.
  virtual bool WantsCode() const { return false; }

  /// A line that is none of the program's: after its end, or one that the
  /// layout reads as no program line where it was read (a summary where
  /// the layout sees no end to the program).
  virtual void OtherLine(std::string_view line) = 0;
};

/// Judges a listing's lines by the scanner's rules, but on each line's
/// source text only, as the assembler's layout reads it, and only over the
/// program's own lines: the listing's header, the assembler's messages and
/// page headings, and everything after the program are never judged. A
/// line of the assembler's columns alone goes with the statement above it:
/// into the same block, when that statement was collected. Collected lines
/// are copied whole, columns and all, each followed by CR LF.
///
/// Where a line's columns prove the segment it lies in (an address with a
/// code word, a segment mark), that segment is in force from that line on.
/// A label line whose columns prove none lies where the next line that
/// proves one lies, unless a segment directive comes first: it is held
/// until then, so that a directive the listing left out does not put the
/// code's labels among the variables.
class SourceFilter {
 public:
  /// `search` says how the lines of the code segment that cannot matter
  /// are passed over: kLineByLine reads every line, the others as for
  /// FilterLines; all give the same blocks.
  /// With `observer`, every program line read is shown to it, and every
  /// line after the program's end (which is then read to the listing's
  /// end); the lines of the code segment passed over hold no label of the
  /// data segments and no directive.
  SourceFilter(const ListingLayout& layout, std::string* DsegLines,
               std::string* EsegLines,
               LineSearch search = LineSearch::kSkipSimd,
               ProgramObserver* observer = nullptr);

  /// Judges every line of `text`, whole lines with their line ends (its
  /// last line may have none), as LineReader::ReadLines hands them out, and
  /// carries what it learns into the next call. Returns false once the
  /// program has ended, when the rest of the listing need not be read (with
  /// no observer, which reads it all).
  bool Lines(std::string_view text);

  /// To be called after the last line, when the program did not end
  /// before: label lines still held go where the directives put them.
  void Finish();

 private:
  void Line(std::string_view line, std::uint64_t number);
  // Shows the lines of `text` from `from` on to the observer, as lines
  // after the program.
  void AfterProgram(std::string_view text, std::size_t from);
  // Whether the lines from here on may be passed over unread until one
  // holds a directive: in the code segment with no collected statement
  // open and nothing held, nothing else changes the map, unless the
  // observer wants the code.
  bool Quiet() const;
  // Makes the segment `proof` names the one in force, where it names one.
  void Prove(SegmentProof proof);
  // Hands the held lines to the block of `segment`, or drops them.
  void Release(SegmentName segment);
  std::string* BlockOf(SegmentName segment) const;
  // Where the columns can prove the data segments, the lines passed over
  // in the code segment may have held a label line that one of them would
  // claim. Before the line at `hit` is read, these read again the lines
  // passed over since the last one whose columns proved the code segment:
  // those from `from` on in `text`, and those kept of an earlier text.
  // `passed` is the number of lines that end between `from` and `hit`,
  // counted for an observer only.
  void ReadPassedOver(std::string_view text, std::size_t from,
                      std::size_t hit, std::uint64_t passed);
  // Keeps what ReadPassedOver would need of the lines of `text` from `from`
  // on, passed over at its end, `passed` lines (counted for an observer
  // only).
  void KeepPassedOver(std::string_view text, std::size_t from,
                      std::uint64_t passed);
  // The start of the last line in `text` from `from` to `end` whose columns
  // prove the code segment, or `from` when none does.
  std::size_t AfterLastCodeLine(std::string_view text, std::size_t from,
                                std::size_t end) const;

  const ListingLayout& layout_;
  const LineSearch search_;
  // Passes over the lines of `text` from the line start `from` that cannot
  // matter while Quiet(): to the first line holding a "." with "G" four
  // bytes on before its first ";" (a directive may start there) or starting
  // with one of the two bytes; text.size() when there is none.
  // With an observer, the lines passed over are added to `*lines`.
  std::size_t (*const search_quiet_)(std::string_view text, std::size_t from,
                                     const QuietStops& stops,
                                     std::uint64_t* lines);
  QuietStops stops_;
  const bool proves_data_;
  std::string* DsegLines_;
  std::string* EsegLines_;
  ProgramObserver* const observer_;
  // The number of the next line, counting from 1; counted only for an
  // observer.
  std::uint64_t next_number_ = 1;
  SegmentName Segment_ = SegmentName::kCseg;
  // The block the statement above went to; nullptr when it was not
  // collected, or is held.
  std::string* statement_block_ = nullptr;
  bool statement_held_ = false;
  // Label lines, each followed by CR LF, whose segment is not proven yet.
  std::string held_;
  // Where each held label line starts in `held_`, and its number: the
  // observer hears of them when they are let go.
  struct HeldLabel {
    std::size_t begin;
    std::size_t size;
    std::uint64_t number;
  };
  std::vector<HeldLabel> held_labels_;
  // Lines passed over at the end of the texts before, since the last line
  // that proved the code segment, each followed by LF: ReadPassedOver reads
  // them first. Only while `passed_over_valid_`.
  std::string passed_over_;
  std::vector<std::uint64_t> passed_over_numbers_;
  bool passed_over_valid_ = false;
  bool ended_ = false;
};

}  // namespace quorvane

#endif  // QUORVANE_CONVERSION_SOURCE_FILTER_H_
