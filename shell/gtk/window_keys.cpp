// The keys and mouse buttons the window handles itself, before the page: page zoom and the moves
// through the window's history (the decisions are detail::window_key_action's). The menus'
// shortcuts are none of them; they go on to the menus as before.

#include "gtk_backend.hpp"

namespace shell::gtk {

namespace {

using detail::Key;
using detail::KeyConvention;
using detail::WindowKeyAction;

Key key_of(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Left:
      return Key::Left;
    case GDK_KEY_Right:
      return Key::Right;
    case GDK_KEY_Back:
      return Key::BrowserBack;
    case GDK_KEY_Forward:
      return Key::BrowserForward;
    default:
      // The keypad's plus, minus and 0 give those characters too.
      return detail::key_for_character(gdk_keyval_to_unicode(keyval));
  }
}

detail::KeyPress press_of(const GdkEventKey* event) {
  const guint state = event->state & gtk_accelerator_get_default_mod_mask();
  detail::KeyPress press;
  press.key = key_of(event->keyval);
  press.primary = state & GDK_CONTROL_MASK;
  press.shift = state & GDK_SHIFT_MASK;
  press.alt = state & GDK_MOD1_MASK;
  // Alt may also be Meta on the same key; only a modifier of its own counts as another.
  press.other = state & (GDK_SUPER_MASK | GDK_HYPER_MASK | (press.alt ? 0 : GDK_META_MASK));
  return press;
}

}  // namespace

gboolean NativeWindow::key_pressed(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  const auto action = detail::window_key_action(press_of(event), KeyConvention::Linux);
  if (action == WindowKeyAction::None) return FALSE;
  window->on_window_key(action);
  return TRUE;
}

// The mouse's back and forward buttons move once a press; their releases and the double presses
// GTK adds go nowhere either (the page would take them for clicks of other buttons).
gboolean NativeWindow::mouse_button(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  const auto action = detail::mouse_button_action(event->button, KeyConvention::Linux);
  if (action == WindowKeyAction::None) return FALSE;
  if (event->type == GDK_BUTTON_PRESS) window->on_window_key(action);
  return TRUE;
}

void NativeWindow::watch_window_keys() {
  // Connected to the window, these run before the window's own handling (the menus' shortcuts,
  // then the focused web view).
  g_signal_connect(window_, "key-press-event", G_CALLBACK(key_pressed), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(mouse_button), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(mouse_button), this);
}

void NativeWindow::on_window_key(WindowKeyAction action) {
  switch (action) {
    case WindowKeyAction::Back:
      // Where there is no page before, nothing happens.
      if (webkit_web_view_can_go_back(view_)) webkit_web_view_go_back(view_);
      break;
    case WindowKeyAction::Forward:
      if (webkit_web_view_can_go_forward(view_)) webkit_web_view_go_forward(view_);
      break;
    default:
      backend_.zoom_to(backend_.page_zoom().key(action));
      break;
  }
}

}  // namespace shell::gtk
