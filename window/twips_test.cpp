/*
 * Checks TwipsToPixels on the client area at three common dpis and at the rounding edge near half
 * a pixel.
 */
#include "window/twips.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(TwipsToPixels, ClientAreaAtCommonDpis) {
  struct Row {
    int dpi;
    int left, top, width, height;
  };
  // At 96 dpi, left is 1650 * 96 = 158400; adding 720 and dividing by 1440 gives 110. At 144 dpi,
  // width is 6585 * 144 = 948240, which is 658.5 pixels and rounds up to 659.
  const Row rows[] = {
      {96, 110, 103, 439, 549},
      // Halves at 150 % round up, as the window system's own MulDiv does.
      {144, 165, 155, 659, 824},
      {192, 220, 206, 878, 1098},
  };
  const TwipsRect& area = kClientAreaTwips;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dpi);
    EXPECT_EQ(TwipsToPixels(area.left, row.dpi), row.left);
    EXPECT_EQ(TwipsToPixels(area.top, row.dpi), row.top);
    EXPECT_EQ(TwipsToPixels(area.width, row.dpi), row.width);
    EXPECT_EQ(TwipsToPixels(area.height, row.dpi), row.height);
  }
}

TEST(TwipsToPixels, RoundsToNearest) {
  EXPECT_EQ(TwipsToPixels(7, 96), 0);  // 0.47 pixels
  EXPECT_EQ(TwipsToPixels(8, 96), 1);  // 0.53 pixels
  // -8 * 96 = -768; subtracting 720 gives -1488, and dividing by 1440 truncates toward zero to -1.
  EXPECT_EQ(TwipsToPixels(-8, 96), -1);
}

}  // namespace
}  // namespace quorvane
