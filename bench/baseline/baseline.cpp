// The bare engine window the program is measured against (scripts/bench.sh): a GtkWindow of the
// main window's inner size holding one WebKitGTK web view that loads the given page, trusting the
// given certificate for its host as the local variant does, with one raw script message handler
// that answers every message with null:
//
//   await window.webkit.messageHandlers.voomi.postMessage(args)   // -> null
//
//   voomi-baseline URL [--cert PEM-FILE --host HOST]

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kWidth = 1240;
constexpr int kHeight = 820;

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  JSCValue* null_value = jsc_value_new_null(jsc_value_get_context(value));
  webkit_script_message_reply_return_value(reply, null_value);
  g_object_unref(null_value);
  return TRUE;
}

bool trust_certificate(WebKitWebContext* context, const char* pem_file, const char* host) {
  GError* error = nullptr;
  GTlsCertificate* certificate = g_tls_certificate_new_from_file(pem_file, &error);
  if (!certificate) {
    std::fprintf(stderr, "voomi-baseline: %s: %s\n", pem_file, error->message);
    g_error_free(error);
    return false;
  }
  webkit_web_context_allow_tls_certificate_for_host(context, certificate, host);
  g_object_unref(certificate);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const char* url = nullptr;
  const char* cert = nullptr;
  const char* host = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--cert") == 0 && i + 1 < argc)
      cert = argv[++i];
    else if (std::strcmp(argv[i], "--host") == 0 && i + 1 < argc)
      host = argv[++i];
    else
      url = argv[i];
  }
  if (!url || (cert != nullptr) != (host != nullptr)) {
    std::fprintf(stderr, "usage: voomi-baseline URL [--cert PEM-FILE --host HOST]\n");
    return 2;
  }

  // Its own data folders beside the program's, as a product of its own would have.
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), "voomi-baseline", nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), "voomi-baseline", nullptr);
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  if (cert && !trust_certificate(context, cert, host)) return 1;

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::voomi", G_CALLBACK(on_message), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "voomi", nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Voomi baseline");
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  g_object_unref(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
  gtk_widget_show_all(window);

  gtk_main();
  g_object_unref(context);
  return 0;
}
