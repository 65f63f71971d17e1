#include <deque>
#include <utility>

#include "admission.hpp"
#include "deep_link_store.hpp"
#include "runtime.hpp"
#include "shell/testing/recorder.hpp"
#include "url/url.hpp"

namespace shell::testing {

namespace {

class TestingBackend;
TestingBackend* g_current = nullptr;
Recorder g_recorder;
std::optional<std::string> g_fail_next_build;
std::optional<std::filesystem::path> g_config_dir;

Status injected(const std::optional<std::string>& failure) {
  if (failure) return fail(*failure);
  return {};
}

class RecordingOpener final : public Opener {
 public:
  Status open_url(const std::string& url) override {
    g_recorder.log.push_back("open " + url);
    if (auto ok = injected(g_recorder.fail_open_url); !ok) return ok;
    g_recorder.opened.push_back(url);
    return {};
  }
};

class RecordingNotifications final : public Notifications {
 public:
  Status show(const std::string& title, const std::string& body) override {
    g_recorder.log.push_back("notify " + title);
    if (g_recorder.on_notify) g_recorder.on_notify(title);
    if (auto ok = injected(g_recorder.fail_notify); !ok) return ok;
    g_recorder.notifications.emplace_back(title, body);
    return {};
  }
};

// The shell's own store, with its requests logged.
class RecordingDeepLinks final : public detail::DeepLinkStore {
 public:
  using DeepLinkStore::DeepLinkStore;
  Result<std::optional<std::vector<std::string>>> current() override {
    g_recorder.log.emplace_back("deep-link.current");
    if (auto ok = injected(g_recorder.fail_current_links); !ok) return std::unexpected(ok.error());
    return DeepLinkStore::current();
  }
  void on_open_url(Handler handler) override {
    g_recorder.log.emplace_back("deep-link.subscribe");
    DeepLinkStore::on_open_url(std::move(handler));
  }
};

class RecordingWebAuthentication final : public WebAuthentication {
 public:
  Result<SessionId> start(const WebAuthRequest& request, Completion completion) override {
    g_recorder.log.push_back("web-auth.start " + request.url);
    if (!g_recorder.web_auth_available) return fail("web authentication is not available on this platform");
    if (auto ok = injected(g_recorder.fail_web_auth_start); !ok) return std::unexpected(ok.error());
    g_recorder.web_auth_sessions.push_back(WebAuthSessionRecord{request, false, std::move(completion)});
    return g_recorder.web_auth_sessions.size();
  }
  void cancel(SessionId session) override {
    g_recorder.log.push_back("web-auth.cancel " + std::to_string(session));
    if (session >= 1 && session <= g_recorder.web_auth_sessions.size())
      g_recorder.web_auth_sessions[session - 1].cancelled = true;
  }
};

class TestingBackend final : public detail::Backend {
 public:
  TestingBackend() { g_current = this; }
  ~TestingBackend() override {
    if (g_current == this) g_current = nullptr;
  }

  Status build(detail::Runtime& runtime, const Menu& app_menu) override {
    runtime_ = &runtime;
    g_recorder.app_menu = app_menu;
    g_recorder.log.emplace_back("build");
    // As the first instance of the program does, it opens the links it was started with.
    if (!runtime.context().launch_links.empty()) g_recorder.launch_links = runtime.context().launch_links;
    auto failure = std::exchange(g_fail_next_build, std::nullopt);
    return injected(failure);
  }
  int run(detail::Runtime& runtime) override {
    g_recorder.log.emplace_back("run");
    // Links the program was launched with arrive before the loop is ready, as on a desktop.
    if (g_recorder.launch_links && deep_links_) deep_links_->deliver(*g_recorder.launch_links);
    g_recorder.setup_ran = runtime.ready();
    return g_recorder.exit_status.value_or(0);
  }
  void exit(int status) override {
    g_recorder.log.push_back("exit " + std::to_string(status));
    g_recorder.exit_status = status;
  }
  bool is_main_thread() const override { return !g_recorder.off_main_thread; }
  void post(std::function<void()> task) override { queue.push_back(std::move(task)); }

  Status create_window(const WindowOptions& options) override {
    g_recorder.log.push_back("window.create " + options.label);
    if (auto ok = injected(g_recorder.fail_create_window); !ok) return ok;
    WindowRecord record;
    record.options = options;
    record.url = options.local_page;
    record.focused = true;
    record.size = options.inner_size;
    g_recorder.windows[options.label] = std::move(record);
    return {};
  }
  Status window_request(const std::string& what, const std::string& label,
                        const std::function<void(WindowRecord&)>& change) {
    g_recorder.log.push_back("window." + what + " " + label);
    if (auto ok = injected(g_recorder.fail_show_window); !ok) return ok;
    auto it = g_recorder.windows.find(label);
    if (it == g_recorder.windows.end()) return fail("window not found");
    change(it->second);
    return {};
  }
  Status unminimize(const std::string& label) override {
    return window_request("unminimize", label, [](WindowRecord& w) { w.minimized = false; });
  }
  Status show(const std::string& label) override {
    return window_request("show", label, [](WindowRecord& w) { w.visible = true; });
  }
  Status focus(const std::string& label) override {
    return window_request("focus", label, [](WindowRecord& w) { w.focused = true; });
  }
  Status hide(const std::string& label) override {
    return window_request("hide", label, [](WindowRecord& w) {
      w.visible = false;
      w.focused = false;
    });
  }
  Status eval(const std::string& label, const std::string& script, const std::string& instead) override {
    g_recorder.log.push_back("window.eval " + label);
    auto it = g_recorder.windows.find(label);
    if (it == g_recorder.windows.end()) return fail("window not found");
    it->second.scripts.push_back(script);
    it->second.instead.push_back(instead);
    return {};
  }
  Status load_url(const std::string& label, const std::string& url) override {
    g_recorder.log.push_back("window.load " + label + " " + url);
    auto it = g_recorder.windows.find(label);
    if (it == g_recorder.windows.end()) return fail("window not found");
    it->second.url = url;
    return {};
  }
  template <class T>
  Result<T> window_query(const std::string& what, const std::string& label,
                         const std::function<T(const WindowRecord&)>& answer) {
    if (g_recorder.fail_window_op == what) return fail(what + " failed");
    auto it = g_recorder.windows.find(label);
    if (it == g_recorder.windows.end()) return fail("window not found");
    return answer(it->second);
  }
  Result<Size> inner_size(const std::string& label) override {
    return window_query<Size>("inner_size", label, [](const WindowRecord& w) { return w.size; });
  }
  Result<Position> outer_position(const std::string& label) override {
    return window_query<Position>("outer_position", label, [](const WindowRecord& w) { return w.position; });
  }
  Result<bool> is_maximized(const std::string& label) override {
    return window_query<bool>("is_maximized", label, [](const WindowRecord& w) { return w.maximized; });
  }
  Result<bool> is_minimized(const std::string& label) override {
    return window_query<bool>("is_minimized", label, [](const WindowRecord& w) { return w.minimized; });
  }
  Result<bool> is_fullscreen(const std::string& label) override {
    return window_query<bool>("is_fullscreen", label, [](const WindowRecord& w) { return w.fullscreen; });
  }
  Result<bool> is_decorated(const std::string& label) override {
    return window_query<bool>("is_decorated", label, [](const WindowRecord& w) { return w.decorated; });
  }
  Result<bool> is_resizable(const std::string& label) override {
    return window_query<bool>("is_resizable", label, [](const WindowRecord& w) { return w.resizable; });
  }
  Result<bool> is_visible(const std::string& label) override {
    return window_query<bool>("is_visible", label, [](const WindowRecord& w) { return w.visible; });
  }
  Result<std::vector<Monitor>> available_monitors(const std::string& label) override {
    return window_query<std::vector<Monitor>>("available_monitors", label,
                                              [](const WindowRecord&) { return g_recorder.monitors; });
  }
  Status geometry_request(const std::string& what, const std::string& label, const std::string& value,
                          const std::function<void(WindowRecord&)>& change) {
    g_recorder.log.push_back("window." + what + " " + label + (value.empty() ? "" : " " + value));
    if (g_recorder.fail_window_op == what) return fail(what + " failed");
    auto it = g_recorder.windows.find(label);
    if (it == g_recorder.windows.end()) return fail("window not found");
    change(it->second);
    return {};
  }
  Status set_decorations(const std::string& label, bool decorated) override {
    return geometry_request("set_decorations", label, decorated ? "true" : "false",
                            [decorated](WindowRecord& w) { w.decorated = decorated; });
  }
  Status set_position(const std::string& label, Position position) override {
    auto ok = geometry_request("set_position", label, std::to_string(position.x) + "," + std::to_string(position.y),
                               [position](WindowRecord& w) { w.position = position; });
    if (ok && g_recorder.echo_geometry_events) testing::move_window(label, position);
    return ok;
  }
  Status set_size(const std::string& label, Size size) override {
    auto ok = geometry_request("set_size", label, std::to_string(size.width) + "x" + std::to_string(size.height),
                               [size](WindowRecord& w) { w.size = size; });
    if (ok && g_recorder.echo_geometry_events) testing::resize_window(label, size);
    return ok;
  }
  Status maximize(const std::string& label) override {
    return geometry_request("maximize", label, "", [](WindowRecord& w) { w.maximized = true; });
  }
  Status set_fullscreen(const std::string& label, bool fullscreen) override {
    return geometry_request("set_fullscreen", label, fullscreen ? "true" : "false",
                            [fullscreen](WindowRecord& w) { w.fullscreen = fullscreen; });
  }

  Status create_tray(const TrayOptions& options) override {
    g_recorder.log.push_back("tray.create " + options.id);
    if (auto ok = injected(g_recorder.fail_create_tray); !ok) return ok;
    g_recorder.trays[options.id] = TrayRecord{options, std::nullopt};
    return {};
  }
  Status set_tray_menu(const std::string& id, const Menu& menu) override {
    g_recorder.log.push_back("tray.menu " + id);
    if (auto ok = injected(g_recorder.fail_set_tray_menu); !ok) return ok;
    g_recorder.trays[id].options.menu = menu;
    return {};
  }
  Status set_tray_title(const std::string& id, const std::optional<std::string>& title) override {
    g_recorder.log.push_back("tray.title " + id);
    if (auto ok = injected(g_recorder.fail_set_tray_title); !ok) return ok;
    g_recorder.trays[id].title = title;
    return {};
  }

  Result<std::unique_ptr<DeepLinks>> make_deep_links(const DeepLinkService& service) override {
    std::string schemes;
    for (const auto& scheme : service.schemes) schemes += " " + scheme;
    g_recorder.log.push_back("deep-link.schemes" + schemes);
    auto store = std::make_unique<RecordingDeepLinks>(service.schemes);
    deep_links_ = store.get();
    return store;
  }
  Result<std::unique_ptr<Notifications>> make_notifications(const NotificationService&) override {
    g_recorder.log.emplace_back("notification.start");
    return std::make_unique<RecordingNotifications>();
  }
  Result<std::unique_ptr<Opener>> make_opener(const OpenerService&) override {
    g_recorder.log.emplace_back("opener.start");
    return std::make_unique<RecordingOpener>();
  }
  WebAuthentication& web_authentication() override { return web_auth_; }
  Result<std::filesystem::path> config_dir() override {
    g_recorder.log.emplace_back("config-dir");
    if (!g_config_dir) return fail("no configuration folder");
    return *g_config_dir;
  }

  detail::Runtime* runtime_ = nullptr;
  std::deque<std::function<void()>> queue;
  RecordingDeepLinks* deep_links_ = nullptr;  // owned by the runtime
  RecordingWebAuthentication web_auth_;
};

detail::Runtime& runtime() { return *g_current->runtime_; }

}  // namespace

std::vector<std::string> Recorder::entries(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const auto& entry : log)
    if (entry.starts_with(prefix)) found.push_back(entry);
  return found;
}

Recorder& recorder() { return g_recorder; }

void fail_next_build(std::string message) { g_fail_next_build = std::move(message); }

void use_config_dir(std::optional<std::filesystem::path> folder) { g_config_dir = std::move(folder); }

void reopen() {
  RunEvent event(RunEventKind::Reopen);
  runtime().run_event(event);
}

bool request_close(const std::string& label) {
  WindowEvent event(WindowEventKind::CloseRequested);
  runtime().window_event(label, event);
  return event.close_prevented();
}

void menu_event(const std::string& id) { runtime().menu_event(id); }
void tray_event(const std::string& id, const TrayEvent& event) { runtime().tray_event(id, event); }

void open_links(std::vector<std::string> urls) {
  if (g_current->deep_links_) g_current->deep_links_->deliver(urls);
}

void complete_web_auth(WebAuthentication::SessionId session, std::optional<std::string> callback_url) {
  auto& sessions = g_recorder.web_auth_sessions;
  if (session < 1 || session > sessions.size()) return;
  // A copy: the completion may start the next session, which grows the list.
  auto completion = sessions[session - 1].completion;
  if (completion) completion(std::move(callback_url));
}

void move_window(const std::string& label, Position position) {
  if (auto it = g_recorder.windows.find(label); it != g_recorder.windows.end()) it->second.position = position;
  WindowEvent event(WindowEventKind::Moved);
  event.position = position;
  runtime().window_event(label, event);
}

void resize_window(const std::string& label, Size size) {
  if (auto it = g_recorder.windows.find(label); it != g_recorder.windows.end()) it->second.size = size;
  WindowEvent event(WindowEventKind::Resized);
  event.size = size;
  runtime().window_event(label, event);
}

void exit_loop() {
  RunEvent event(RunEventKind::Exit);
  runtime().run_event(event);
}

CallOrigin page_origin(const std::string& url) {
  auto parsed = url::parse(url);
  bool local = parsed && parsed->scheme() == kLocalScheme;
  return detail::call_origin(url, local ? detail::local_security_origin() : parsed ? parsed->origin() : "null", true);
}

void call_counting(const CommandCall& call, const std::function<void(Reply)>& reply) { runtime().command(call, reply); }

Reply call(CommandCall call) {
  std::optional<Reply> reply;
  int replies = 0;
  call_counting(call, [&](Reply r) {
    ++replies;
    reply = std::move(r);
  });
  if (replies != 1) return std::unexpected("the shell replied " + std::to_string(replies) + " times");
  return *reply;
}

void drain() {
  while (!g_current->queue.empty()) {
    auto task = std::move(g_current->queue.front());
    g_current->queue.pop_front();
    bool saved = g_recorder.off_main_thread;
    g_recorder.off_main_thread = false;
    task();
    g_recorder.off_main_thread = saved;
  }
}

}  // namespace shell::testing

namespace shell::detail {
std::unique_ptr<Backend> make_backend() {
  testing::g_recorder = testing::Recorder{};
  return std::make_unique<testing::TestingBackend>();
}
}  // namespace shell::detail
