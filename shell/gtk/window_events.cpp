// A window's Moved and Resized events: the frame's position from the window's configure events,
// the inner size from the web view's allocation (the menu bar above it is not part of it).

#include "gtk_backend.hpp"

namespace shell::gtk {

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

}  // namespace shell::gtk
