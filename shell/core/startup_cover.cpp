#include "startup_cover.hpp"

namespace shell::detail {

namespace {

constexpr double kIconSize = 72;
// Below the baseline of the page's 15 px line of line height 1.45: half the leading and the
// font's descent, so the icon sits this much above the middle by half of it.
constexpr double kLineDescent = 6;

}  // namespace

Colour startup_background(bool dark) { return dark ? Colour{0x14, 0x16, 0x1a} : Colour{0xf7, 0xf7, 0xf5}; }

Box startup_icon_box(double view_width, double view_height, double zoom) {
  const double side = kIconSize * zoom;
  return Box{(view_width - side) / 2, (view_height - side - kLineDescent * zoom) / 2, side, side};
}

bool gtk_theme_is_dark(bool prefer_dark_theme, std::string_view theme_name, std::string_view forced_theme) {
  // The variant syntax (":dark") means something only where GTK reads a theme to force.
  return prefer_dark_theme || theme_name.ends_with("-dark") || forced_theme.ends_with("-dark") ||
         forced_theme.ends_with(":dark");
}

bool StartupCover::lift() {
  if (!covering_) return false;
  covering_ = false;
  return true;
}

void StartupCover::load_started() { committed_ = false; }

void StartupCover::load_committed() { committed_ = true; }

bool StartupCover::load_finished() { return covering_ && committed_; }

bool StartupCover::page_painted() { return lift(); }

bool StartupCover::timed_out() { return lift(); }

}  // namespace shell::detail
