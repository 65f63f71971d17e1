#include "screen_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace shell::detail {

namespace {

double usable_scale(double scale) { return scale > 0 && std::isfinite(scale) ? scale : 1.0; }

std::int64_t length_in_pixels(double points, double scale) {
  return points > 0 && std::isfinite(points) ? std::llround(points * scale) : 0;
}

std::int32_t clamp32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// A distance `d` points into a screen `extent` points (`pixels` pixels) long, in pixels. A place
// on the screen stays on its pixels, whatever the rounding.
std::int64_t offset_in_pixels(double d, double extent, double scale, std::int64_t pixels) {
  if (!std::isfinite(d)) return 0;
  auto offset = std::llround(std::clamp(d * scale, -1e15, 1e15));
  if (d >= 0 && d < extent) offset = std::clamp<std::int64_t>(offset, 0, std::max<std::int64_t>(pixels - 1, 0));
  return offset;
}

bool spans_overlap(double a0, double a1, double b0, double b1) { return a0 < b1 && b0 < a1; }

// AppKit's frames of screens that touch share an edge; half a point allows for rounding.
constexpr double kTouching = 0.5;

enum class Side { Right, Left, Below, Above };

}  // namespace

ScreenLayout::ScreenLayout(const std::vector<Screen>& screens) {
  if (screens.empty()) {
    screens_.push_back(Placed{});
    return;
  }
  primary_height_ = screens.front().frame.height;
  for (const auto& screen : screens) {
    Placed placed;
    placed.left = screen.frame.x;
    placed.top = primary_height_ - (screen.frame.y + screen.frame.height);
    placed.width = std::max(screen.frame.width, 0.0);
    placed.height = std::max(screen.frame.height, 0.0);
    placed.scale = usable_scale(screen.scale);
    placed.pw = length_in_pixels(placed.width, placed.scale);
    placed.ph = length_in_pixels(placed.height, placed.scale);
    screens_.push_back(placed);
  }

  auto overlap = [](const Placed& a, const Placed& b) {
    return a.px < b.px + b.pw && b.px < a.px + a.pw && a.py < b.py + b.ph && b.py < a.py + a.ph;
  };
  auto touching = [](const Placed& s, const Placed& p) -> std::optional<Side> {
    const bool rows = spans_overlap(s.top, s.top + s.height, p.top, p.top + p.height);
    const bool columns = spans_overlap(s.left, s.left + s.width, p.left, p.left + p.width);
    if (rows && std::abs(s.left - (p.left + p.width)) <= kTouching) return Side::Right;
    if (rows && std::abs(s.left + s.width - p.left) <= kTouching) return Side::Left;
    if (columns && std::abs(s.top - (p.top + p.height)) <= kTouching) return Side::Below;
    if (columns && std::abs(s.top + s.height - p.top) <= kTouching) return Side::Above;
    return std::nullopt;
  };
  // Beside `p` on `side`, the offset along the shared edge in p's pixels.
  auto beside = [](Placed s, const Placed& p, Side side) {
    switch (side) {
      case Side::Right:
      case Side::Left:
        s.px = side == Side::Right ? p.px + p.pw : p.px - s.pw;
        s.py = p.py + std::llround((s.top - p.top) * p.scale);
        break;
      case Side::Below:
      case Side::Above:
        s.py = side == Side::Below ? p.py + p.ph : p.py - s.ph;
        s.px = p.px + std::llround((s.left - p.left) * p.scale);
        break;
    }
    return s;
  };

  std::vector<std::size_t> placed{0};
  std::vector<std::size_t> waiting;
  for (std::size_t i = 1; i < screens_.size(); ++i) waiting.push_back(i);
  auto clear_of_placed = [&](const Placed& s) {
    return std::none_of(placed.begin(), placed.end(), [&](std::size_t j) { return overlap(s, screens_[j]); });
  };
  // Moves `s` on along `side` until it overlaps no placed screen.
  auto push_clear = [&](Placed& s, Side side) {
    for (bool moved = true; moved;) {
      moved = false;
      for (std::size_t j : placed) {
        const Placed& q = screens_[j];
        if (!overlap(s, q)) continue;
        if (side == Side::Right) s.px = q.px + q.pw;
        if (side == Side::Left) s.px = q.px - s.pw;
        if (side == Side::Below) s.py = q.py + q.ph;
        if (side == Side::Above) s.py = q.py - s.ph;
        moved = true;
      }
    }
  };
  auto settle = [&](std::size_t at, const Placed& s) {
    screens_[waiting[at]] = s;
    placed.push_back(waiting[at]);
    waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(at));
  };

  // Outwards from the primary screen: each screen beside the first placed screen it touches
  // where it fits (or, where it fits beside none, pushed on until it does).
  while (!waiting.empty()) {
    bool settled = false;
    for (std::size_t at = 0; at < waiting.size() && !settled; ++at) {
      const Placed& s = screens_[waiting[at]];
      std::optional<std::pair<Placed, Side>> first;
      for (std::size_t j : placed) {
        auto side = touching(s, screens_[j]);
        if (!side) continue;
        Placed candidate = beside(s, screens_[j], *side);
        if (clear_of_placed(candidate)) {
          settle(at, candidate);
          settled = true;
          break;
        }
        if (!first) first.emplace(candidate, *side);
      }
      if (!settled && first) {
        push_clear(first->first, first->second);
        settle(at, first->first);
        settled = true;
      }
    }
    if (settled) continue;
    // A screen that touches none placed: at its own scale from the origin, then clear of the
    // others on its side of the primary screen.
    Placed s = screens_[waiting.front()];
    const Placed& primary = screens_[0];
    s.px = std::llround(std::clamp(s.left * s.scale, -1e15, 1e15));
    s.py = std::llround(std::clamp(s.top * s.scale, -1e15, 1e15));
    Side side = s.left >= primary.left + primary.width ? Side::Right
                : s.left + s.width <= primary.left     ? Side::Left
                : s.top >= primary.top + primary.height ? Side::Below
                                                        : Side::Above;
    push_clear(s, side);
    settle(0, s);
  }

  for (const auto& s : screens_)
    monitors_.push_back(Monitor{Position{clamp32(s.px), clamp32(s.py)},
                                Size{static_cast<std::uint32_t>(std::min<std::int64_t>(s.pw, UINT32_MAX)),
                                     static_cast<std::uint32_t>(std::min<std::int64_t>(s.ph, UINT32_MAX))},
                                s.scale});
}

std::size_t ScreenLayout::screen_at_point(double x, double top) const {
  std::size_t nearest = 0;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < screens_.size(); ++i) {
    const Placed& s = screens_[i];
    const double dx = std::max({s.left - x, 0.0, x - (s.left + s.width)});
    const double dy = std::max({s.top - top, 0.0, top - (s.top + s.height)});
    if (dx == 0 && dy == 0 && x < s.left + s.width && top < s.top + s.height) return i;
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = i;
    }
  }
  return nearest;
}

std::size_t ScreenLayout::screen_at_pixel(std::int64_t x, std::int64_t y) const {
  std::size_t nearest = 0;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < screens_.size(); ++i) {
    const Placed& s = screens_[i];
    if (s.px <= x && x < s.px + s.pw && s.py <= y && y < s.py + s.ph) return i;
    const double dx = static_cast<double>(std::max({s.px - x, std::int64_t{0}, x - (s.px + s.pw - 1)}));
    const double dy = static_cast<double>(std::max({s.py - y, std::int64_t{0}, y - (s.py + s.ph - 1)}));
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = i;
    }
  }
  return nearest;
}

Position ScreenLayout::top_left_in_pixels(const PointRect& frame) const {
  const double top = primary_height_ - (frame.y + frame.height);
  const Placed& s = screens_[screen_at_point(frame.x, top)];
  return Position{clamp32(s.px + offset_in_pixels(frame.x - s.left, s.width, s.scale, s.pw)),
                  clamp32(s.py + offset_in_pixels(top - s.top, s.height, s.scale, s.ph))};
}

double ScreenLayout::scale_at(const PointRect& frame) const {
  return screens_[screen_at_point(frame.x, primary_height_ - (frame.y + frame.height))].scale;
}

PointRect ScreenLayout::rect_for_top_left(Position top_left, double width, double height) const {
  const Placed& s = screens_[screen_at_pixel(top_left.x, top_left.y)];
  const double x = s.left + static_cast<double>(top_left.x - s.px) / s.scale;
  const double top = s.top + static_cast<double>(top_left.y - s.py) / s.scale;
  return PointRect{x, primary_height_ - top - height, width, height};
}

Size size_in_pixels(double width, double height, double scale) {
  scale = usable_scale(scale);
  return Size{static_cast<std::uint32_t>(std::min<std::int64_t>(length_in_pixels(width, scale), UINT32_MAX)),
              static_cast<std::uint32_t>(std::min<std::int64_t>(length_in_pixels(height, scale), UINT32_MAX))};
}

PointRect points_for_size(Size size, double scale) {
  scale = usable_scale(scale);
  return PointRect{0, 0, size.width / scale, size.height / scale};
}

}  // namespace shell::detail
