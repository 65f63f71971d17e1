#include "screen_geometry.hpp"

#include <gtest/gtest.h>

namespace shell::detail {
namespace {

// A primary screen 900 points tall.
constexpr double kPrimaryHeight = 900;

TEST(ScreenGeometry, TopLeftCornerCountsDownFromThePrimaryScreensTop) {
  // A frame 820 points tall whose bottom edge is 40 points above the screen's bottom.
  PointRect frame{100, 40, 1240, 820};
  EXPECT_EQ(top_left_in_pixels(frame, kPrimaryHeight, 1.0), (Position{100, 40}));
  EXPECT_EQ(top_left_in_pixels(frame, kPrimaryHeight, 2.0), (Position{200, 80}));
}

TEST(ScreenGeometry, ScreensAboveOrLeftOfThePrimaryHaveNegativeCoordinates) {
  PointRect above{-1440, 900, 1440, 900};
  EXPECT_EQ(top_left_in_pixels(above, kPrimaryHeight, 1.0), (Position{-1440, -900}));
}

TEST(ScreenGeometry, SizesAreScaledToPhysicalPixels) {
  EXPECT_EQ(size_in_pixels(1240, 820, 2.0), (Size{2480, 1640}));
  EXPECT_EQ(size_in_pixels(1240.4, 820.6, 1.0), (Size{1240, 821}));
  EXPECT_EQ(size_in_pixels(-3, 10, 1.0), (Size{0, 10}));
}

TEST(ScreenGeometry, AMissingScaleCountsAsOne) { EXPECT_EQ(size_in_pixels(10, 20, 0), (Size{10, 20})); }

TEST(ScreenGeometry, TopLeftPositionsGoBackToAppKitsOrigin) {
  PointRect frame{100, 40, 1240, 820};
  for (double scale : {1.0, 2.0}) {
    auto position = top_left_in_pixels(frame, kPrimaryHeight, scale);
    auto back = rect_for_top_left(position, frame.width, frame.height, kPrimaryHeight, scale);
    EXPECT_DOUBLE_EQ(back.x, frame.x);
    EXPECT_DOUBLE_EQ(back.y, frame.y);
    EXPECT_DOUBLE_EQ(back.width, frame.width);
    EXPECT_DOUBLE_EQ(back.height, frame.height);
  }
}

TEST(ScreenGeometry, PixelSizesBecomePoints) {
  auto points = points_for_size(Size{2480, 1640}, 2.0);
  EXPECT_DOUBLE_EQ(points.width, 1240);
  EXPECT_DOUBLE_EQ(points.height, 820);
}

TEST(ScreenGeometry, MonitorsAreReportedInPixelsWithTheirScale) {
  auto primary = monitor_for_screen(PointRect{0, 0, 1440, kPrimaryHeight}, kPrimaryHeight, 2.0);
  EXPECT_EQ(primary.position, (Position{0, 0}));
  EXPECT_EQ(primary.size, (Size{2880, 1800}));
  EXPECT_DOUBLE_EQ(primary.scale_factor, 2.0);
  // A second screen to the right, its top 100 points lower than the primary's.
  auto right = monitor_for_screen(PointRect{1440, -280, 1920, 1080}, kPrimaryHeight, 1.0);
  EXPECT_EQ(right.position, (Position{1440, 100}));
  EXPECT_EQ(right.size, (Size{1920, 1080}));
}

}  // namespace
}  // namespace shell::detail
