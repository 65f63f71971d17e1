#pragma once
// The reminders the page has scheduled, kept in memory only.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace voomi::reminders {

struct Scheduled {
  std::uint64_t at = 0;  // milliseconds since the Unix epoch
  std::string title;
  std::string body;
  std::string path;
  friend bool operator==(const Scheduled&, const Scheduled&) = default;
};

// One store per process, under the shell's managed state. The lock guards the pending list only
// while it is swapped or split; nobody calls out while holding it.
class Reminders {
 public:
  // Replaces the whole pending list (the page sends its complete set).
  void replace(std::vector<Scheduled> items);
  std::vector<Scheduled> pending() const;
  // Takes out every entry with `at` <= `now`, in list order; the others stay pending, in order.
  // One pass under the lock.
  std::vector<Scheduled> take_due(std::uint64_t now);

 private:
  mutable std::mutex mutex_;
  std::vector<Scheduled> pending_;
};

}  // namespace voomi::reminders
