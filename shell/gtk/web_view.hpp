#pragma once
// The web view's signal handlers, each in the file of its concern; create_window (window.cpp)
// connects them with the window as their data.

#include <string>

#include "gtk_backend.hpp"

namespace shell::gtk {

// alert(), confirm() and prompt() (page_dialogs.cpp).
gboolean script_dialog(WebKitWebView*, WebKitScriptDialog* request, gpointer data);

}  // namespace shell::gtk
