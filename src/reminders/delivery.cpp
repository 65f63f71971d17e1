#include "reminders/delivery.hpp"

namespace voomi::reminders {

// Delivery of due reminders as notifications joins here; until then scheduled reminders are kept
// and nothing is shown.
shell::Status start_reminder_delivery(shell::AppHandle) { return {}; }

}  // namespace voomi::reminders
