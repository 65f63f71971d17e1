// Services come up from what the program registered; those it did not register, and web
// authentication on a platform without a sheet, answer with a failure.

#include <type_traits>

#include "runtime.hpp"
#include "window_state.hpp"

namespace shell::detail {

namespace {

class UnregisteredOpener final : public Opener {
 public:
  Status open_url(const std::string&) override { return fail("the URL opener is not registered"); }
};

class UnregisteredNotifications final : public Notifications {
 public:
  Status show(const std::string&, const std::string&) override {
    return fail("the notification service is not registered");
  }
};

class UnregisteredDeepLinks final : public DeepLinks {
 public:
  Result<std::optional<std::vector<std::string>>> current() override {
    return fail("the deep-link service is not registered");
  }
  void on_open_url(Handler) override {}
};

class NoWebAuthentication final : public WebAuthentication {
 public:
  Result<SessionId> start(const WebAuthRequest&, Completion) override {
    return fail("web authentication is not available on this platform");
  }
  void cancel(SessionId) override {}
};

template <class T>
Status bring_up(std::unique_ptr<T>& slot, const char* name, Result<std::unique_ptr<T>> made) {
  if (slot) return fail(std::string("the ") + name + " is registered twice");
  if (!made) return std::unexpected(made.error());
  slot = std::move(*made);
  return {};
}

}  // namespace

WebAuthentication& Backend::web_authentication() {
  static NoWebAuthentication none;
  return none;
}

Status Runtime::start_services() {
  for (const auto& service : registrations_.services) {
    auto status = std::visit(
        [this](const auto& s) -> Status {
          using S = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<S, DeepLinkService>)
            return bring_up(deep_links_, "deep-link service", backend_->make_deep_links(s));
          else if constexpr (std::is_same_v<S, NotificationService>)
            return bring_up(notifications_, "notification service", backend_->make_notifications(s));
          else if constexpr (std::is_same_v<S, OpenerService>)
            return bring_up(opener_, "URL opener", backend_->make_opener(s));
          else if constexpr (std::is_same_v<S, WindowStateService>)
            return start_window_state(s);
        },
        service);
    if (!status) return status;
  }
  return {};
}

// The window-state service is the core's own, built on the window operations: it loads its file
// now, before any window exists.
Status Runtime::start_window_state(const WindowStateService& service) {
  if (window_state_) return fail("the window-state service is registered twice");
  window_state_ = std::make_unique<WindowStateTracker>(service.file_name, service.flags);
  window_state_->load(backend_->config_dir());
  return {};
}

Opener& Runtime::opener() {
  static UnregisteredOpener none;
  return opener_ ? *opener_ : none;
}

Notifications& Runtime::notifications() {
  static UnregisteredNotifications none;
  return notifications_ ? *notifications_ : none;
}

DeepLinks& Runtime::deep_links() {
  static UnregisteredDeepLinks none;
  return deep_links_ ? *deep_links_ : none;
}

}  // namespace shell::detail
