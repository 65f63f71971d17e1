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

}  // namespace voomi::reminders
