#pragma once
// The platform-independent heart of the shell: what the program registered, the managed state, the
// registry of live windows and trays, and the dispatch of events to the program's handlers. A
// platform layer implements Backend and calls back into Runtime from its event loop.

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "shell/builder.hpp"

namespace shell::detail {

struct Registrations {
  std::vector<Service> services;
  std::map<std::type_index, std::shared_ptr<void>> state;
  MenuBuilder menu_builder;
  MenuEventHandler menu_handler;
  CommandHandler command_handler;
  SetupStep setup;
  WindowEventHandler window_handler;
};

class Runtime;
class WindowStateTracker;

// What a platform layer provides. Every method but post() and is_main_thread() is called on the
// main thread only.
class Backend {
 public:
  virtual ~Backend() = default;

  // Sets the platform up and installs the application menu; the services come up afterwards.
  virtual Status build(Runtime& runtime, const Menu& app_menu) = 0;
  // Runs the event loop; returns the process status.
  virtual int run(Runtime& runtime) = 0;
  virtual void exit(int status) = 0;

  virtual bool is_main_thread() const = 0;
  virtual void post(std::function<void()> task) = 0;

  virtual Status create_window(const WindowOptions& options) = 0;
  // A window from create_window, once the window-state service has placed it: a platform that
  // leaves new windows hidden until they are placed shows it now (unless the service already did).
  virtual void show_new_window(const std::string& label);
  virtual Status unminimize(const std::string& label) = 0;
  virtual Status show(const std::string& label) = 0;
  virtual Status focus(const std::string& label) = 0;
  virtual Status hide(const std::string& label) = 0;
  // While the page's web process is known not to respond: ends it and loads `instead` (empty: the
  // page's address) in place of running the script. So does load_url, with its own address.
  virtual Status eval(const std::string& label, const std::string& script, const std::string& instead) = 0;
  virtual Status load_url(const std::string& label, const std::string& url) = 0;

  virtual Result<Size> inner_size(const std::string& label);
  virtual Result<Position> outer_position(const std::string& label);
  virtual Result<bool> is_maximized(const std::string& label);
  virtual Result<bool> is_minimized(const std::string& label);
  virtual Result<bool> is_fullscreen(const std::string& label);
  virtual Result<bool> is_decorated(const std::string& label);
  virtual Result<bool> is_resizable(const std::string& label);
  virtual Result<bool> is_visible(const std::string& label);
  virtual Result<std::vector<Monitor>> available_monitors(const std::string& label);
  virtual Status set_decorations(const std::string& label, bool decorated);
  virtual Status set_position(const std::string& label, Position position);
  virtual Status set_size(const std::string& label, Size size);
  virtual Status maximize(const std::string& label);
  virtual Status set_fullscreen(const std::string& label, bool fullscreen);

  virtual Status create_tray(const TrayOptions& options);
  virtual Status set_tray_menu(const std::string& id, const Menu& menu);
  virtual Status set_tray_title(const std::string& id, const std::optional<std::string>& title);

  // The platform's part of each registered service, made once build() has succeeded, in the order
  // the program registered them.
  virtual Result<std::unique_ptr<DeepLinks>> make_deep_links(const DeepLinkService& service) = 0;
  virtual Result<std::unique_ptr<Notifications>> make_notifications(const NotificationService& service) = 0;
  virtual Result<std::unique_ptr<Opener>> make_opener(const OpenerService& service) = 0;
  // The system's web-authentication sheet; by default there is none ("not available").
  virtual WebAuthentication& web_authentication();

  virtual Result<std::filesystem::path> config_dir() = 0;
};

// Defined by the platform layer that is linked in.
std::unique_ptr<Backend> make_backend();

class Runtime : public std::enable_shared_from_this<Runtime> {
 public:
  Runtime(Registrations registrations, Context context, std::unique_ptr<Backend> backend);
  ~Runtime();

  AppHandle handle() { return AppHandle(shared_from_this()); }
  Backend& backend() { return *backend_; }
  const Context& context() const { return context_; }
  const Registrations& registrations() const { return registrations_; }

  // Brings the registered services up, in registration order; a service registered twice, or
  // one the platform cannot make, fails the build.
  Status start_services();
  // The registered services; a stand-in that fails every request for one that was not registered.
  Opener& opener();
  Notifications& notifications();
  DeepLinks& deep_links();
  // A window has just been created and registered.
  void window_created(const std::string& label);
  // nullptr when no window-state service was registered.
  WindowStateTracker* window_state() { return window_state_.get(); }

  // Entry points for the platform layer, all on the main thread.
  // Runs the setup step the first time it is called; false when it failed (the message has been
  // printed and the loop asked to end).
  bool ready();
  void run_event(RunEvent& event);
  void menu_event(const std::string& id);
  void window_event(const std::string& label, WindowEvent& event);
  void tray_event(const std::string& id, const TrayEvent& event);
  // Admits a page's call against the grant, then hands it to the command handler; `reply` is
  // called exactly once.
  void command(const CommandCall& call, const std::function<void(Reply)>& reply);

  void set_run_callback(RunEventCallback callback) { run_callback_ = std::move(callback); }

  // Labels of live windows and ids of trays, readable from any thread.
  void add_window(const std::string& label);
  void remove_window(const std::string& label);
  bool has_window(const std::string& label) const;
  std::vector<std::string> windows() const;
  void add_tray(const std::string& id, TrayEventHandler handler);
  bool has_tray(const std::string& id) const;

  // Runs `request` on the main thread: directly when already there (its status is returned),
  // otherwise queued in order (success is returned at once).
  Status request(std::function<Status(Backend&)> request);
  // Runs `query` on the main thread and waits for its answer.
  template <class T>
  Result<T> query(std::function<Result<T>(Backend&)> query);

 private:
  Registrations registrations_;
  Context context_;
  std::unique_ptr<Backend> backend_;
  RunEventCallback run_callback_;
  bool setup_done_ = false;
  std::unique_ptr<DeepLinks> deep_links_;
  std::unique_ptr<Notifications> notifications_;
  std::unique_ptr<Opener> opener_;
  std::unique_ptr<WindowStateTracker> window_state_;
  Status start_window_state(const WindowStateService& service);

  mutable std::mutex registry_mutex_;
  std::vector<std::string> windows_;
  std::map<std::string, TrayEventHandler> trays_;
};

template <class T>
Result<T> Runtime::query(std::function<Result<T>(Backend&)> query) {
  if (backend_->is_main_thread()) return query(*backend_);
  auto promise = std::make_shared<std::promise<Result<T>>>();
  auto answer = promise->get_future();
  backend_->post(
      [self = shared_from_this(), promise, query = std::move(query)] { promise->set_value(query(*self->backend_)); });
  return answer.get();
}

}  // namespace shell::detail
