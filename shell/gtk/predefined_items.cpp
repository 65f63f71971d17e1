// The platform's standard menu items, as a Linux user expects them from the same words.

#include "gtk_backend.hpp"

namespace shell::gtk {

namespace {

// The web view's editing command behind a predefined Edit item.
const char* editing_command(Predefined kind) {
  switch (kind) {
    case Predefined::Undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case Predefined::Redo:
      return WEBKIT_EDITING_COMMAND_REDO;
    case Predefined::Cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case Predefined::Copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case Predefined::Paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    default:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
  }
}

}  // namespace

void GtkBackend::on_quit_item() {
  RunEvent event(RunEventKind::ExitRequested);
  runtime_->run_event(event);
  if (!event.exit_prevented()) exit(0);
}

void GtkBackend::on_predefined_item(Predefined kind) {
  GtkWindow* active = gtk_application_get_active_window(app_);
  WebKitWebView* view = nullptr;
  for (auto& w : windows_)
    if (w->window() == active) view = w->view();
  switch (kind) {
    case Predefined::Quit:
      on_quit_item();
      break;
    case Predefined::CloseWindow:
      on_close_window_item();
      break;
    case Predefined::About:
      gtk_show_about_dialog(active, "program-name", runtime_->context().product_name.c_str(), "version",
                            runtime_->context().version.c_str(), nullptr);
      break;
    case Predefined::Hide:
      for (auto& w : windows_) gtk_widget_hide(GTK_WIDGET(w->window()));
      break;
    case Predefined::BringAllToFront:
      for (auto& w : windows_)
        if (gtk_widget_get_visible(GTK_WIDGET(w->window()))) gtk_window_present(w->window());
      break;
    case Predefined::Minimize:
      if (active) gtk_window_iconify(active);
      break;
    case Predefined::Zoom:
      if (active) {
        if (gtk_window_is_maximized(active))
          gtk_window_unmaximize(active);
        else
          gtk_window_maximize(active);
      }
      break;
    case Predefined::Fullscreen:
      if (active) {
        GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(active));
        bool full = native && (gdk_window_get_state(native) & GDK_WINDOW_STATE_FULLSCREEN);
        if (full)
          gtk_window_unfullscreen(active);
        else
          gtk_window_fullscreen(active);
      }
      break;
    case Predefined::Undo:
    case Predefined::Redo:
    case Predefined::Cut:
    case Predefined::Copy:
    case Predefined::Paste:
    case Predefined::SelectAll:
      if (view) webkit_web_view_execute_editing_command(view, editing_command(kind));
      break;
    default:
      break;
  }
}

void GtkBackend::on_close_window_item() {
  if (GtkWindow* active = gtk_application_get_active_window(app_)) gtk_window_close(active);
}

}  // namespace shell::gtk
