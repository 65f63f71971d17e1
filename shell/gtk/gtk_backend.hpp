#pragma once
// The Linux platform layer: GtkApplication for the loop and single instance, one WebKitGTK web view
// per window, GIO for the desktop's default handlers. The backend only wires the concerns, each in
// its own file: application.cpp (loop, instance, links), window.cpp (creating windows; each
// window's state and signal handlers are its NativeWindow's, window.hpp), web_view.cpp (the web
// context, how the engine renders, and the policies that keep the web view to its own pages),
// page_dialogs.cpp (script dialogs), downloads.cpp, local_scheme.cpp (the program's own origin),
// command_bridge.cpp (a page's calls), window_ops.cpp (window requests and queries),
// predefined_items.cpp (standard menu items), menu_bar.cpp, tray.cpp (the tray icon on the session
// bus), services.cpp, notifications.cpp, desktop_settings.cpp (dark style, spelling languages),
// context_menu.cpp, stuck_page.cpp (a page that stops responding), network_process.cpp (WebKit's
// network process ending), startup_check.cpp (a window's first check), startup_cover.cpp (the
// startup look until the first page has painted), zoom.cpp (page zoom), window_keys.cpp (the keys
// and mouse buttons the window handles itself), engine_warm_up.cpp (the engine's GL driver loaded
// while the toolkit starts).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "deep_link_store.hpp"
#include "engine_warm_up.hpp"
#include "network_process.hpp"
#include "runtime.hpp"
#include "window.hpp"
#include "zoom_level.hpp"

namespace shell::gtk {

class DesktopAppearance;
class MenuBar;
class StatusNotifierItem;

class GtkBackend final : public detail::Backend {
 public:
  GtkBackend();
  ~GtkBackend() override;

  Status build(detail::Runtime& runtime, const Menu& app_menu) override;
  int run(detail::Runtime& runtime) override;
  void exit(int status) override;

  bool is_main_thread() const override { return std::this_thread::get_id() == main_thread_; }
  void post(std::function<void()> task) override;

  Status create_window(const WindowOptions& options) override;
  void show_new_window(const std::string& label) override;
  Status unminimize(const std::string& label) override;
  Status show(const std::string& label) override;
  Status focus(const std::string& label) override;
  Status hide(const std::string& label) override;
  Status eval(const std::string& label, const std::string& script, const std::string& instead) override;
  Status load_url(const std::string& label, const std::string& url) override;
  Result<Size> inner_size(const std::string& label) override;
  Result<Position> outer_position(const std::string& label) override;
  Result<bool> is_maximized(const std::string& label) override;
  Result<bool> is_minimized(const std::string& label) override;
  Result<bool> is_fullscreen(const std::string& label) override;
  Result<bool> is_decorated(const std::string& label) override;
  Result<bool> is_resizable(const std::string& label) override;
  Result<bool> is_visible(const std::string& label) override;
  Result<std::vector<Monitor>> available_monitors(const std::string& label) override;
  Status set_decorations(const std::string& label, bool decorated) override;
  Status set_position(const std::string& label, Position position) override;
  Status set_size(const std::string& label, Size size) override;
  Status maximize(const std::string& label) override;
  Status set_fullscreen(const std::string& label, bool fullscreen) override;

  Status create_tray(const TrayOptions& options) override;
  Status set_tray_menu(const std::string& id, const Menu& menu) override;
  Status set_tray_title(const std::string& id, const std::optional<std::string>& title) override;

  Result<std::unique_ptr<DeepLinks>> make_deep_links(const DeepLinkService& service) override;
  Result<std::unique_ptr<Notifications>> make_notifications(const NotificationService& service) override;
  Result<std::unique_ptr<Opener>> make_opener(const OpenerService& service) override;
  Result<std::filesystem::path> config_dir() override;

  // Signal trampolines.
  void on_activate();
  // Launched or activated again while running (a second launch, a click on a notification).
  void on_reopen();
  // Links the program is opened with; nullopt for an event that cannot be read as addresses.
  void on_open(std::optional<std::vector<std::string>> uris);
  void on_startup();
  void on_shutdown();
  void on_predefined_item(Predefined kind);
  void on_close_window_item();
  void on_quit_item();
  void serve_local(WebKitURISchemeRequest* request);
  void on_download(WebKitDownload* download);
  // A signal asked the program to end: the same orderly quit as the Quit item.
  void on_quit_signal();
  // The window's first check (startup_check.cpp): sent, and answered.
  void check_first(NativeWindow& window);
  void on_checked(const std::string& label, bool reachable);
  // The startup page's icon, `side` pixels square, shared by the covered windows
  // (startup_cover.cpp); released once no window is covered.
  GdkPixbuf* cover_icon(int side);
  void cover_removed();
  // Page zoom (zoom.cpp): one level for every window, saved once it has settled.
  void zoom_to(std::optional<int> level);
  void save_zoom();
  detail::PageZoom& page_zoom();

 private:
  Result<NativeWindow*> find(const std::string& label);
  WebKitWebContext* web_context();

  std::thread::id main_thread_;
  detail::Runtime* runtime_ = nullptr;
  GtkApplication* app_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  std::unique_ptr<NetworkProcessWatch> network_process_;  // of context_
  std::string dialog_token_;
  std::unique_ptr<MenuBar> menu_bar_;
  std::unique_ptr<DesktopAppearance> appearance_;  // from start-up on; none without a session bus
  std::unique_ptr<EngineWarmUp> engine_warm_up_;    // from start-up until the first web view is loading
  GMenuModel* menubar_model_ = nullptr;
  detail::DeepLinkStore* deep_links_ = nullptr;  // owned by the runtime; none when not registered
  std::vector<std::unique_ptr<NativeWindow>> windows_;
  std::map<std::string, std::unique_ptr<StatusNotifierItem>> trays_;
  std::optional<int> exit_status_;
  bool activated_ = false;
  GdkPixbuf* cover_icon_ = nullptr;
  detail::PageZoom zoom_;
  std::optional<std::filesystem::path> zoom_file_;  // none until a window has zoom, or no folder
  bool zoom_loaded_ = false;
  int saved_zoom_ = detail::kNormalZoom;
  guint zoom_save_timer_ = 0;
};

// Whether the web engine composites with the GPU (detail::paint_without_compositing), told to it
// through its environment: before the first web context, while the process runs no other thread.
void choose_engine_rendering();

// A new reference to the decoded image; nullptr when `png` is no PNG.
GdkPixbuf* pixbuf_from_png(const std::vector<std::uint8_t>& png);

// The backend behind a signal's user data.
inline GtkBackend* backend_of(gpointer data) { return static_cast<GtkBackend*>(data); }

}  // namespace shell::gtk
