#pragma once
// Window geometry between AppKit and the shell. AppKit measures in points, with the origin at the
// bottom-left corner of the primary screen and y growing upwards, in one space for all screens
// whatever their scale; the shell measures in physical pixels, with the origin at the top-left
// corner of the primary screen and y growing downwards.
//
// Scaling AppKit's space as a whole would make the screens of a mixed set overlap in pixels (a
// Retina screen of 1440 points is 2880 pixels wide, and a screen of scale 1 to its right starts at
// 1440), and a saved place could then come back on the wrong screen. So each screen gets a pixel
// rectangle of its own, laid out beside the screen it touches, and a window's place is converted
// through the screen its top-left corner lies on: the place comes back on that screen.

#include <cstdint>
#include <vector>

#include "shell/window.hpp"

namespace shell::detail {

// A rectangle as AppKit gives it: points, bottom-left origin.
struct PointRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// One of AppKit's screens: its frame and its backing scale factor.
struct Screen {
  PointRect frame;
  double scale = 1.0;
};

class ScreenLayout {
 public:
  // `screens` as AppKit lists them, the primary screen (the one with the menu bar) first. Without
  // screens, points are pixels and the primary screen is 0 points tall.
  explicit ScreenLayout(const std::vector<Screen>& screens);

  // Every screen's pixel rectangle, in the order given; no two overlap.
  const std::vector<Monitor>& monitors() const { return monitors_; }

  // The top-left corner of `frame` in physical pixels, converted on the screen it lies on (or,
  // off every screen, the nearest).
  Position top_left_in_pixels(const PointRect& frame) const;
  // The scale of that screen, by which a window's sizes are converted.
  double scale_at(const PointRect& frame) const;
  // The AppKit frame, `width` × `height` points, whose top-left corner is `top_left` in physical
  // pixels: converted on the screen whose pixel rectangle holds it (or the nearest).
  PointRect rect_for_top_left(Position top_left, double width, double height) const;

 private:
  // A screen in top-down points, with its pixel rectangle.
  struct Placed {
    double left = 0, top = 0, width = 0, height = 0;  // points, origin at the primary's top-left
    double scale = 1.0;
    std::int64_t px = 0, py = 0;    // pixel origin
    std::int64_t pw = 0, ph = 0;    // pixel size
  };
  std::size_t screen_at_point(double x, double top) const;
  std::size_t screen_at_pixel(std::int64_t x, std::int64_t y) const;

  double primary_height_ = 0;
  std::vector<Placed> screens_;
  std::vector<Monitor> monitors_;
};

Size size_in_pixels(double width, double height, double scale);
// A size in physical pixels as points.
PointRect points_for_size(Size size, double scale);

}  // namespace shell::detail
