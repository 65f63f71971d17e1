// The public handles: each forwards to the runtime, which carries the work to the main thread.

#include "runtime.hpp"

namespace shell {

using detail::Backend;

// ---- AppHandle ----

AppHandle::AppHandle(std::shared_ptr<detail::Runtime> runtime) : runtime_(std::move(runtime)) {}

Status AppHandle::run_on_main_thread(std::function<void()> task) const {
  auto& backend = runtime_->backend();
  if (backend.is_main_thread()) {
    task();
  } else {
    backend.post(std::move(task));
  }
  return {};
}

Result<Window> AppHandle::create_window(const WindowOptions& options) const {
  if (options.label.empty()) return fail("a window needs a label");
  if (runtime_->has_window(options.label)) return fail("a window labelled `" + options.label + "` already exists");
  if (auto created = runtime_->backend().create_window(options); !created) return std::unexpected(created.error());
  runtime_->add_window(options.label);
  runtime_->window_created(options.label);
  runtime_->backend().show_new_window(options.label);
  return Window(runtime_, options.label);
}

std::optional<Window> AppHandle::get_window(const std::string& label) const {
  if (!runtime_->has_window(label)) return std::nullopt;
  return Window(runtime_, label);
}

Status AppHandle::create_tray(TrayOptions options) const {
  if (runtime_->has_tray(options.id)) return fail("a tray icon with id `" + options.id + "` already exists");
  if (auto created = runtime_->backend().create_tray(options); !created) return created;
  runtime_->add_tray(options.id, std::move(options.on_event));
  return {};
}

std::optional<Tray> AppHandle::tray_by_id(const std::string& id) const {
  if (!runtime_->has_tray(id)) return std::nullopt;
  return Tray(runtime_, id);
}

std::shared_ptr<void> AppHandle::state_of(std::type_index type) const {
  const auto& state = runtime_->registrations().state;
  auto it = state.find(type);
  return it == state.end() ? nullptr : it->second;
}

Opener& AppHandle::opener() const { return runtime_->opener(); }
Notifications& AppHandle::notifications() const { return runtime_->notifications(); }
DeepLinks& AppHandle::deep_links() const { return runtime_->deep_links(); }
WebAuthentication& AppHandle::web_authentication() const { return runtime_->backend().web_authentication(); }
Result<std::filesystem::path> AppHandle::config_dir() const { return runtime_->backend().config_dir(); }
const Context& AppHandle::context() const { return runtime_->context(); }

void AppHandle::exit(int status) const {
  runtime_->request([status](Backend& backend) -> Status {
    backend.exit(status);
    return {};
  });
}

// ---- Window ----

Window::Window(std::shared_ptr<detail::Runtime> runtime, std::string label)
    : runtime_(std::move(runtime)), label_(std::move(label)) {}

Status Window::unminimize() const {
  return runtime_->request([label = label_](Backend& b) { return b.unminimize(label); });
}
Status Window::show() const {
  return runtime_->request([label = label_](Backend& b) { return b.show(label); });
}
Status Window::set_focus() const {
  return runtime_->request([label = label_](Backend& b) { return b.focus(label); });
}
Status Window::hide() const {
  return runtime_->request([label = label_](Backend& b) { return b.hide(label); });
}
Status Window::eval(const std::string& script, const std::string& instead) const {
  return runtime_->request([label = label_, script, instead](Backend& b) { return b.eval(label, script, instead); });
}
Status Window::load_url(const std::string& url) const {
  return runtime_->request([label = label_, url](Backend& b) { return b.load_url(label, url); });
}

#define SHELL_WINDOW_QUERY(type, name)                                                    \
  Result<type> Window::name() const {                                                     \
    return runtime_->query<type>([label = label_](Backend& b) { return b.name(label); }); \
  }
SHELL_WINDOW_QUERY(Size, inner_size)
SHELL_WINDOW_QUERY(Position, outer_position)
SHELL_WINDOW_QUERY(bool, is_maximized)
SHELL_WINDOW_QUERY(bool, is_minimized)
SHELL_WINDOW_QUERY(bool, is_fullscreen)
SHELL_WINDOW_QUERY(bool, is_decorated)
SHELL_WINDOW_QUERY(bool, is_resizable)
SHELL_WINDOW_QUERY(bool, is_visible)
SHELL_WINDOW_QUERY(std::vector<Monitor>, available_monitors)
#undef SHELL_WINDOW_QUERY

Status Window::set_decorations(bool decorated) const {
  return runtime_->request([label = label_, decorated](Backend& b) { return b.set_decorations(label, decorated); });
}
Status Window::set_position(Position position) const {
  return runtime_->request([label = label_, position](Backend& b) { return b.set_position(label, position); });
}
Status Window::set_size(Size size) const {
  return runtime_->request([label = label_, size](Backend& b) { return b.set_size(label, size); });
}
Status Window::maximize() const {
  return runtime_->request([label = label_](Backend& b) { return b.maximize(label); });
}
Status Window::set_fullscreen(bool fullscreen) const {
  return runtime_->request([label = label_, fullscreen](Backend& b) { return b.set_fullscreen(label, fullscreen); });
}

// ---- Tray ----

Tray::Tray(std::shared_ptr<detail::Runtime> runtime, std::string id)
    : runtime_(std::move(runtime)), id_(std::move(id)) {}

Status Tray::set_menu(Menu menu) const {
  return runtime_->request([id = id_, menu = std::move(menu)](Backend& b) { return b.set_tray_menu(id, menu); });
}
Status Tray::set_title(std::optional<std::string> title) const {
  return runtime_->request([id = id_, title = std::move(title)](Backend& b) { return b.set_tray_title(id, title); });
}

// ---- App and Builder ----

App::App(std::shared_ptr<detail::Runtime> runtime) : runtime_(std::move(runtime)) {}
AppHandle App::handle() const { return AppHandle(runtime_); }

int App::run(RunEventCallback on_event) {
  runtime_->set_run_callback(std::move(on_event));
  return runtime_->backend().run(*runtime_);
}

Builder::Builder() : registrations_(std::make_unique<detail::Registrations>()) {}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;

Builder& Builder::service(Service service) {
  registrations_->services.push_back(std::move(service));
  return *this;
}
Builder& Builder::manage_value(std::type_index type, std::shared_ptr<void> value) {
  registrations_->state[type] = std::move(value);
  return *this;
}
Builder& Builder::menu(MenuBuilder builder) {
  registrations_->menu_builder = std::move(builder);
  return *this;
}
Builder& Builder::on_menu_event(MenuEventHandler handler) {
  registrations_->menu_handler = std::move(handler);
  return *this;
}
Builder& Builder::commands(CommandHandler handler) {
  registrations_->command_handler = std::move(handler);
  return *this;
}
Builder& Builder::setup(SetupStep step) {
  registrations_->setup = std::move(step);
  return *this;
}
Builder& Builder::on_window_event(WindowEventHandler handler) {
  registrations_->window_handler = std::move(handler);
  return *this;
}

Result<App> Builder::build(Context context) {
  auto runtime =
      std::make_shared<detail::Runtime>(std::move(*registrations_), std::move(context), detail::make_backend());
  registrations_ = std::make_unique<detail::Registrations>();
  Menu app_menu;
  if (const auto& builder = runtime->registrations().menu_builder) {
    auto built = builder(runtime->handle());
    if (!built) return std::unexpected(built.error());
    app_menu = std::move(*built);
  }
  if (auto status = runtime->backend().build(*runtime, app_menu); !status) return std::unexpected(status.error());
  if (auto status = runtime->start_services(); !status) return std::unexpected(status.error());
  return App(runtime);
}

}  // namespace shell
