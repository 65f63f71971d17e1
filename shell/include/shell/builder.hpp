#pragma once
// Assembling the application: services, managed state and handlers are registered on a Builder,
// which builds an App from the program's Context; App::run hands the thread to the event loop.

#include <functional>
#include <memory>
#include <typeindex>

#include "shell/app.hpp"
#include "shell/command_handler.hpp"
#include "shell/context.hpp"
#include "shell/menu.hpp"
#include "shell/run_event.hpp"
#include "shell/services.hpp"
#include "shell/window.hpp"

namespace shell {

using MenuBuilder = std::function<Result<Menu>(AppHandle)>;
using MenuEventHandler = std::function<void(AppHandle, const std::string& id)>;
using SetupStep = std::function<Status(AppHandle)>;
using WindowEventHandler = std::function<void(Window&, WindowEvent&)>;
using RunEventCallback = std::function<void(AppHandle, RunEvent&)>;

namespace detail {
struct Registrations;
}

class App {
 public:
  explicit App(std::shared_ptr<detail::Runtime> runtime);
  AppHandle handle() const;
  // Runs the event loop until the application exits; returns the process status. The setup step
  // runs once when the loop is ready; a setup failure ends the loop with a non-zero status.
  int run(RunEventCallback on_event);

 private:
  std::shared_ptr<detail::Runtime> runtime_;
};

class Builder {
 public:
  Builder();
  ~Builder();
  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;

  Builder& service(Service service);
  template <class T>
  Builder& manage(std::shared_ptr<T> value) {
    return manage_value(std::type_index(typeid(T)), std::move(value));
  }
  Builder& menu(MenuBuilder builder);
  Builder& on_menu_event(MenuEventHandler handler);
  Builder& commands(CommandHandler handler);
  Builder& setup(SetupStep step);
  Builder& on_window_event(WindowEventHandler handler);

  // Calls the menu builder once and installs its menu as the application menu.
  Result<App> build(Context context);

 private:
  Builder& manage_value(std::type_index type, std::shared_ptr<void> value);
  std::unique_ptr<detail::Registrations> registrations_;
};

}  // namespace shell
