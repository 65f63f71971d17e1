#include "reminders/reminders.hpp"

namespace voomi::reminders {

void Reminders::replace(std::vector<Scheduled> items) {
  std::lock_guard lock(mutex_);
  pending_.swap(items);
}

std::vector<Scheduled> Reminders::pending() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

std::vector<Scheduled> Reminders::take_due(std::uint64_t now) {
  std::vector<Scheduled> due;
  std::vector<Scheduled> taken;
  {
    std::lock_guard lock(mutex_);
    taken.swap(pending_);
    pending_.reserve(taken.size());
    for (auto& entry : taken) (entry.at <= now ? due : pending_).push_back(std::move(entry));
  }
  // `taken` holds only moved-from entries now; it is freed here, after the lock is released.
  return due;
}

}  // namespace voomi::reminders
