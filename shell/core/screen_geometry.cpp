#include "screen_geometry.hpp"

#include <cmath>

namespace shell::detail {

namespace {

double usable_scale(double scale) { return scale > 0 ? scale : 1.0; }

std::int32_t pixels(double points, double scale) { return static_cast<std::int32_t>(std::lround(points * scale)); }

std::uint32_t length_in_pixels(double points, double scale) {
  return points <= 0 ? 0u : static_cast<std::uint32_t>(std::lround(points * scale));
}

}  // namespace

Position top_left_in_pixels(const PointRect& rect, double primary_screen_height, double scale) {
  scale = usable_scale(scale);
  return Position{pixels(rect.x, scale), pixels(primary_screen_height - (rect.y + rect.height), scale)};
}

Size size_in_pixels(double width, double height, double scale) {
  scale = usable_scale(scale);
  return Size{length_in_pixels(width, scale), length_in_pixels(height, scale)};
}

PointRect rect_for_top_left(Position top_left, double width, double height, double primary_screen_height,
                            double scale) {
  scale = usable_scale(scale);
  double top = top_left.y / scale;
  return PointRect{top_left.x / scale, primary_screen_height - top - height, width, height};
}

PointRect points_for_size(Size size, double scale) {
  scale = usable_scale(scale);
  return PointRect{0, 0, size.width / scale, size.height / scale};
}

Monitor monitor_for_screen(const PointRect& frame, double primary_screen_height, double scale) {
  return Monitor{top_left_in_pixels(frame, primary_screen_height, scale),
                 size_in_pixels(frame.width, frame.height, scale), usable_scale(scale)};
}

}  // namespace shell::detail
