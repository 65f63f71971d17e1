#include "crash_loop_guard.hpp"

#include <utility>

namespace shell::detail {

CrashLoopGuard::CrashLoopGuard(Clock clock, std::size_t limit, std::chrono::steady_clock::duration window)
    : clock_(std::move(clock)), limit_(limit), window_(window) {}

CrashLoopGuard::Next CrashLoopGuard::on_end() {
  const auto now = clock_();
  const bool shown = std::exchange(shown_since_end_, false);
  while (!ends_.empty() && now - ends_.front() >= window_) ends_.pop_front();
  ends_.push_back(now);
  if (ends_.size() < limit_) {
    stopped_ = false;
    return Next::Reload;
  }
  if (std::exchange(stopped_, true)) return shown ? Next::StayStopped : Next::GiveUp;
  return Next::Stop;
}

std::string CrashLoopGuard::stop_line(std::string_view window_label, std::string_view how) const {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(window_).count();
  return "Voomi: the web process of window " + std::string(window_label) + " " + std::string(how) + ", " +
         std::to_string(limit_) + " times within " + std::to_string(seconds) +
         " seconds; showing a notice instead of loading the page again\n";
}

}  // namespace shell::detail
