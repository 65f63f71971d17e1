#include "leaving_navigations.hpp"

#include <algorithm>
#include <functional>
#include <utility>

namespace shell::detail {

LeavingNavigations::Entry LeavingNavigations::key_of(std::string_view address) {
  return Entry{std::hash<std::string_view>{}(address), address.size(), 0};
}

bool LeavingNavigations::erase_one(std::string_view address) {
  const Entry key = key_of(address);
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.hash == key.hash && e.length == key.length; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

bool LeavingNavigations::note(std::string_view address) {
  if (entries_.size() >= capacity_) return false;
  Entry entry = key_of(address);
  entry.order = ++noted_;
  entries_.push_back(entry);
  return true;
}

bool LeavingNavigations::main_frame_request(std::string_view address) { return erase_one(address); }

void LeavingNavigations::frame_document(std::string_view address) { (void)erase_one(address); }

void LeavingNavigations::main_frame_document() {
  const std::uint64_t before = std::exchange(noted_at_document_, noted_);
  std::erase_if(entries_, [&](const Entry& e) { return e.order <= before; });
}

}  // namespace shell::detail
