#include "zoom_level.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "atomic_file.hpp"

namespace shell::detail {

namespace {

bool is_step(int percent) { return std::find(kZoomSteps.begin(), kZoomSteps.end(), percent) != kZoomSteps.end(); }

}  // namespace

int zoom_in(int percent) {
  for (int step : kZoomSteps)
    if (step > percent) return step;
  return std::max(percent, kZoomSteps.back());
}

int zoom_out(int percent) {
  for (auto step = kZoomSteps.rbegin(); step != kZoomSteps.rend(); ++step)
    if (*step < percent) return *step;
  return std::min(percent, kZoomSteps.front());
}

int zoom_after_pinch(int start, double scale) {
  if (!(scale > 0) || !std::isfinite(scale)) return start;
  const double target = start * scale;
  int nearest = kZoomSteps.front();
  double best = std::numeric_limits<double>::infinity();
  for (int step : kZoomSteps) {
    const double distance = std::fabs(std::log(step / target));
    if (distance < best) {
      best = distance;
      nearest = step;
    }
  }
  return nearest;
}

std::optional<int> read_zoom_level(std::string_view text) {
  // The parser would take a NUL for the end of its text, and read what comes before it alone.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  try {
    auto document = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!document.is_object()) return std::nullopt;
    auto found = document.find("percent");
    if (found == document.end() || !found->is_number_integer()) return std::nullopt;
    const auto percent = found->get<long long>();
    if (percent < kZoomSteps.front() || percent > kZoomSteps.back() || !is_step(static_cast<int>(percent)))
      return std::nullopt;
    return static_cast<int>(percent);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string write_zoom_level(int percent) { return "{\n  \"percent\": " + std::to_string(percent) + "\n}"; }

int load_zoom_level(const std::filesystem::path& file) {
  auto text = read_small_file(file, kMaxZoomFileSize);
  if (!text) return kNormalZoom;
  return read_zoom_level(*text).value_or(kNormalZoom);
}

Status save_zoom_level(const std::filesystem::path& file, int percent) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return fail("create " + file.parent_path().string() + ": " + error.message());
  return replace_file(file, write_zoom_level(percent));
}

PageZoom::PageZoom(int level) : level_(level), pinch_start_(level) {}

std::optional<int> PageZoom::become(int level) {
  if (level == level_) return std::nullopt;
  level_ = level;
  return level_;
}

std::optional<int> PageZoom::key(WindowKeyAction action) {
  switch (action) {
    case WindowKeyAction::ZoomIn:
      return become(zoom_in(level_));
    case WindowKeyAction::ZoomOut:
      return become(zoom_out(level_));
    case WindowKeyAction::ZoomReset:
      return become(kNormalZoom);
    default:
      return std::nullopt;
  }
}

std::optional<int> PageZoom::scrolled(double notches) {
  if (!std::isfinite(notches) || notches == 0) return std::nullopt;
  if ((notches > 0) != (notches_ > 0)) notches_ = 0;  // turned the other way
  // However far it was flung, no more steps than there are levels.
  constexpr double kMost = static_cast<double>(kZoomSteps.size());
  notches_ = std::clamp(notches_ + notches, -kMost, kMost);
  int level = level_;
  for (; notches_ >= 1; notches_ -= 1) level = zoom_out(level);
  for (; notches_ <= -1; notches_ += 1) level = zoom_in(level);
  return become(level);
}

void PageZoom::pinch_began() { pinch_start_ = level_; }

std::optional<int> PageZoom::pinched(double scale) { return become(zoom_after_pinch(pinch_start_, scale)); }

}  // namespace shell::detail
