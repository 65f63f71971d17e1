#pragma once

#include <gtk/gtk.h>

namespace shell::gtk {

// The X server's current time for `window`, so that the window manager accepts a request to bring
// it forward that does not follow a user event of ours (a second launch, a menu of the tray).
guint32 present_time(GtkWindow* window);

}  // namespace shell::gtk
