#pragma once
// Window geometry between AppKit and the shell. AppKit measures in points, with the origin at the
// bottom-left corner of the primary screen and y growing upwards; the shell measures in physical
// pixels, with the origin at the top-left corner of the primary screen and y growing downwards.

#include "shell/window.hpp"

namespace shell::detail {

// A rectangle as AppKit gives it: points, bottom-left origin.
struct PointRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The rectangle's top-left corner in physical pixels.
Position top_left_in_pixels(const PointRect& rect, double primary_screen_height, double scale);
Size size_in_pixels(double width, double height, double scale);
// The AppKit origin (bottom-left corner, points) of a rectangle `height` points tall whose top-left
// corner is `top_left` in physical pixels.
PointRect rect_for_top_left(Position top_left, double width, double height, double primary_screen_height,
                            double scale);
// A size in physical pixels as points.
PointRect points_for_size(Size size, double scale);
// A screen's frame as the shell reports a monitor.
Monitor monitor_for_screen(const PointRect& frame, double primary_screen_height, double scale);

}  // namespace shell::detail
