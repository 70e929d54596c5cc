#ifndef QUORVANE_TESTS_LISTING_ROWS_H_
#define QUORVANE_TESTS_LISTING_ROWS_H_

// Lines of hand-written listings, laid out as each assembler lays them out.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

// A listing line: the assembler's columns, padded with blanks to the column
// its source text starts in, then the source text.
inline std::string Row(std::string_view columns, std::size_t source_column,
                       std::string_view source) {
  std::string row(columns);
  row.resize(source_column, ' ');
  return row.append(source) + "\n";
}

// AVRASM2 2.2 as Microchip Studio and MPLAB X write it: source text in
// column 33, after the macro mark in 32.
inline std::string Avrasm22(std::string_view columns,
                            std::string_view source) {
  return Row(columns, 33, source);
}

// AVRASM2 2.1 as the back end of CodeVisionAVR writes it: column 17.
inline std::string Avrasm21(std::string_view columns,
                            std::string_view source) {
  return Row(columns, 17, source);
}

// XASMAVR: address, code, segment mark and macro mark, the line number
// ending in column 36, three blanks, the source text in column 40.
inline std::string Xasm(std::string_view columns, int number,
                        std::string_view source) {
  std::string row(columns);
  std::string digits = std::to_string(number);
  row.resize(37 - digits.size(), ' ');
  return row + digits + "   " + std::string(source) + "\n";
}

}  // namespace quorvane

#endif  // QUORVANE_TESTS_LISTING_ROWS_H_
