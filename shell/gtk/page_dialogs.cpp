// Script dialogs: alert(), confirm() and prompt() in dialogs of the program's own, and a document
// that raises too many of them answered without their being shown.

#include "page_dialogs.hpp"

#include <cstdio>
#include <string>

#include "bridge/protocol.hpp"
#include "window.hpp"

namespace shell::gtk {

namespace {

// A script dialog's message as the bridge extension marked it: the raising frame's origin, its
// document's key and the page's text. A message without this run's mark names neither.
struct MarkedDialog {
  std::string origin;
  std::string document;
  std::string text;
};

MarkedDialog read_dialog_mark(const std::string& token, const char* message) {
  const std::string text = message ? message : "";
  const std::string mark = std::string(bridge::kDialogMark) + token + "\n";
  if (token.empty() || text.compare(0, mark.size(), mark) != 0) return {"", "", text};
  const auto origin_end = text.find('\n', mark.size());
  const auto document_end = origin_end == std::string::npos ? origin_end : text.find('\n', origin_end + 1);
  if (document_end == std::string::npos) return {"", "", text};
  return {text.substr(mark.size(), origin_end - mark.size()), text.substr(origin_end + 1, document_end - origin_end - 1),
          text.substr(document_end + 1)};
}

// Whether the document may put up one more dialog (DialogFloodGuard); when it may not, the dialog
// is answered as dismissed (confirm false, prompt null) without being shown.
bool may_show(detail::DialogFloodGuard& floods, const std::string& product_name, WebKitScriptDialog* request,
              const MarkedDialog& marked) {
  switch (floods.on_dialog(marked.document)) {
    case detail::DialogFloodGuard::Next::Show:
      return true;
    case detail::DialogFloodGuard::Next::Silence:
      std::fputs(floods.silence_line(detail::script_dialog_title(marked.origin, product_name)).c_str(), stderr);
      break;
    case detail::DialogFloodGuard::Next::StaySilent:
      break;
  }
  if (webkit_script_dialog_get_dialog_type(request) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
    webkit_script_dialog_confirm_set_confirmed(request, FALSE);
  return false;
}

}  // namespace

// alert(), confirm() and prompt() in a dialog of the program's own, titled with the origin of the
// frame that raised it (a frame of another site cannot speak as the app). Other dialogs (leaving
// a page with unsaved changes) are the engine's.
gboolean NativeWindow::script_dialog(WebKitWebView*, WebKitScriptDialog* request, gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  const auto type = webkit_script_dialog_get_dialog_type(request);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM && type != WEBKIT_SCRIPT_DIALOG_PROMPT)
    return FALSE;
  auto marked = read_dialog_mark(window->dialog_token_, webkit_script_dialog_get_message(request));
  const std::string& product_name = window->runtime_.context().product_name;
  if (!may_show(window->dialog_floods_, product_name, request, marked))
    return TRUE;  // answered when the signal returns
  const auto& [origin, document, text] = marked;
  GtkWidget* dialog = gtk_message_dialog_new(
      window->window_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_OTHER, type == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_BUTTONS_OK : GTK_BUTTONS_OK_CANCEL, "%s",
      detail::script_dialog_text(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), detail::script_dialog_title(origin, product_name).c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  GtkWidget* entry = nullptr;
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), webkit_script_dialog_prompt_get_default_text(request));
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))), entry, FALSE, FALSE, 0);
    gtk_widget_show(entry);
  }
  g_object_set_data(G_OBJECT(dialog), "voomi-entry", entry);
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* shown, gint response, gpointer asked) {
        auto* script = static_cast<WebKitScriptDialog*>(asked);
        const bool ok = response == GTK_RESPONSE_OK;
        const auto kind = webkit_script_dialog_get_dialog_type(script);
        if (kind == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(script, ok);
        auto* field = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(shown), "voomi-entry"));
        if (kind == WEBKIT_SCRIPT_DIALOG_PROMPT && ok && field)
          webkit_script_dialog_prompt_set_text(script, gtk_entry_get_text(GTK_ENTRY(field)));
        webkit_script_dialog_close(script);
        gtk_widget_destroy(GTK_WIDGET(shown));
      }),
      webkit_script_dialog_ref(request),
      [](gpointer asked, GClosure*) { webkit_script_dialog_unref(static_cast<WebKitScriptDialog*>(asked)); },
      static_cast<GConnectFlags>(0));
  gtk_widget_show(dialog);
  return TRUE;
}

}  // namespace shell::gtk
