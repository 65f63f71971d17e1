// Windows: a GtkApplicationWindow around each web view, laid out with the menu bar, and the
// window's own events for the program (closing, and its Moved and Resized events: the frame's
// position from the window's configure events, the inner size from the web view's allocation,
// which the menu bar above it is not part of).

#include <utility>

#include "admission.hpp"
#include "context_menu.hpp"
#include "desktop_settings.hpp"
#include "gtk_backend.hpp"

namespace shell::gtk {

NativeWindow::NativeWindow(GtkBackend& backend, detail::Runtime& runtime, const WindowOptions& options,
                           GtkApplication* app, WebKitWebContext* context, std::string dialog_token)
    : backend_(backend),
      runtime_(runtime), label_(options.label), options_(options), dialog_token_(std::move(dialog_token)) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (!options.init_script.empty()) {
    WebKitUserScript* script = webkit_user_script_new(options.init_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  g_object_unref(content);
  view_ = view;
  watch_web_view();
  g_signal_connect(view, "script-dialog", G_CALLBACK(script_dialog), this);
  g_signal_connect(view, "context-menu", G_CALLBACK(show_context_menu), this);
  enable_spell_checking_when_needed(view);
  watch_zoom();

  // The first page before the window: loading it starts the web and network processes, whose
  // start-up then runs beside the making of the window and the rest of the program's start.
  open();

  GtkWidget* window = gtk_application_window_new(app);
  window_ = GTK_WINDOW(window);
  gtk_window_set_title(window_, options.title.c_str());
  gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  stuck_page_ = std::make_unique<StuckPage>(view, window_, runtime_.context().product_name);
  watch_window_keys();
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     return static_cast<NativeWindow*>(data)->on_delete() ? TRUE : FALSE;
                   }),
                   this);

  watch_geometry();
}

void NativeWindow::open() { webkit_web_view_load_uri(view_, detail::local_address(options_.local_page).c_str()); }

// The web view is the window's content and has its inner and minimum size; the menu bar sits
// above it inside the window (unless the desktop shows the menu bar itself), and the window grows
// by the bar's height.
void NativeWindow::lay_out(GMenuModel* menubar) {
  const auto& options = options_;
  GtkWidget* view = GTK_WIDGET(view_);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_), FALSE);
  gboolean shell_shows_menubar = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-shell-shows-menubar", &shell_shows_menubar, nullptr);
  gint bar_height = 0;
  if (menubar && !shell_shows_menubar) {
    menu_bar_ = gtk_menu_bar_new_from_model(menubar);
    gtk_box_pack_start(GTK_BOX(box), menu_bar_, FALSE, FALSE, 0);
    gtk_widget_show_all(menu_bar_);  // its items count towards its height once shown
    gtk_widget_get_preferred_height(menu_bar_, nullptr, &bar_height);
  }
  gtk_box_pack_start(GTK_BOX(box), cover_view(), TRUE, TRUE, 0);
  if (options.min_inner_size)
    gtk_widget_set_size_request(view, static_cast<gint>(options.min_inner_size->width),
                                static_cast<gint>(options.min_inner_size->height));
  gtk_window_set_default_size(window_, static_cast<gint>(options.inner_size.width),
                              static_cast<gint>(options.inner_size.height) + bar_height);
}

bool NativeWindow::on_delete() {
  WindowEvent event(WindowEventKind::CloseRequested);
  runtime_.window_event(label_, event);
  if (event.close_prevented()) return true;
  runtime_.remove_window(label_);
  return false;
}

void NativeWindow::watch_geometry() {
  g_signal_connect(window_, "configure-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventConfigure*, gpointer data) -> gboolean {
                     static_cast<NativeWindow*>(data)->on_geometry_changed();
                     return FALSE;
                   }),
                   this);
  g_signal_connect(view_, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer data) {
                     static_cast<NativeWindow*>(data)->on_geometry_changed();
                   }),
                   this);
}

void NativeWindow::on_geometry_changed() {
  if (gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    const Position position = frame_position();
    if (position != last_position_) {
      last_position_ = position;
      WindowEvent event(WindowEventKind::Moved);
      event.position = position;
      runtime_.window_event(label_, event);
    }
  }
  GtkAllocation view{};
  gtk_widget_get_allocation(GTK_WIDGET(view_), &view);
  if (view.width <= 1 || view.height <= 1) return;  // not laid out yet
  const Size size = view_size();
  if (size != last_size_) {
    last_size_ = size;
    WindowEvent event(WindowEventKind::Resized);
    event.size = size;
    runtime_.window_event(label_, event);
  }
}

Status GtkBackend::create_window(const WindowOptions& options) {
  WebKitWebContext* context = web_context();  // which draws this run's dialog token
  auto native = std::make_unique<NativeWindow>(*this, *runtime_, options, app_, context, dialog_token_);
  engine_warm_up_.reset();  // the engine's display is open now, with the driver that it loaded
  network_process_->watch(native->view());
  if (!options.checked_url.empty()) check_first(*native);
  native->lay_out(menubar_model_);
  // The window itself is shown by show_new_window, once the window-state service has placed it,
  // so that it appears where it belongs instead of jumping there.
  gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(native->window())));
  windows_.push_back(std::move(native));
  // The desktop's colour scheme, which the window's first frame and its page show.
  if (appearance_) appearance_->settle();
  return {};
}

void GtkBackend::show_new_window(const std::string& label) {
  auto w = find(label);
  if (w && !gtk_widget_get_visible(GTK_WIDGET((*w)->window()))) gtk_window_present((*w)->window());
}

}  // namespace shell::gtk
