#ifndef QUORVANE_CONVERSION_LISTING_LAYOUT_H_
#define QUORVANE_CONVERSION_LISTING_LAYOUT_H_

#include <memory>
#include <string>
#include <string_view>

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

struct LayoutLine {
  LineRole role;
  /// For kSource, the line's source text, a part of the line.
  std::string_view source;
};

/// How one assembler lays out its listing.
class ListingLayout {
 public:
  virtual ~ListingLayout() = default;

  /// The assembler and its version, as its listing names them.
  virtual std::string Name() const = 0;

  /// What `line`, given without its line end, is in this layout.
  virtual LayoutLine Read(std::string_view line) const = 0;

  /// The bytes, at most two, that a line Read() takes for kEnd may start
  /// with: lines starting otherwise need not be read in the code segment
  /// unless they hold a directive.
  virtual std::string_view EndLineStarts() const = 0;
};

/// The layout of the assembler that wrote the listing whose first lines are
/// `head` (whole lines with their line ends, as many as there are up to a
/// few kilobytes or more), recognised from those lines alone; nullptr when
/// no known assembler wrote it.
std::unique_ptr<ListingLayout> RecogniseLayout(std::string_view head);

}  // namespace quorvane

#endif  // QUORVANE_CONVERSION_LISTING_LAYOUT_H_
