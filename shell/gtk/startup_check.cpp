// The window's first check, made by the shell itself while the web view starts: can a connection
// to the server of the checked address be opened? If it can before the local page has been shown,
// the web view goes straight to the address (a load that starts before the local page has been
// committed takes its place, so the local page is not in the back history). Otherwise the local
// page checks and hands over as usual: it alone decides that the app cannot be reached, through
// the web view's own network stack and the desktop's proxy. So this check goes direct, opens no
// TLS session and looks up no proxy: both would keep more in this process's memory for good.

#include <gio/gio.h>

#include "gtk_backend.hpp"
#include "startup_check.hpp"

namespace shell::gtk {

namespace {

struct Check {
  GtkBackend* backend;
  std::string label;
};

void connected(GObject* source, GAsyncResult* result, gpointer data) {
  auto* check = static_cast<Check*>(data);
  GSocketConnection* connection = g_socket_client_connect_to_uri_finish(G_SOCKET_CLIENT(source), result, nullptr);
  if (connection) {
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    g_object_unref(connection);
  }
  check->backend->on_checked(check->label, connection != nullptr);
  g_object_unref(source);
  delete check;
}

}  // namespace

void GtkBackend::check_first(NativeWindow& window) {
  GSocketClient* client = g_socket_client_new();
  g_socket_client_set_enable_proxy(client, FALSE);
  g_socket_client_connect_to_uri_async(client, window.options().checked_url.c_str(), 443, nullptr, connected,
                                       new Check{this, window.label()});
}

void GtkBackend::on_checked(const std::string& label, bool reachable) {
  auto w = find(label);
  if (!w) return;
  WebKitWebView* view = (*w)->view();
  const gchar* current = webkit_web_view_get_uri(view);
  bool shown = webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view)) != nullptr;
  if (auto next = detail::address_after_check((*w)->options(), current ? current : "", shown, reachable))
    webkit_web_view_load_uri(view, next->c_str());
}

}  // namespace shell::gtk
