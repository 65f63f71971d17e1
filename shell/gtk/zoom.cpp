// Page zoom on the windows' web views: the zoom keys (window_keys.cpp), Ctrl with the wheel and a
// touchpad's pinch on the web view. One level for every window; it goes to its file once it has
// settled for a moment (a wheel spun through the levels writes once), and as the program quits.

#include "gtk_backend.hpp"

namespace shell::gtk {

namespace {

constexpr guint kSettleMs = 500;

}  // namespace

// Ctrl with the wheel zooms, in place of the page's own scrolling (the page never sees it);
// sideways scrolling with Ctrl is the page's.
gboolean NativeWindow::zoom_scrolled(GtkWidget*, GdkEventScroll* event, gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  if ((event->state & gtk_accelerator_get_default_mod_mask()) != GDK_CONTROL_MASK) return FALSE;
  double notches = 0;
  switch (event->direction) {
    case GDK_SCROLL_UP:
      notches = -1;
      break;
    case GDK_SCROLL_DOWN:
      notches = 1;
      break;
    case GDK_SCROLL_SMOOTH:
      notches = event->delta_y;  // a wheel's notch is 1
      break;
    default:
      return FALSE;
  }
  if (notches == 0) return FALSE;
  window->backend_.zoom_to(window->backend_.page_zoom().scrolled(notches));
  return TRUE;
}

// A touchpad's pinch zooms in the levels' steps, in place of the engine's own magnification. A
// pinch of two fingers on a touch screen stays the page's.
void NativeWindow::pinch_began(GtkGesture* gesture, GdkEventSequence* sequence, gpointer data) {
  const GdkEvent* event = gtk_gesture_get_last_event(gesture, sequence);
  if (!event || event->type != GDK_TOUCHPAD_PINCH) {
    gtk_gesture_set_state(gesture, GTK_EVENT_SEQUENCE_DENIED);
    return;
  }
  gtk_gesture_set_state(gesture, GTK_EVENT_SEQUENCE_CLAIMED);
  static_cast<NativeWindow*>(data)->backend_.page_zoom().pinch_began();
}

void NativeWindow::pinched(GtkGestureZoom* gesture, gdouble scale, gpointer data) {
  if (!gtk_gesture_is_recognized(GTK_GESTURE(gesture))) return;
  auto& backend = static_cast<NativeWindow*>(data)->backend_;
  backend.zoom_to(backend.page_zoom().pinched(scale));
}

// The level is read from its file when the first window asks for it.
detail::PageZoom& GtkBackend::page_zoom() {
  if (!zoom_loaded_) {
    zoom_loaded_ = true;
    if (auto folder = config_dir()) zoom_file_ = *folder / detail::kZoomFileName;
    saved_zoom_ = zoom_file_ ? detail::load_zoom_level(*zoom_file_) : detail::kNormalZoom;
    zoom_ = detail::PageZoom(saved_zoom_);
  }
  return zoom_;
}

void NativeWindow::watch_zoom() {
  const int level = backend_.page_zoom().level();
  // Before the first load, so that the first page is laid out at the level it is shown at.
  if (level != detail::kNormalZoom) webkit_web_view_set_zoom_level(view_, level / 100.0);
  g_signal_connect(view_, "scroll-event", G_CALLBACK(zoom_scrolled), this);
  GtkGesture* pinch = gtk_gesture_zoom_new(GTK_WIDGET(view_));
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(pinch), GTK_PHASE_CAPTURE);
  g_signal_connect(pinch, "begin", G_CALLBACK(pinch_began), this);
  g_signal_connect(pinch, "scale-changed", G_CALLBACK(pinched), this);
  g_object_set_data_full(G_OBJECT(view_), "voomi-pinch", pinch, g_object_unref);  // lives as long as the view
}

void GtkBackend::zoom_to(std::optional<int> level) {
  if (!level) return;
  for (auto& w : windows_) {
    webkit_web_view_set_zoom_level(w->view(), *level / 100.0);
    w->zoom_changed();
  }
  if (!zoom_file_) return;
  if (zoom_save_timer_) g_source_remove(zoom_save_timer_);
  zoom_save_timer_ = g_timeout_add(
      kSettleMs,
      [](gpointer data) -> gboolean {
        auto* backend = backend_of(data);
        backend->zoom_save_timer_ = 0;
        backend->save_zoom();
        return G_SOURCE_REMOVE;
      },
      this);
}

void GtkBackend::save_zoom() {
  if (zoom_save_timer_) {
    g_source_remove(zoom_save_timer_);
    zoom_save_timer_ = 0;
  }
  if (!zoom_file_ || zoom_.level() == saved_zoom_) return;
  // A failure leaves the old file, and the level it holds, for the next run; nothing to tell.
  if (detail::save_zoom_level(*zoom_file_, zoom_.level())) saved_zoom_ = zoom_.level();
}

}  // namespace shell::gtk
