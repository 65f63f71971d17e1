#pragma once
// The application handle: a cheap, clonable reference to the running application, passed to every
// handler. Its operations may be called from any thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

#include "shell/context.hpp"
#include "shell/error.hpp"
#include "shell/services.hpp"
#include "shell/tray.hpp"
#include "shell/window.hpp"

namespace shell {

class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<detail::Runtime> runtime);

  // Runs the task on the main thread: at once when called there, queued otherwise.
  Status run_on_main_thread(std::function<void()> task) const;

  // Main thread only.
  Result<Window> create_window(const WindowOptions& options) const;
  std::optional<Window> get_window(const std::string& label) const;

  // Main thread only.
  Status create_tray(TrayOptions options) const;
  std::optional<Tray> tray_by_id(const std::string& id) const;

  // A value placed under managed state by the builder; nullptr when none of that type exists.
  template <class T>
  std::shared_ptr<T> state() const {
    return std::static_pointer_cast<T>(state_of(std::type_index(typeid(T))));
  }

  // The registered services (a stand-in that fails every request when one was not registered).
  Opener& opener() const;
  Notifications& notifications() const;
  DeepLinks& deep_links() const;
  WebAuthentication& web_authentication() const;

  // The per-user configuration folder (it may not exist yet).
  Result<std::filesystem::path> config_dir() const;
  const Context& context() const;

  // Ends the event loop with the given status.
  void exit(int status) const;

 private:
  std::shared_ptr<void> state_of(std::type_index type) const;
  std::shared_ptr<detail::Runtime> runtime_;
};

}  // namespace shell
