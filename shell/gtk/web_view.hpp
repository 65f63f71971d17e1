#pragma once
// The web view's signals, each connected in the file of its concern for create_window
// (window.cpp), with the window as their data.

#include <string>

#include "gtk_backend.hpp"

namespace shell::gtk {

// The address a request is for; empty when it has none.
inline std::string request_uri(WebKitURIRequest* request) {
  const gchar* uri = webkit_uri_request_get_uri(request);
  return uri ? uri : "";
}

// The web view's policies, its messages from the bridge extension and the end of its web process
// (web_view.cpp).
void watch_web_view(NativeWindow& native);

// alert(), confirm() and prompt() (page_dialogs.cpp).
gboolean script_dialog(WebKitWebView*, WebKitScriptDialog* request, gpointer data);

}  // namespace shell::gtk
