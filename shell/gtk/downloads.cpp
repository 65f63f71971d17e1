// Downloads: only the main frame's load that the window turned into one, and only to where the
// user chooses.

#include "gtk_backend.hpp"
#include "page_dialogs.hpp"
#include "web_view.hpp"

namespace shell::gtk {

namespace {

// A download goes ahead only when it is the main frame's load the window turned into one (see
// decide_policy), and only to where the user chooses in a save dialog; any other (a download
// link, a frame's) is cancelled before it writes anything.
void choose_destination(WebKitDownload* download, const gchar* suggested, GtkWindow* parent) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new("Save File", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  if (const gchar* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD))
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog),
                                    detail::download_file_name(suggested ? suggested : "").c_str());
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* chooser, gint response, gpointer data) {
        auto* saved = static_cast<WebKitDownload*>(data);
        gchar* uri = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(chooser)) : nullptr;
        if (uri) {
          webkit_download_set_allow_overwrite(saved, TRUE);  // the dialog has asked
          webkit_download_set_destination(saved, uri);
        } else {
          webkit_download_cancel(saved);
        }
        g_free(uri);
        gtk_widget_destroy(GTK_WIDGET(chooser));
      }),
      g_object_ref(download), [](gpointer data, GClosure*) { g_object_unref(data); }, static_cast<GConnectFlags>(0));
  gtk_widget_show(dialog);
}

}  // namespace

void GtkBackend::on_download(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  NativeWindow* window = nullptr;
  for (auto& w : windows_)
    if (w->view() == view) window = w.get();
  if (!window) {
    webkit_download_cancel(download);
    return;
  }
  window->on_download(download);
}

void NativeWindow::on_download(WebKitDownload* download) {
  const std::string uri = request_uri(webkit_download_get_request(download));
  if (offered_download_.empty() || offered_download_ != uri) {
    webkit_download_cancel(download);
    return;
  }
  offered_download_.clear();
  g_signal_connect(download, "decide-destination",
                   G_CALLBACK(+[](WebKitDownload* asked, gchar* suggested, gpointer parent) -> gboolean {
                     choose_destination(asked, suggested, GTK_WINDOW(parent));
                     return TRUE;
                   }),
                   window_);
}

}  // namespace shell::gtk
