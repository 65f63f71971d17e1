#pragma once
// The shell's services on Linux.

#include <gio/gio.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/services.hpp"

namespace shell::gtk {

// The desktop's default handler for the address's scheme, through GIO; no shell is involved.
class GioOpener final : public Opener {
 public:
  Status open_url(const std::string& url) override;
};

// Links arrive through GApplication's "open" (at launch and from later launches); the store keeps
// the most recent batch and tells the subscribers first.
class DeepLinkStore final : public DeepLinks {
 public:
  Result<std::optional<std::vector<std::string>>> current() override;
  void on_open_url(Handler handler) override;
  void deliver(std::vector<std::string> urls);
  // Links seen before the event loop was ready: kept as the current links, nobody is told.
  void record(std::vector<std::string> urls);

 private:
  std::mutex mutex_;
  std::optional<std::vector<std::string>> current_;
  std::vector<Handler> handlers_;
};

class NullNotifications final : public Notifications {
 public:
  Status show(const std::string&, const std::string&) override {
    return fail("notifications are not available on this desktop");
  }
};

}  // namespace shell::gtk
