#include "runtime/utf8_tail.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(Utf8IncompleteTail, KeepsOnlyACharacterCutShort) {
  struct Case {
    const char* name;
    std::string_view text;
    std::size_t tail;
  };
  const Case cases[] = {
      {"empty", "", 0},
      {"ascii", "abc\n", 0},
      {"whole two-byte", "a\xD0\x9F", 0},
      {"cut two-byte", "a\xD0", 1},
      {"whole three-byte", "\xE2\x82\xAC", 0},
      {"cut three-byte after one", "a\xE2", 1},
      {"cut three-byte after two", "a\xE2\x82", 2},
      {"whole four-byte", "\xF0\x9F\x93\x81", 0},
      {"cut four-byte after three", "\xF0\x9F\x93", 3},
      {"stray continuation bytes", "\x82\x82\x82\x82", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8IncompleteTail(c.text), c.tail);
  }
}

}  // namespace
}  // namespace quorvane
