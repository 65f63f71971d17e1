// Requests and queries on a window, by label.

#include "gtk_backend.hpp"
#include "x11_time.hpp"

namespace shell::gtk {

Result<NativeWindow*> GtkBackend::find(const std::string& label) {
  for (auto& w : windows_)
    if (w->label == label) return w.get();
  return fail("window `" + label + "` not found");
}

Status GtkBackend::unminimize(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  gtk_window_deiconify((*w)->window);
  return {};
}

Status GtkBackend::show(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  gtk_widget_show(GTK_WIDGET((*w)->window));
  return {};
}

Status GtkBackend::focus(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  gtk_window_present_with_time((*w)->window, present_time((*w)->window));
  return {};
}

Status GtkBackend::hide(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  gtk_widget_hide(GTK_WIDGET((*w)->window));
  return {};
}

Status GtkBackend::eval(const std::string& label, const std::string& script) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  webkit_web_view_evaluate_javascript((*w)->view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  return {};
}

Status GtkBackend::load_url(const std::string& label, const std::string& url) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  webkit_web_view_load_uri((*w)->view, url.c_str());
  return {};
}

Result<Size> GtkBackend::inner_size(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  // The inner size is the web view's: the menu bar above it is the window's, not the page's.
  GtkAllocation view{};
  gtk_widget_get_allocation(GTK_WIDGET((*w)->view), &view);
  gint scale = gtk_widget_get_scale_factor(GTK_WIDGET((*w)->window));
  return Size{static_cast<std::uint32_t>(view.width * scale), static_cast<std::uint32_t>(view.height * scale)};
}

Result<bool> GtkBackend::is_visible(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return gtk_widget_get_visible(GTK_WIDGET((*w)->window)) != 0;
}

Result<bool> GtkBackend::is_minimized(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET((*w)->window));
  return native && (gdk_window_get_state(native) & GDK_WINDOW_STATE_ICONIFIED);
}

}  // namespace shell::gtk
