#include "page_responsiveness.hpp"

#include <utility>

namespace shell::detail {

PageResponsiveness::PageResponsiveness(Clock clock) : clock_(std::move(clock)) {}

bool PageResponsiveness::set_responding(bool responding) {
  if (!responding) {
    if (!stopped_since_) stopped_since_ = clock_();
    return false;
  }
  stopped_since_.reset();
  waited_at_.reset();
  return std::exchange(asking_, false);
}

std::optional<PageResponsiveness::TimePoint> PageResponsiveness::next_ask() const {
  if (!stopped_since_ || asking_) return std::nullopt;
  return waited_at_ ? *waited_at_ + kAskAgainAfter : *stopped_since_ + kAskAfter;
}

bool PageResponsiveness::ask_now() {
  auto due = next_ask();
  if (!due || clock_() < *due) return false;
  asking_ = true;
  return true;
}

PageResponsiveness::Action PageResponsiveness::answered(Answer answer) {
  asking_ = false;
  if (answer == Answer::Reload) return on_action();
  if (stopped_since_) waited_at_ = clock_();
  return Action::HandToPage;
}

bool PageResponsiveness::process_ended() {
  stopped_since_.reset();
  waited_at_.reset();
  return std::exchange(asking_, false);
}

std::string stuck_page_title(std::string_view program_name) {
  return std::string(program_name) + " isn't responding";
}

}  // namespace shell::detail
