#pragma once
// Desktop notifications through GIO's GNotification on the program's GApplication. GIO picks the
// route the desktop has: the notification portal inside a sandbox, GNOME's org.gtk.Notifications
// where that runs, the freedesktop notification service otherwise. The desktop finds the
// program's name and icon through the application id, which names its desktop entry.

#include <gio/gio.h>

#include <string>

#include "shell/services.hpp"

namespace shell::gtk {

class GioNotifications final : public Notifications {
 public:
  explicit GioNotifications(GApplication* app);
  ~GioNotifications() override;
  GioNotifications(const GioNotifications&) = delete;
  GioNotifications& operator=(const GioNotifications&) = delete;

  // Callable from any thread: the notification is handed to the main loop, and this returns at
  // once, whatever the notification server does (slow, missing or refusing). The main loop sends
  // it, asynchronously; what the desktop answers is not looked at.
  Status show(const std::string& title, const std::string& body) override;

 private:
  GApplication* app_;  // a reference of its own
};

}  // namespace shell::gtk
