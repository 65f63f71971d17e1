// Windows: a GtkApplicationWindow around each web view, laid out with the menu bar, and the
// window's own events for the program (closing, and its Moved and Resized events: the frame's
// position from the window's configure events, the inner size from the web view's allocation,
// which the menu bar above it is not part of).

#include <utility>

#include "admission.hpp"
#include "context_menu.hpp"
#include "desktop_settings.hpp"
#include "gtk_backend.hpp"
#include "web_view.hpp"

namespace shell::gtk {

// The web view is the window's content and has its inner and minimum size; the menu bar sits
// above it inside the window (unless the desktop shows the menu bar itself), and the window grows
// by the bar's height.
void GtkBackend::lay_out(NativeWindow& native) {
  const auto& options = native.options;
  GtkWidget* view = GTK_WIDGET(native.view);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(native.window), box);
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(native.window), FALSE);
  gboolean shell_shows_menubar = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-shell-shows-menubar", &shell_shows_menubar, nullptr);
  gint bar_height = 0;
  if (menubar_model_ && !shell_shows_menubar) {
    native.menu_bar = gtk_menu_bar_new_from_model(menubar_model_);
    gtk_box_pack_start(GTK_BOX(box), native.menu_bar, FALSE, FALSE, 0);
    gtk_widget_show_all(native.menu_bar);  // its items count towards its height once shown
    gtk_widget_get_preferred_height(native.menu_bar, nullptr, &bar_height);
  }
  gtk_box_pack_start(GTK_BOX(box), view, TRUE, TRUE, 0);
  if (options.min_inner_size)
    gtk_widget_set_size_request(view, static_cast<gint>(options.min_inner_size->width),
                                static_cast<gint>(options.min_inner_size->height));
  gtk_window_set_default_size(native.window, static_cast<gint>(options.inner_size.width),
                              static_cast<gint>(options.inner_size.height) + bar_height);
}

void GtkBackend::show_new_window(const std::string& label) {
  auto w = find(label);
  if (w && !gtk_widget_get_visible(GTK_WIDGET((*w)->window))) gtk_window_present((*w)->window);
}

bool GtkBackend::on_delete(NativeWindow& window) {
  WindowEvent event(WindowEventKind::CloseRequested);
  runtime_->window_event(window.label, event);
  if (event.close_prevented()) return true;
  runtime_->remove_window(window.label);
  return false;
}

void GtkBackend::watch_geometry(NativeWindow& window) {
  g_signal_connect(window.window, "configure-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventConfigure*, gpointer data) -> gboolean {
                     auto* native = static_cast<NativeWindow*>(data);
                     native->backend->on_geometry_changed(*native);
                     return FALSE;
                   }),
                   &window);
  g_signal_connect(window.view, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer data) {
                     auto* native = static_cast<NativeWindow*>(data);
                     native->backend->on_geometry_changed(*native);
                   }),
                   &window);
}

void GtkBackend::on_geometry_changed(NativeWindow& window) {
  if (gtk_widget_get_mapped(GTK_WIDGET(window.window))) {
    const Position position = frame_position(window);
    if (position != window.last_position) {
      window.last_position = position;
      WindowEvent event(WindowEventKind::Moved);
      event.position = position;
      runtime_->window_event(window.label, event);
    }
  }
  GtkAllocation view{};
  gtk_widget_get_allocation(GTK_WIDGET(window.view), &view);
  if (view.width <= 1 || view.height <= 1) return;  // not laid out yet
  const Size size = view_size(window);
  if (size != window.last_size) {
    window.last_size = size;
    WindowEvent event(WindowEventKind::Resized);
    event.size = size;
    runtime_->window_event(window.label, event);
  }
}


Status GtkBackend::create_window(const WindowOptions& options) {
  auto native = std::make_unique<NativeWindow>();
  native->backend = this;
  native->label = options.label;
  native->options = options;

  GtkWidget* window = gtk_application_window_new(app_);
  native->window = GTK_WINDOW(window);
  gtk_window_set_title(native->window, options.title.c_str());
  gtk_window_set_position(native->window, GTK_WIN_POS_CENTER);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (!options.init_script.empty()) {
    WebKitUserScript* script = webkit_user_script_new(options.init_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context(), "user-content-manager", content, nullptr));
  g_object_unref(content);
  native->view = view;
  native->stuck_page = std::make_unique<StuckPage>(view, native->window, product_name());
  network_process_->watch(view);
  watch_web_view(*native);
  g_signal_connect(view, "script-dialog", G_CALLBACK(script_dialog), native.get());
  g_signal_connect(view, "context-menu", G_CALLBACK(show_context_menu), native.get());
  enable_spell_checking_when_needed(view);
  lay_out(*native);

  struct DeleteTarget {
    GtkBackend* backend;
    NativeWindow* window;
  };
  g_signal_connect_data(
      window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        auto* target = static_cast<DeleteTarget*>(data);
        return target->backend->on_delete(*target->window) ? TRUE : FALSE;
      }),
      new DeleteTarget{this, native.get()}, [](gpointer data, GClosure*) { delete static_cast<DeleteTarget*>(data); },
      static_cast<GConnectFlags>(0));

  watch_geometry(*native);

  webkit_web_view_load_uri(view, detail::local_address(options.local_page).c_str());
  if (!options.checked_url.empty()) check_first(*native);
  // The window itself is shown by show_new_window, once the window-state service has placed it,
  // so that it appears where it belongs instead of jumping there.
  gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(window)));
  windows_.push_back(std::move(native));
  return {};
}

}  // namespace shell::gtk
