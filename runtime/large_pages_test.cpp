#include "runtime/large_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quorvane {
namespace {

TEST(LargePageAllocator, HoldsWhatAVectorStoresAcrossSmallAndLargeSizes) {
  // Growing from a few bytes to tens of megabytes moves the items from
  // small allocations to large ones and keeps every one of them.
  std::vector<std::uint32_t, LargePageAllocator<std::uint32_t>> items;
  for (std::uint32_t i = 0; i < (std::uint32_t{8} << 20); ++i) {
    items.push_back(i * 2654435761u);
  }
  for (std::uint32_t i = 0; i < items.size(); i += 4099) {
    ASSERT_EQ(items[i], i * 2654435761u);
  }
  items.clear();
  items.shrink_to_fit();
  std::vector<char, LargePageAllocator<char>> empty(0);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
}  // namespace quorvane
