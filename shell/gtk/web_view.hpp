#pragma once
// The web view's signal handlers, each in the file of its concern; create_window (window.cpp)
// connects them with the window as their data.

#include <string>

#include "gtk_backend.hpp"

namespace shell::gtk {

// The address a request is for; empty when it has none.
inline std::string request_uri(WebKitURIRequest* request) {
  const gchar* uri = webkit_uri_request_get_uri(request);
  return uri ? uri : "";
}

// alert(), confirm() and prompt() (page_dialogs.cpp).
gboolean script_dialog(WebKitWebView*, WebKitScriptDialog* request, gpointer data);

}  // namespace shell::gtk
