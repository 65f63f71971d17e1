#include "screen_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace shell::detail {
namespace {

// AppKit frames (bottom-left origin, points) of the screens below; the primary is 900 points tall.
// A Retina laptop as the primary screen.
constexpr Screen kLaptop{{0, 0, 1440, 900}, 2.0};
// A display of scale 1 to its right, tops aligned (AppKit: y = 900 - 1080).
constexpr Screen kRightOfLaptop{{1440, -180, 1920, 1080}, 1.0};
// A display of scale 1 to its left, its top 100 points above the laptop's.
constexpr Screen kLeftOfLaptop{{-1920, -80, 1920, 1080}, 1.0};
// A Retina display above the laptop, its left edge 200 points right of the laptop's.
constexpr Screen kAboveLaptop{{200, 900, 2560, 1440}, 2.0};

// A window frame of 1240 × 820 points whose top-left corner is at `x`, `top` in top-down points,
// under a primary screen `primary_height` points tall.
PointRect window_at(double x, double top, double primary_height = 900) {
  return PointRect{x, primary_height - top - 820, 1240, 820};
}

bool overlap(const Monitor& a, const Monitor& b) {
  auto ax = std::int64_t{a.position.x}, ay = std::int64_t{a.position.y};
  auto bx = std::int64_t{b.position.x}, by = std::int64_t{b.position.y};
  return ax < bx + b.size.width && bx < ax + a.size.width && ay < by + b.size.height && by < ay + a.size.height;
}

bool inside(const Monitor& m, Position p) {
  return m.position.x <= p.x && p.x < std::int64_t{m.position.x} + m.size.width && m.position.y <= p.y &&
         p.y < std::int64_t{m.position.y} + m.size.height;
}

// Every screen's pixel rectangle is its own size in pixels, and none overlaps another.
void expect_disjoint_screens(const std::vector<Screen>& screens) {
  ScreenLayout layout(screens);
  const auto& monitors = layout.monitors();
  ASSERT_EQ(monitors.size(), screens.size());
  for (std::size_t i = 0; i < screens.size(); ++i) {
    EXPECT_EQ(monitors[i].size, size_in_pixels(screens[i].frame.width, screens[i].frame.height, screens[i].scale));
    EXPECT_DOUBLE_EQ(monitors[i].scale_factor, screens[i].scale);
    for (std::size_t j = i + 1; j < screens.size(); ++j)
      EXPECT_FALSE(overlap(monitors[i], monitors[j])) << "screens " << i << " and " << j;
  }
}

// A window placed anywhere on each screen is saved in that screen's pixels and comes back where
// it was, on that screen.
void expect_places_come_back(const std::vector<Screen>& screens) {
  ScreenLayout layout(screens);
  const double primary_height = screens.front().frame.height;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const auto& f = screens[i].frame;
    const double top = primary_height - (f.y + f.height);
    for (double fx : {0.0, 0.25, 0.5, 0.999})
      for (double fy : {0.0, 0.5, 0.999}) {
        // Points on whole pixels of the screen, as AppKit places windows.
        const double x = f.x + std::floor(fx * f.width * screens[i].scale) / screens[i].scale;
        const double y = top + std::floor(fy * f.height * screens[i].scale) / screens[i].scale;
        const PointRect frame = window_at(x, y, primary_height);
        const Position saved = layout.top_left_in_pixels(frame);
        SCOPED_TRACE("screen " + std::to_string(i) + " at " + std::to_string(x) + ", " + std::to_string(y));
        EXPECT_TRUE(inside(layout.monitors()[i], saved));
        EXPECT_DOUBLE_EQ(layout.scale_at(frame), screens[i].scale);
        const PointRect back = layout.rect_for_top_left(saved, frame.width, frame.height);
        EXPECT_DOUBLE_EQ(back.x, frame.x);
        EXPECT_DOUBLE_EQ(back.y, frame.y);
      }
  }
}

TEST(ScreenGeometry, OneScreenIsScaledAsAWhole) {
  ScreenLayout layout({kLaptop});
  EXPECT_EQ(layout.top_left_in_pixels(window_at(100, 40)), (Position{200, 80}));
  ASSERT_EQ(layout.monitors().size(), 1u);
  EXPECT_EQ(layout.monitors()[0].position, (Position{0, 0}));
  EXPECT_EQ(layout.monitors()[0].size, (Size{2880, 1800}));
  auto back = layout.rect_for_top_left(Position{200, 80}, 1240, 820);
  EXPECT_DOUBLE_EQ(back.x, 100);
  EXPECT_DOUBLE_EQ(back.y, 900 - 40 - 820);
}

// Scaled as one space, the display right of the laptop would start at pixel 1440, inside the
// laptop's 2880 pixels, and a window saved on it would come back on the laptop.
TEST(ScreenGeometry, ADisplayBesideARetinaScreenGetsPixelsOfItsOwn) {
  ScreenLayout layout({kLaptop, kRightOfLaptop});
  EXPECT_EQ(layout.monitors()[1].position, (Position{2880, 0}));
  EXPECT_EQ(layout.monitors()[1].size, (Size{1920, 1080}));
  const PointRect on_display = window_at(1500, 100);
  EXPECT_EQ(layout.top_left_in_pixels(on_display), (Position{2940, 100}));
  EXPECT_DOUBLE_EQ(layout.scale_at(on_display), 1.0);
  EXPECT_DOUBLE_EQ(layout.rect_for_top_left(Position{2940, 100}, 1240, 820).x, 1500);
}

TEST(ScreenGeometry, TwoAndThreeScreensOfMixedScaleStayApartAndKeepTheirWindows) {
  const std::vector<std::vector<Screen>> layouts = {
      {kLaptop, kRightOfLaptop},
      {{{0, 0, 1920, 1080}, 1.0}, {{1920, 180, 1440, 900}, 2.0}},  // a Retina screen right of a primary of scale 1
      {kLaptop, kLeftOfLaptop},
      {kLaptop, kAboveLaptop},
      {kLaptop, kLeftOfLaptop, kAboveLaptop},
      {kLaptop, kAboveLaptop, kLeftOfLaptop, kRightOfLaptop},
  };
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    SCOPED_TRACE("layout " + std::to_string(i));
    expect_disjoint_screens(layouts[i]);
    expect_places_come_back(layouts[i]);
  }
}

// Left of and above the primary screen, pixels count negative, as points do.
TEST(ScreenGeometry, ScreensLeftOfAndAboveThePrimaryLieAtNegativePixels) {
  ScreenLayout layout({kLaptop, kLeftOfLaptop, kAboveLaptop});
  const auto& left = layout.monitors()[1];
  const auto& above = layout.monitors()[2];
  EXPECT_EQ(left.position, (Position{-1920, -200}));  // the 100 points above the laptop, in its pixels
  EXPECT_EQ(above.position, (Position{400, -2880}));
  EXPECT_EQ(above.size, (Size{5120, 2880}));
  // A window at the display's top-left corner.
  EXPECT_EQ(layout.top_left_in_pixels(window_at(-1920, -100)), (Position{-1920, -200}));
}

// Beside the screen it touches first, a screen would overlap another placed there; it goes where
// it fits, beside another screen it touches.
TEST(ScreenGeometry, AScreenThatWouldOverlapGoesBesideAnotherItTouches) {
  const std::vector<Screen> screens = {
      {{0, 0, 1000, 1000}, 1.0},
      {{1000, 500, 500, 500}, 2.0},  // right of the primary, its upper half
      {{1000, 0, 1000, 500}, 1.0},   // right of the primary too, and below the Retina screen
  };
  expect_disjoint_screens(screens);
  expect_places_come_back(screens);
  ScreenLayout layout(screens);
  EXPECT_EQ(layout.monitors()[2].position, (Position{1000, 1000}));
}

// A screen apart from the others (a gap AppKit's arrangement does not allow, but a frame list
// may hold) is still given pixels of its own.
TEST(ScreenGeometry, AScreenApartFromTheOthersIsPlacedClearOfThem) {
  const std::vector<Screen> screens = {kLaptop, {{1500, 0, 1440, 900}, 2.0}};
  expect_disjoint_screens(screens);
  expect_places_come_back(screens);
}

// A window whose corner hangs off every screen is converted on the nearest one, and comes back.
TEST(ScreenGeometry, AWindowHangingOffTheScreensComesBackWhereItWas) {
  ScreenLayout layout({kLaptop, kLeftOfLaptop});
  const PointRect off_left = window_at(-2000, 300);
  const Position saved = layout.top_left_in_pixels(off_left);
  EXPECT_EQ(saved, (Position{-2000, 300 + 100 - 200}));
  EXPECT_DOUBLE_EQ(layout.rect_for_top_left(saved, 1240, 820).x, -2000);
}

TEST(ScreenGeometry, WithoutScreensPointsArePixels) {
  ScreenLayout layout({});
  EXPECT_TRUE(layout.monitors().empty());
  EXPECT_EQ(layout.top_left_in_pixels(PointRect{100, -900, 10, 10}), (Position{100, 890}));
  EXPECT_DOUBLE_EQ(layout.scale_at(PointRect{}), 1.0);
}

TEST(ScreenGeometry, SizesAreScaledToPhysicalPixels) {
  EXPECT_EQ(size_in_pixels(1240, 820, 2.0), (Size{2480, 1640}));
  EXPECT_EQ(size_in_pixels(1240.4, 820.6, 1.0), (Size{1240, 821}));
  EXPECT_EQ(size_in_pixels(-3, 10, 1.0), (Size{0, 10}));
  EXPECT_EQ(size_in_pixels(10, 20, 0), (Size{10, 20}));  // a missing scale counts as one
  auto points = points_for_size(Size{2480, 1640}, 2.0);
  EXPECT_DOUBLE_EQ(points.width, 1240);
  EXPECT_DOUBLE_EQ(points.height, 820);
}

}  // namespace
}  // namespace shell::detail
