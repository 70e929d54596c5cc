#ifndef QUORVANE_CONVERSION_ASCII_CASE_H_
#define QUORVANE_CONVERSION_ASCII_CASE_H_

#include <cstddef>
#include <string_view>

namespace quorvane {

// Letter case in ASCII only, as directives, part names and file name endings
// are: std::tolower follows the locale, and in a Turkish one "ATTINY13"
// would not lower to "attiny13".
constexpr unsigned char LowerAscii(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + 32)
                                    : byte;
}

// Whether `a` and `b` are the same text but for the case of their letters.
constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace quorvane

#endif  // QUORVANE_CONVERSION_ASCII_CASE_H_
