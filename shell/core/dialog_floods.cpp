#include "dialog_floods.hpp"

#include <algorithm>
#include <utility>

namespace shell::detail {

DialogFloodGuard::DialogFloodGuard(Clock clock, std::size_t limit, std::chrono::steady_clock::duration window)
    : clock_(std::move(clock)), limit_(limit), window_(window) {}

DialogFloodGuard::Document& DialogFloodGuard::document(std::string_view key,
                                                       std::chrono::steady_clock::time_point now) {
  auto found = std::find_if(documents_.begin(), documents_.end(), [&](const Document& d) { return d.key == key; });
  if (found != documents_.end()) return *found;
  if (documents_.size() >= kDocuments) {
    // A document quiet for a whole window holds nothing the rule still needs, unless silenced.
    std::erase_if(documents_, [&](const Document& d) { return !d.silenced && now - d.last >= window_; });
    if (documents_.size() >= kDocuments)
      documents_.erase(std::min_element(documents_.begin(), documents_.end(),
                                        [](const Document& a, const Document& b) { return a.last < b.last; }));
  }
  documents_.push_back(Document{std::string(key), {}, now, false});
  return documents_.back();
}

DialogFloodGuard::Next DialogFloodGuard::on_dialog(std::string_view key) {
  const auto now = clock_();
  Document& asking = document(key, now);
  asking.last = now;
  if (asking.silenced) return Next::StaySilent;
  std::erase_if(asking.shown, [&](auto at) { return now - at >= window_; });
  if (asking.shown.size() < limit_) {
    asking.shown.push_back(now);
    return Next::Show;
  }
  asking.silenced = true;
  asking.shown.clear();
  return Next::Silence;
}

void DialogFloodGuard::forget(std::string_view key) {
  std::erase_if(documents_, [&](const Document& d) { return d.key == key; });
}

void DialogFloodGuard::forget_all() { documents_.clear(); }

std::string DialogFloodGuard::silence_line(std::string_view who) const {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(window_).count();
  return "Voomi: " + std::string(who) + " asked for more than " + std::to_string(limit_) + " dialogs within " +
         std::to_string(seconds) +
         " seconds; its further dialogs are answered without being shown until it navigates\n";
}

}  // namespace shell::detail
