// The engine asks the program about each navigation before it starts, but does not say which
// frame it is for; the web process does know, when the request is about to be sent: the main
// frame's own document request is the one for the address the page is loading (or, after a
// redirect, the one that follows the response for it). So the program tells the page, before it
// lets a navigation to an address outside the app go ahead, that the address leaves
// (kLeavingMessage); here, the main frame's request for such an address is turned, before it is
// sent, into one for kLeftAddress, which fails, and the address is reported back (kLeftMessage),
// for the program to hand it to the desktop. What is kept of those addresses, and for how long,
// is LeavingNavigations' (shell/core): the page cannot make it forget one that may still be the
// main frame's; when it has no room, the page answers that it could not note the address, and
// the program refuses the navigation.
// Sub-frames' requests, and everything else the page loads, go ahead untouched. This runs for
// every request the page sends: most cost one string comparison (the request is not for the
// document the main frame is loading); the main frame's own, a look through the table.

#include "navigation_guard.hpp"

#include <cstring>

#include "leaving_navigations.hpp"
#include "protocol.hpp"

namespace shell::gtk::bridge {

namespace {

using shell::detail::LeavingNavigations;

constexpr const char* kTableKey = "voomi-leaving";

LeavingNavigations* table_of(WebKitWebPage* page) {
  return static_cast<LeavingNavigations*>(g_object_get_data(G_OBJECT(page), kTableKey));
}

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), kLeavingMessage) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  bool noted = false;
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(kAddressType))) {
    const gchar* uri = nullptr;
    g_variant_get(parameters, "(&s)", &uri);
    noted = table_of(page)->note(uri);
  }
  webkit_user_message_send_reply(message, webkit_user_message_new(kLeavingMessage, g_variant_new(kNotedType, noted)));
  return TRUE;
}

gboolean on_send_request(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse* redirected, gpointer) {
  const gchar* document = webkit_web_page_get_uri(page);
  const gchar* uri = webkit_uri_request_get_uri(request);
  const gchar* asked = redirected ? webkit_uri_response_get_uri(redirected) : uri;
  if (!document || !asked || !uri || std::strcmp(document, asked) != 0) return FALSE;
  if (!table_of(page)->main_frame_request(uri)) return FALSE;
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kLeftMessage, g_variant_new(kAddressType, uri)),
                                       nullptr, nullptr, nullptr);
  // Not cancelled outright (the engine would show an empty document in place of the page): sent
  // to an address nothing can load, so that the load fails and the page stays.
  webkit_uri_request_set_uri(request, kLeftAddress);
  return FALSE;
}

// A frame's new document: a navigation of that frame has ended at its address.
void on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  auto* table = table_of(page);
  if (!table) return;
  if (webkit_frame_is_main_frame(frame)) {
    table->main_frame_document();
    return;
  }
  if (const gchar* uri = webkit_frame_get_uri(frame)) table->frame_document(uri);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_object_set_data_full(G_OBJECT(page), kTableKey, new LeavingNavigations,
                         [](gpointer data) { delete static_cast<LeavingNavigations*>(data); });
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
  g_signal_connect(page, "send-request", G_CALLBACK(on_send_request), nullptr);
}

}  // namespace

void guard_main_frame_navigations(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}

}  // namespace shell::gtk::bridge
