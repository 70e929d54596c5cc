#ifndef QUORVANE_CONVERSION_LISTING_LAYOUT_H_
#define QUORVANE_CONVERSION_LISTING_LAYOUT_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

/// What a listing line is to the assembler that wrote it.
enum class LineRole {
  /// A line of the program: its source text follows the assembler's columns.
  kSource,
  /// The assembler's columns alone (an address with code or data, no source
  /// text): the rest of the statement above it.
  kColumnsOnly,
  /// Anything else: the listing's header, a message, a page heading, a
  /// damaged line. Never judged, and no end to the statement above it.
  kOther,
  /// The first line after the program: summaries and tables follow, and
  /// nothing from here on is judged.
  kEnd,
};

/// What a line's columns prove of the segment the assembler put it in.
enum class SegmentProof {
  /// Nothing: no columns, or none that tell.
  kNone,
  kCode,
  kData,
  kEeprom,
  /// Not the code segment, without telling which of the other two: data
  /// bytes or an address alone, as both the data and the EEPROM segment
  /// show them.
  kNotCode,
};

struct LayoutLine {
  LineRole role;
  /// For kSource, the line's source text, a part of the line.
  std::string_view source;
  /// For kSource and kColumnsOnly.
  SegmentProof proof = SegmentProof::kNone;
};

/// A stretch of memory the assembler allocated: [start, end).
struct MemoryBlock {
  std::uint32_t start;
  std::uint32_t end;
};

/// What the summary after the program tells of one data segment.
struct SegmentSummary {
  /// The assembler's own total of the bytes allocated.
  std::optional<std::uint32_t> used;
  /// The blocks allocated, where the summary lists them; a summary that
  /// gives only the lowest and the highest address gives one block.
  std::vector<MemoryBlock> blocks;
  /// Whether `blocks` are each block allocated, as listed, rather than
  /// the span from the lowest to the highest address.
  bool blocks_exact = false;
};

/// The code words a program line's columns give, in the order the part
/// reads them: data bytes paired as the part stores them, the first byte
/// low. A line showing more words than `words` holds gives its first ones
/// (avra prints a whole .DB on one line, but rarely of more than a few
/// dozen bytes).
struct CodeLine {
  /// The word address of the first word; none where the line goes on with
  /// the words of the code line above it (a line of words alone, as a
  /// gavrasm build may print an instruction's second word; those seen print
  /// it with its address).
  std::optional<std::uint32_t> address;
  std::uint16_t count = 0;
  std::uint16_t words[256] = {};
  /// The source text after the words, where the layout's source text
  /// holds them too (avra's does): a label is read from here.
  std::optional<std::string_view> source;
};

/// A label and its address as a symbol table after the program gives them.
struct TableSymbol {
  std::string name;
  std::uint32_t address;
};

/// What a listing tells after its program: summaries and tables.
struct ListingFacts {
  /// The part the program was assembled for, as the summary or the symbol
  /// table names it; empty when neither does.
  std::string device;
  /// The data segment (SRAM), then the EEPROM segment.
  SegmentSummary segments[2];
  /// The bytes of program memory the program takes, as the assembler's own
  /// total gives them.
  std::optional<std::uint32_t> code_used;
  /// The labels of the data segment, where only a symbol table gives their
  /// addresses.
  std::vector<TableSymbol> data_symbols;
};

/// How one assembler lays out its listing.
class ListingLayout {
 public:
  virtual ~ListingLayout() = default;

  /// The assembler and its version, as its listing names them.
  virtual std::string Name() const = 0;

  /// What `line`, given without its line end, is in this layout.
  virtual LayoutLine Read(std::string_view line) const = 0;

  /// The bytes, at most four, that a line may start with to matter in the
  /// code segment besides one holding a directive: the line Read() takes
  /// for kEnd, and a line whose columns prove the data or EEPROM segment
  /// by a mark at the line's start. Other lines need not be read there.
  virtual std::string_view QuietLineStarts() const = 0;

  /// Whether the columns prove the data or EEPROM segment by a mark of a
  /// colon and "D" or "E" (in either case) within the line, which then
  /// needs reading in the code segment too.
  virtual bool MarksSegmentAfterColon() const { return false; }

  /// Whether the columns can prove the data or EEPROM segment, not only
  /// the code segment: a label line in the code segment may then still
  /// turn out to lie in one of them.
  virtual bool ProvesDataSegments() const { return false; }

  /// The address the columns of `line` give, where they give one.
  virtual std::optional<std::uint32_t> Address(std::string_view line) const = 0;

  /// Whether the data of a statement stands on lines of columns alone
  /// above its source line (AVRASM2 prints a long .DB so), rather than
  /// below it.
  virtual bool DataPrecedesStatement() const { return false; }

  /// The code words the columns of `line` give, `read` being what Read()
  /// made of it; false where they give none (data bytes, an address
  /// alone, no columns), `*code` then left in any state. Only the lines of the code segment are asked, and
  /// only the columns are read, never the source text: a macro's body, a
  /// .DW and a hand-made word are what their words say.
  virtual bool ReadCode(std::string_view line, const LayoutLine& read,
                        CodeLine* code) const {
    (void)line;
    (void)read;
    (void)code;
    return false;
  }

  /// Reads `line`, one of those after the program, into `*facts`.
  virtual void ReadAfterProgram(std::string_view line,
                                ListingFacts* facts) const = 0;
};

/// The layout of the assembler that wrote the listing whose first lines are
/// `head` (whole lines with their line ends, as many as there are up to a
/// few kilobytes or more), recognised from those lines alone; nullptr when
/// no known assembler wrote it.
std::unique_ptr<ListingLayout> RecogniseLayout(std::string_view head);

}  // namespace quorvane

#endif  // QUORVANE_CONVERSION_LISTING_LAYOUT_H_
