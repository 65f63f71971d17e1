// Kept apart: Xlib's headers define names (Status, ...) that clash with the shell's.
#include "x11_time.hpp"

#include <gdk/gdkx.h>

namespace shell::gtk {

guint32 present_time(GtkWindow* window) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  if (native && GDK_IS_X11_WINDOW(native)) return gdk_x11_get_server_time(native);
  return GDK_CURRENT_TIME;
}

}  // namespace shell::gtk
