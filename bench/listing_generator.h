#ifndef QUORVANE_BENCH_LISTING_GENERATOR_H_
#define QUORVANE_BENCH_LISTING_GENERATOR_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane {

/// The kind of program a made-up listing comes from.
enum class ListingShape {
  /// Mostly code with short data and EEPROM parts: about 1.5 % of the bytes
  /// are label lines, as in real firmware.
  kFirmware,
  /// Large tables in the data and EEPROM segments, every line of them with an
  /// address column that holds a colon: about a fifth of the bytes are label
  /// lines.
  kLabelHeavy,
};

/// How a made-up listing is laid out: plainly, or as one of the assemblers
/// whose listings --labels-only knows prints it.
enum class ListingStyle {
  /// Source text at column 17 behind addresses and code, no header, no
  /// summary, and data lines of its own kinds; the listing every earlier
  /// figure was measured on.
  kPlain,
  /// AVRASM2 2.1: source text at column 17, messages between the lines, the
  /// "RESOURCE USE INFORMATION" summary.
  kAvrasm21,
  /// AVRASM2 2.2: as 2.1 with the source text at column 33.
  kAvrasm22,
  /// avra 1.x: segment marks before the addresses, its memory summary.
  kAvra,
  /// gavrasm 5.x: numbered lines, warnings, its tables of symbols.
  kGavrasm,
  /// XASMAVR 2.x: pages with headings, line numbers, its symbol table.
  kXasmavr,
};

/// The style named `name` ("plain", "avrasm2-2.1", "avrasm2-2.2", "avra",
/// "gavrasm", "xasmavr"); false when there is none.
bool ParseListingStyle(std::string_view name, ListingStyle* style);

/// The name ParseListingStyle takes for `style`.
const char* ListingStyleName(ListingStyle style);

/// Writes an endless, made-up assembler listing, the same for the same seed and
/// shape on every machine: code, data and EEPROM parts, comments that hold
/// colons and directives, mixed letter case, tabs, CR LF and LF parts and now
/// and then a lone CR. In an assembler's style it opens with that
/// assembler's header and messages, prints its columns and its data lines,
/// and Finish closes it with the assembler's summary; the plain style is the
/// same for the same seed as before there were styles.
class ListingGenerator {
 public:
  explicit ListingGenerator(std::uint64_t seed,
                            ListingShape shape = ListingShape::kFirmware,
                            ListingStyle style = ListingStyle::kPlain)
      : state_(seed), shape_(shape), style_(style) {}

  /// Appends whole lines to `*out` until it has grown by at least `bytes`.
  void Append(std::size_t bytes, std::string* out);

  /// Appends what the assembler writes after the program: its summary and
  /// tables. Nothing in the plain style.
  void Finish(std::string* out);

 private:
  std::uint64_t Next();
  // A number in [0, n); the same on every platform, unlike <random>'s
  // distributions.
  std::uint32_t Below(std::uint32_t n);
  bool Percent(std::uint32_t p) { return Below(100) < p; }
  template <std::size_t N>
  const char* Pick(const char* const (&words)[N]) {
    return words[Below(N)];
  }

  void AppendSection(std::string* out);
  void AppendCodeLine(std::string* out);
  void AppendDataLine(std::string* out);
  void AppendEepromLine(std::string* out);
  void AppendDirective(const char* name, std::string* out);
  void AppendComment(std::string* out);
  void AppendMixedCase(const char* text, std::string* out);
  void AppendHex(std::uint32_t value, int digits, std::string* out);
  void AppendLineEnd(std::string* out);

  // The assemblers' styles.
  struct Columns;
  bool Avrasm2() const {
    return style_ == ListingStyle::kAvrasm21 ||
           style_ == ListingStyle::kAvrasm22;
  }
  void AppendHeader(std::string* out);
  void AppendStyledCodeLine(std::string* out);
  void AppendStyledDataLine(std::string* out);
  void AppendStyledEepromLine(std::string* out);
  void AppendStyledDirective(const char* name, std::string* out);
  void AppendProgramLine(const Columns& columns, std::string_view source,
                         std::string* out);
  void AppendDataAlone(const Columns& columns, std::string* out);
  void AppendMessage(std::string_view source, std::string* out);
  void AppendPageHeading(std::string* out);
  void EndStyledLine(std::string* out);

  std::uint64_t state_;
  ListingShape shape_;
  ListingStyle style_;
  std::uint32_t address_ = 0;
  bool crlf_ = true;
  bool started_ = false;
  // The program's source line, the addresses of the three segments, and the
  // lines on the current page, for the styles.
  std::uint32_t line_number_ = 0;
  std::uint32_t code_address_ = 0;
  std::uint32_t data_address_ = 0x100;
  std::uint32_t eeprom_address_ = 0;
  std::uint32_t page_lines_ = 0;
  std::uint32_t page_ = 1;
  std::string source_;
};

/// The first `size` bytes of the plain listing for `seed`; the last line may
/// be cut. In an assembler's style, the listing of at least `size` bytes
/// that ends, in whole lines, with the assembler's summary.
std::string MakeListing(std::size_t size, std::uint64_t seed,
                        ListingShape shape = ListingShape::kFirmware,
                        ListingStyle style = ListingStyle::kPlain);

}  // namespace quorvane

#endif  // QUORVANE_BENCH_LISTING_GENERATOR_H_
