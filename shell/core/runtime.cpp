#include "runtime.hpp"

#include <algorithm>
#include <cstdio>

#include "admission.hpp"
#include "window_state.hpp"
#include "shell/command.hpp"

namespace shell::detail {

namespace {
Error unsupported() { return Error{"not supported on this platform"}; }
}  // namespace

Result<Size> Backend::inner_size(const std::string&) { return std::unexpected(unsupported()); }
Result<Position> Backend::outer_position(const std::string&) { return std::unexpected(unsupported()); }
Result<bool> Backend::is_maximized(const std::string&) { return std::unexpected(unsupported()); }
Result<bool> Backend::is_minimized(const std::string&) { return std::unexpected(unsupported()); }
Result<bool> Backend::is_fullscreen(const std::string&) { return std::unexpected(unsupported()); }
Result<bool> Backend::is_decorated(const std::string&) { return std::unexpected(unsupported()); }
Result<bool> Backend::is_resizable(const std::string&) { return std::unexpected(unsupported()); }
Result<bool> Backend::is_visible(const std::string&) { return std::unexpected(unsupported()); }
Result<std::vector<Monitor>> Backend::available_monitors(const std::string&) { return std::unexpected(unsupported()); }
Status Backend::set_decorations(const std::string&, bool) { return std::unexpected(unsupported()); }
Status Backend::set_position(const std::string&, Position) { return std::unexpected(unsupported()); }
Status Backend::set_size(const std::string&, Size) { return std::unexpected(unsupported()); }
Status Backend::maximize(const std::string&) { return std::unexpected(unsupported()); }
Status Backend::set_fullscreen(const std::string&, bool) { return std::unexpected(unsupported()); }
void Backend::show_new_window(const std::string&) {}
Status Backend::create_tray(const TrayOptions&) { return std::unexpected(unsupported()); }
Status Backend::set_tray_menu(const std::string&, const Menu&) { return std::unexpected(unsupported()); }
Status Backend::set_tray_title(const std::string&, const std::optional<std::string>&) {
  return std::unexpected(unsupported());
}

Runtime::Runtime(Registrations registrations, Context context, std::unique_ptr<Backend> backend)
    : registrations_(std::move(registrations)), context_(std::move(context)), backend_(std::move(backend)) {}

Runtime::~Runtime() = default;

void Runtime::window_created(const std::string& label) {
  if (window_state_) window_state_->window_created(Window(shared_from_this(), label));
}

bool Runtime::ready() {
  if (setup_done_) return true;
  setup_done_ = true;
  if (registrations_.setup) {
    if (auto status = registrations_.setup(handle()); !status) {
      std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n",
                   status.error().message.c_str());
      backend_->exit(1);
      return false;
    }
  }
  RunEvent event(RunEventKind::Ready);
  run_event(event);
  return true;
}

void Runtime::run_event(RunEvent& event) {
  if (event.kind() == RunEventKind::Exit && window_state_) {
    std::vector<Window> live;
    for (const auto& label : windows()) live.emplace_back(shared_from_this(), label);
    window_state_->save(backend_->config_dir(), live);
  }
  if (run_callback_) run_callback_(handle(), event);
}

void Runtime::menu_event(const std::string& id) {
  if (registrations_.menu_handler) registrations_.menu_handler(handle(), id);
}

void Runtime::window_event(const std::string& label, WindowEvent& event) {
  Window window(shared_from_this(), label);
  if (window_state_) window_state_->window_event(window, event);
  if (registrations_.window_handler) registrations_.window_handler(window, event);
}

void Runtime::tray_event(const std::string& id, const TrayEvent& event) {
  TrayEventHandler handler;
  {
    std::lock_guard lock(registry_mutex_);
    if (auto it = trays_.find(id); it != trays_.end()) handler = it->second;
  }
  if (handler) handler(handle(), event);
}

void Runtime::command(const CommandCall& call, const std::function<void(Reply)>& reply) {
  if (!admitted(context_.grant, call)) {
    reply(std::unexpected("Command " + call.name + " not allowed by ACL"));
    return;
  }
  std::optional<Reply> answer;
  if (registrations_.command_handler) answer = registrations_.command_handler(handle(), call);
  if (!answer) answer = std::unexpected("Command " + call.name + " not found");
  reply(std::move(*answer));
}

void Runtime::add_window(const std::string& label) {
  std::lock_guard lock(registry_mutex_);
  if (std::find(windows_.begin(), windows_.end(), label) == windows_.end()) windows_.push_back(label);
}

void Runtime::remove_window(const std::string& label) {
  std::lock_guard lock(registry_mutex_);
  std::erase(windows_, label);
}

bool Runtime::has_window(const std::string& label) const {
  std::lock_guard lock(registry_mutex_);
  return std::find(windows_.begin(), windows_.end(), label) != windows_.end();
}

std::vector<std::string> Runtime::windows() const {
  std::lock_guard lock(registry_mutex_);
  return windows_;
}

void Runtime::add_tray(const std::string& id, TrayEventHandler handler) {
  std::lock_guard lock(registry_mutex_);
  trays_[id] = std::move(handler);
}

bool Runtime::has_tray(const std::string& id) const {
  std::lock_guard lock(registry_mutex_);
  return trays_.contains(id);
}

Status Runtime::request(std::function<Status(Backend&)> request) {
  if (backend_->is_main_thread()) return request(*backend_);
  backend_->post([self = shared_from_this(), request = std::move(request)] { (void)request(*self->backend_); });
  return {};
}

}  // namespace shell::detail
