#pragma once
// Reminder delivery: a thread of its own that checks the store every 30 seconds and shows each
// reminder whose time has come as a notification, once, in the page's order.

#include <chrono>
#include <cstdint>
#include <functional>
#include <system_error>

#include "reminders/reminders.hpp"
#include "shell/app.hpp"

namespace voomi::reminders {

inline constexpr std::chrono::seconds kCheckInterval{30};
// A reminder found this many milliseconds after its time, or later, is dropped unseen.
inline constexpr std::uint64_t kTooLateMs = 3'600'000;

// Whole milliseconds since the Unix epoch (truncated); 0 for a time before the epoch.
std::uint64_t epoch_millis(std::chrono::system_clock::time_point time);

// Sleeps for the whole duration, going back to sleep for the rest when woken early.
void sleep_fully(std::chrono::steady_clock::duration duration);

// Where the loop reads the time and how it waits between checks. The program uses wall_clock();
// tests drive checks with their own, without waiting.
struct DeliveryClock {
  std::function<std::uint64_t()> now;
  // Waits for the duration; returning false ends the loop (the program's pause never does).
  std::function<bool(std::chrono::steady_clock::duration)> pause;
};
DeliveryClock wall_clock();

// One check at `now`: takes the due entries out of the store, then (the lock released) shows each
// in list order unless it is an hour or more late. A failed notification is neither retried nor
// reported; the entry is gone either way.
void deliver_due(Reminders& store, shell::Notifications& notifications, std::uint64_t now);

// Pause, read the clock, check; again and again for as long as the clock's pause goes on.
void run_delivery_loop(const shell::AppHandle& app, const DeliveryClock& clock);

// Starts `body` on a detached thread of its own; the system's error when none can be started.
using SpawnThread = std::function<std::error_code(std::function<void()> body)>;
std::error_code spawn_detached(std::function<void()> body);

// Starts the reminder delivery thread with its own clone of the application handle; it runs until
// the process ends. When no thread can be started the program stops with "failed to spawn thread"
// and the system's error.
shell::Status start_reminder_delivery(shell::AppHandle app, const SpawnThread& spawn = spawn_detached);

}  // namespace voomi::reminders
