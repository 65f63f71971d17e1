#pragma once
// Page zoom: the levels it steps through (a browser's), what the zoom keys, the wheel with Ctrl and
// a pinch make of the level, and the small file that keeps it from one run to the next, beside the
// window state. One level for the program's windows. Platform-free: each platform layer feeds it
// its own events and applies the level to its web views.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/error.hpp"
#include "window_keys.hpp"

namespace shell::detail {

// Levels in percent of the page's own size.
inline constexpr std::array<int, 13> kZoomSteps = {30, 50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
inline constexpr int kNormalZoom = 100;

// The file, in the per-user configuration folder beside the window state.
inline constexpr std::string_view kZoomFileName = ".zoom-level.json";
// Far above the few bytes it holds: a file that is not the program's is never read far.
inline constexpr std::size_t kMaxZoomFileSize = 4096;

// The next step above or below `percent` (which need not be a step); the ends stay where they are.
int zoom_in(int percent);
int zoom_out(int percent);
// The step nearest to `start` × `scale` (a pinch's scale since it began), nearest as a ratio.
int zoom_after_pinch(int start, double scale);

// The file: {"percent": 125}, the level one of the steps. Anything else (bad JSON, another value, a
// missing key) is damage: nothing.
std::optional<int> read_zoom_level(std::string_view text);
std::string write_zoom_level(int percent);
// The saved level; the normal size when the file is missing, damaged or not a small regular file.
int load_zoom_level(const std::filesystem::path& file);
// Replaces the file whole (a new file beside it, flushed, renamed over it), creating the folder if
// need be; on failure the old file is left as it was.
Status save_zoom_level(const std::filesystem::path& file, int percent);

// The level and what the inputs do to it. Each input answers the new level when it changed it.
class PageZoom {
 public:
  explicit PageZoom(int level = kNormalZoom);

  int level() const { return level_; }

  // ZoomIn, ZoomOut and ZoomReset; other actions change nothing.
  std::optional<int> key(WindowKeyAction action);
  // The wheel turned by `notches` with the zoom modifier held: towards the user (positive) zooms
  // out, away zooms in, a step a notch. Parts of a notch (a touchpad's fine scrolling) add up until
  // they make one; a turn the other way drops what had added up.
  std::optional<int> scrolled(double notches);
  // A pinch: its scale since it began, from the level it began at.
  void pinch_began();
  std::optional<int> pinched(double scale);

 private:
  std::optional<int> become(int level);

  int level_;
  double notches_ = 0;
  int pinch_start_;
};

}  // namespace shell::detail
