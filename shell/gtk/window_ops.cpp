// Requests and queries on a window, by label.

#include <algorithm>
#include <utility>

#include "gtk_backend.hpp"
#include "x11_time.hpp"

namespace shell::gtk {

Result<NativeWindow*> GtkBackend::find(const std::string& label) {
  for (auto& w : windows_)
    if (w->label() == label) return w.get();
  return fail("window `" + label + "` not found");
}

Status GtkBackend::unminimize(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  gtk_window_deiconify((*w)->window());
  return {};
}

Status GtkBackend::show(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  gtk_widget_show(GTK_WIDGET((*w)->window()));
  return {};
}

Status GtkBackend::focus(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  gtk_window_present_with_time((*w)->window(), present_time((*w)->window()));
  return {};
}

Status GtkBackend::hide(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  gtk_widget_hide(GTK_WIDGET((*w)->window()));
  return {};
}

Status GtkBackend::eval(const std::string& label, const std::string& script, const std::string& instead) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  if (!(*w)->stuck_page().end_if_stuck(instead)) (*w)->stuck_page().evaluate(script);
  return {};
}

Status GtkBackend::load_url(const std::string& label, const std::string& url) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  if (!(*w)->stuck_page().end_if_stuck(url)) webkit_web_view_load_uri((*w)->view(), url.c_str());
  return {};
}

namespace {

gint scale_of(const NativeWindow& w) { return gtk_widget_get_scale_factor(GTK_WIDGET(w.window())); }

// What the window's content adds around the web view (the menu bar above it), in logical pixels:
// measured once the view has been laid out, else from what the content and the view ask for. The
// title bar and shadow that GTK draws itself (under Wayland) are not counted: the sizes GTK reports
// and takes for a window leave them out, so counting them would grow the window at every start.
std::pair<gint, gint> chrome_of(const NativeWindow& w) {
  GtkWidget* content = gtk_bin_get_child(GTK_BIN(w.window()));
  GtkWidget* view = GTK_WIDGET(w.view());
  if (!content) return {0, 0};
  GtkAllocation outer{}, inner{};
  gtk_widget_get_allocation(content, &outer);
  gtk_widget_get_allocation(view, &inner);
  if (gtk_widget_get_realized(view) && inner.width > 1 && inner.height > 1)
    return {std::max(0, outer.width - inner.width), std::max(0, outer.height - inner.height)};
  gint content_height = 0, view_height = 0;
  gtk_widget_get_preferred_height(content, nullptr, &content_height);
  gtk_widget_get_preferred_height(view, nullptr, &view_height);
  return {0, std::max(0, content_height - view_height)};
}

GdkWindowState state_of(const NativeWindow& w) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(w.window()));
  return native ? gdk_window_get_state(native) : static_cast<GdkWindowState>(0);
}

}  // namespace

Result<Size> GtkBackend::inner_size(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return (*w)->view_size();
}

Size NativeWindow::view_size() const {
  // The inner size is the web view's: the menu bar above it is the window's, not the page's.
  GtkAllocation view{};
  gtk_widget_get_allocation(GTK_WIDGET(view_), &view);
  if (!gtk_widget_get_realized(GTK_WIDGET(view_)) || view.width <= 1 || view.height <= 1) {
    // Not laid out yet: the size the window was asked to give it.
    auto [chrome_width, chrome_height] = chrome_of(*this);
    gint width = 0, height = 0;
    gtk_window_get_size(window_, &width, &height);
    view.width = std::max(0, width - chrome_width);
    view.height = std::max(0, height - chrome_height);
  }
  const gint scale = scale_of(*this);
  return Size{static_cast<std::uint32_t>(view.width * scale), static_cast<std::uint32_t>(view.height * scale)};
}

Position NativeWindow::frame_position() const {
  // The top-left corner of the window manager's frame. A hidden window keeps the place where it
  // was last seen.
  if (!gtk_widget_get_mapped(GTK_WIDGET(window_)) && last_position_) return *last_position_;
  gint x = 0, y = 0;
  gtk_window_get_position(window_, &x, &y);
  const gint scale = scale_of(*this);
  return Position{x * scale, y * scale};
}

Result<Position> GtkBackend::outer_position(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return (*w)->frame_position();
}

Result<bool> GtkBackend::is_maximized(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return gtk_window_is_maximized((*w)->window()) != 0;
}

Result<bool> GtkBackend::is_fullscreen(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return (state_of(**w) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

Result<bool> GtkBackend::is_decorated(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return gtk_window_get_decorated((*w)->window()) != 0;
}

Result<bool> GtkBackend::is_resizable(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return gtk_window_get_resizable((*w)->window()) != 0;
}

Result<std::vector<Monitor>> GtkBackend::available_monitors(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET((*w)->window()));
  std::vector<Monitor> monitors;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (!monitor) continue;
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    monitors.push_back(Monitor{Position{area.x * scale, area.y * scale},
                               Size{static_cast<std::uint32_t>(std::max(0, area.width * scale)),
                                    static_cast<std::uint32_t>(std::max(0, area.height * scale))},
                               static_cast<double>(scale)});
  }
  return monitors;
}

Status GtkBackend::set_decorations(const std::string& label, bool decorated) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  gtk_window_set_decorated((*w)->window(), decorated ? TRUE : FALSE);
  return {};
}

Status GtkBackend::set_position(const std::string& label, Position position) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  const gint scale = scale_of(**w);
  gtk_window_move((*w)->window(), position.x / scale, position.y / scale);
  return {};
}

Status GtkBackend::set_size(const std::string& label, Size size) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  if (size.width == 0 || size.height == 0)
    return fail("a window cannot be " + std::to_string(size.width) + " x " + std::to_string(size.height));
  const gint scale = scale_of(**w);
  auto [chrome_width, chrome_height] = chrome_of(**w);
  const auto logical = [scale](std::uint32_t physical) {
    return static_cast<gint>(std::min<std::uint32_t>(physical / static_cast<std::uint32_t>(scale), G_MAXINT / 2));
  };
  gtk_window_resize((*w)->window(), logical(size.width) + chrome_width, logical(size.height) + chrome_height);
  return {};
}

Status GtkBackend::maximize(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  gtk_window_maximize((*w)->window());
  return {};
}

Status GtkBackend::set_fullscreen(const std::string& label, bool fullscreen) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  if (fullscreen)
    gtk_window_fullscreen((*w)->window());
  else
    gtk_window_unfullscreen((*w)->window());
  return {};
}

Result<bool> GtkBackend::is_visible(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return gtk_widget_get_visible(GTK_WIDGET((*w)->window())) != 0;
}

Result<bool> GtkBackend::is_minimized(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET((*w)->window()));
  return native && (gdk_window_get_state(native) & GDK_WINDOW_STATE_ICONIFIED);
}

}  // namespace shell::gtk
