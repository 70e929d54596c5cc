#ifndef QUORVANE_RUNTIME_UTF8_TAIL_H_
#define QUORVANE_RUNTIME_UTF8_TAIL_H_

#include <cstddef>
#include <string_view>

namespace quorvane {

/// How many bytes at the end of `text` are the start of a UTF-8 character
/// whose other bytes have not come yet: 0 to 3. Text written in pieces is
/// converted up to there, so no character is cut in two.
inline std::size_t Utf8IncompleteTail(std::string_view text) {
  // Look back over at most three continuation bytes for the lead byte.
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    std::size_t length = byte >= 0xF0   ? 4
                         : byte >= 0xE0 ? 3
                         : byte >= 0xC0 ? 2
                                        : 1;
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace quorvane

#endif  // QUORVANE_RUNTIME_UTF8_TAIL_H_
