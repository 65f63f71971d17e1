#pragma once

#include "shell/app.hpp"

namespace voomi::reminders {

// Starts the reminder delivery thread with its own clone of the application handle.
shell::Status start_reminder_delivery(shell::AppHandle app);

}  // namespace voomi::reminders
