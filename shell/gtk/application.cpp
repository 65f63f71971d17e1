// The application and its event loop: GtkApplication for the loop, the single instance on D-Bus
// and the links it is opened with.

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "desktop_settings.hpp"
#include "gtk_backend.hpp"
#include "menu_bar.hpp"
#include "notifications.hpp"
#include "services.hpp"
#include "tray.hpp"

namespace shell {

std::unique_ptr<detail::Backend> detail::make_backend() { return std::make_unique<gtk::GtkBackend>(); }

namespace gtk {

GdkPixbuf* pixbuf_from_png(const std::vector<std::uint8_t>& png) {
  if (png.empty()) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return nullptr;
  GdkPixbuf* image = nullptr;
  if (gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
    if ((image = gdk_pixbuf_loader_get_pixbuf(loader))) g_object_ref(image);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);  // a loader is closed before it goes
  }
  g_object_unref(loader);
  return image;
}

namespace {

// What GApplication is run with: the executable's name and the launch links, which it opens here
// or hands to the running instance. The program has read its own options already; "--" keeps a
// link from being taken for one of GApplication's.
std::vector<std::string> application_arguments(const std::vector<std::string>& links) {
  std::vector<std::string> args;
  gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
  gchar* name = exe ? g_path_get_basename(exe) : nullptr;
  args.emplace_back(name ? name : "voomi");
  g_free(name);
  g_free(exe);
  if (!links.empty()) {
    args.emplace_back("--");
    args.insert(args.end(), links.begin(), links.end());
  }
  return args;
}

// The icon at every size drawn: the desktop shows the one that fits (a menu's 16 pixels, a task
// switcher's 64 or more) rather than scaling one image.
void set_default_icons(const Context& context) {
  const std::vector<std::vector<std::uint8_t>> only{context.window_icon};
  GList* icons = nullptr;
  for (const auto& png : context.window_icons.empty() ? only : context.window_icons)
    if (GdkPixbuf* icon = pixbuf_from_png(png)) icons = g_list_append(icons, icon);
  if (icons) gtk_window_set_default_icon_list(icons);  // takes references of its own
  g_list_free_full(icons, g_object_unref);
}

// The addresses of an open event (at launch, or forwarded over D-Bus by a later launch), in order;
// nothing when one of them has no address that reads as text.
std::optional<std::vector<std::string>> opened_uris(GFile** files, gint count) {
  std::vector<std::string> uris;
  for (gint i = 0; i < count; ++i) {
    gchar* uri = files && files[i] ? g_file_get_uri(files[i]) : nullptr;
    bool readable = uri && g_utf8_validate(uri, -1, nullptr);
    if (readable) uris.emplace_back(uri);
    g_free(uri);
    if (!readable) return std::nullopt;
  }
  return uris;
}

// The session bus carries the tray icon, the notifications and the links of later launches; the
// window needs none of it. When the connection goes (the bus ended, or dropped the program) GDBus
// would raise SIGTERM, which quits in order with status 0 and no word: the program goes on without
// the bus and says so.
void watch_session_bus(GApplication* app, const std::string& product_name) {
  GDBusConnection* bus = g_application_get_dbus_connection(app);
  if (!bus) return;
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  g_signal_connect_data(
      bus, "closed", G_CALLBACK(+[](GDBusConnection*, gboolean, GError* error, gpointer name) {
        std::fprintf(stderr,
                     "%s: lost the connection to the session bus (%s); the tray icon, notifications and links "
                     "from other launches no longer reach the program\n",
                     static_cast<std::string*>(name)->c_str(), error ? error->message : "closed");
      }),
      new std::string(product_name), [](gpointer name, GClosure*) { delete static_cast<std::string*>(name); },
      static_cast<GConnectFlags>(0));
}

// The launch has been handled. A window that maps ends the desktop's launch feedback by itself;
// a launch that maps none (a link for a window already on screen) would leave it spinning until
// the launcher gives up. Nothing is sent when the feedback has already ended.
void end_launch_feedback() { gdk_notify_startup_complete(); }

}  // namespace

GtkBackend::GtkBackend() : main_thread_(std::this_thread::get_id()) {}

GtkBackend::~GtkBackend() {
  appearance_.reset();
  if (context_) g_object_unref(context_);
  if (app_) g_object_unref(app_);
}

Status GtkBackend::build(detail::Runtime& runtime, const Menu& app_menu) {
  runtime_ = &runtime;
  const auto& context = runtime.context();
  if (!g_application_id_is_valid(context.identifier.c_str()))
    return fail("invalid application identifier `" + context.identifier + "`");

  choose_engine_rendering();
  app_ = gtk_application_new(context.identifier.c_str(), G_APPLICATION_HANDLES_OPEN);
  // The program keeps no resources of its own: GtkApplication need not look in them for menus, a
  // shortcuts window or icons, for which it would read the icon theme before the window.
  g_application_set_resource_base_path(G_APPLICATION(app_), nullptr);
  g_set_application_name(context.product_name.c_str());
  // The end of the desktop session quits the application in order (through the session manager).
  g_object_set(app_, "register-session", TRUE, nullptr);
  // So do the signals with which a system or a terminal asks a program to end; the window state
  // is saved on the way out.
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    g_unix_signal_add(
        signal,
        [](gpointer data) -> gboolean {
          backend_of(data)->on_quit_signal();
          return G_SOURCE_CONTINUE;
        },
        this);

  menu_bar_ = std::make_unique<MenuBar>(context.product_name,
                                        MenuActions{[this](const std::string& id) { runtime_->menu_event(id); },
                                                    [this](Predefined kind) { on_predefined_item(kind); }});
  if (!app_menu.items.empty()) {
    auto model = menu_bar_->model_for(app_menu);
    if (!model) return std::unexpected(model.error());
    menubar_model_ = *model;
  }

  g_signal_connect(app_, "startup", G_CALLBACK(+[](GApplication*, gpointer data) { backend_of(data)->on_startup(); }),
                   this);
  g_signal_connect(app_, "activate", G_CALLBACK(+[](GApplication*, gpointer data) { backend_of(data)->on_activate(); }),
                   this);
  g_signal_connect(app_, "shutdown", G_CALLBACK(+[](GApplication*, gpointer data) { backend_of(data)->on_shutdown(); }),
                   this);
  g_signal_connect(app_, "open", G_CALLBACK(+[](GApplication*, GFile** files, gint count, gchar*, gpointer data) {
                     backend_of(data)->on_open(opened_uris(files, count));
                   }),
                   this);
  return {};
}

int GtkBackend::run(detail::Runtime&) {
  auto args = application_arguments(runtime_->context().launch_links);
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int status = g_application_run(G_APPLICATION(app_), static_cast<int>(args.size()), argv.data());
  return exit_status_.value_or(status);
}

void GtkBackend::exit(int status) {
  exit_status_ = status;
  if (app_) g_application_quit(G_APPLICATION(app_));
}

void GtkBackend::post(std::function<void()> task) {
  auto* boxed = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer task_data) -> gboolean {
        (*static_cast<std::function<void()>*>(task_data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void GtkBackend::on_startup() {
  // First: the toolkit's theme and the web context are made while the thread loads the driver.
  engine_warm_up_ = std::make_unique<EngineWarmUp>(runtime_->context().trusted_certificate.has_value());
  // The program keeps running with its window hidden, until it is asked to quit.
  g_application_hold(G_APPLICATION(app_));
  watch_session_bus(G_APPLICATION(app_), runtime_->context().product_name);
  // WM_CLASS names the desktop entry (named for the identifier), so that docks and task bars group
  // the window under the entry's icon.
  gdk_set_program_class(runtime_->context().identifier.c_str());
  set_default_icons(runtime_->context());
  // The desktop's dark style: asked for now, taken before the first window shows.
  if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_)))
    appearance_ = std::make_unique<DesktopAppearance>(bus, gtk_settings_get_default());
  if (menubar_model_) gtk_application_set_menubar(app_, menubar_model_);
  menu_bar_->install(app_);
}

void GtkBackend::on_activate() {
  if (!activated_) {
    activated_ = true;
    runtime_->ready();
  } else {
    on_reopen();
  }
  end_launch_feedback();
}

void GtkBackend::on_reopen() {
  bool visible = false;
  for (auto& w : windows_) visible |= gtk_widget_get_visible(GTK_WIDGET(w->window())) != 0;
  RunEvent event(RunEventKind::Reopen, visible);
  runtime_->run_event(event);
}

void GtkBackend::on_open(std::optional<std::vector<std::string>> uris) {
  // Links that launched the program reach the store before setup, which has not subscribed yet:
  // they become the current links that setup hands over. Later ones go to the subscription.
  if (uris && deep_links_) deep_links_->deliver(*uris);
  if (!activated_) {
    activated_ = true;
    runtime_->ready();
  }
  end_launch_feedback();
}

void GtkBackend::on_quit_signal() { on_quit_item(); }

void GtkBackend::on_shutdown() {
  engine_warm_up_.reset();  // a program that ends before its first window
  save_zoom();              // a change still settling
  RunEvent event(RunEventKind::Exit);
  runtime_->run_event(event);
}

Result<std::unique_ptr<DeepLinks>> GtkBackend::make_deep_links(const DeepLinkService& service) {
  // The desktop finds the program for the schemes through its desktop entry
  // (x-scheme-handler/...); the store keeps to the registered ones.
  auto store = std::make_unique<detail::DeepLinkStore>(service.schemes);
  deep_links_ = store.get();
  return store;
}

Result<std::unique_ptr<Notifications>> GtkBackend::make_notifications(const NotificationService&) {
  // A click on a notification brings the program back as a second launch does.
  const auto& context = runtime_->context();
  NotificationLook look{context.product_name, context.identifier, context.identifier, context.window_icon};
  return std::make_unique<GioNotifications>(G_APPLICATION(app_), std::move(look), [this] { on_reopen(); });
}

Result<std::unique_ptr<Opener>> GtkBackend::make_opener(const OpenerService&) { return std::make_unique<GioOpener>(); }

Result<std::filesystem::path> GtkBackend::config_dir() {
  const gchar* base = g_get_user_config_dir();
  if (!base || !*base) return fail("no configuration folder");
  return std::filesystem::path(base) / runtime_->context().identifier;
}

}  // namespace gtk
}  // namespace shell
