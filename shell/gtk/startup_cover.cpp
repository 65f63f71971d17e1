// From its first frame until its first page has painted, a new window shows the startup page's
// look, drawn here over the web view: the background of the startup page (light or dark, as the
// engine shows pages by GTK's settings) with its icon at the centre. The engine's processes are
// still starting when the window maps, and a page of the app that takes its time to answer would
// leave the web view blank: the window goes straight to the app when it can reach the service,
// and the startup page, which would otherwise stand there, never shows then. When the cover comes
// off is detail::StartupCover's decision; the bridge extension tells when the first page has
// painted (bridge/first_paint.cpp).

#include <cmath>

#include "bridge/protocol.hpp"
#include "gtk_backend.hpp"

namespace shell::gtk {

namespace {

// The cover goes this many frames after the page has told it painted: by then the window has the
// engine's frame of it (one frame was not always enough).
constexpr int kFramesAfterPaint = 3;
// How long a page that showed and finished loading has to tell, before the cover goes anyway.
constexpr guint kWaitAfterLoadMs = 1000;

bool desktop_is_dark(GtkWidget* widget) {
  gboolean prefer_dark = FALSE;
  gchar* theme = nullptr;
  g_object_get(gtk_widget_get_settings(widget), "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               &theme, nullptr);
  // GTK's own variable, which the engine follows as GTK does: the program reads no setting of its own there.
  const gchar* forced = g_getenv("GTK_THEME");
  const bool dark = detail::gtk_theme_is_dark(prefer_dark, theme ? theme : "", forced ? forced : "");
  g_free(theme);
  return dark;
}

}  // namespace

gboolean NativeWindow::draw_cover(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  const auto background = detail::startup_background(desktop_is_dark(widget));
  cairo_set_source_rgb(cr, background.red / 255.0, background.green / 255.0, background.blue / 255.0);
  cairo_paint(cr);
  const int scale = gtk_widget_get_scale_factor(widget);
  // At the page's zoom, as the startup page would draw it.
  const auto box = detail::startup_icon_box(gtk_widget_get_allocated_width(widget),
                                            gtk_widget_get_allocated_height(widget),
                                            webkit_web_view_get_zoom_level(window->view_));
  if (GdkPixbuf* icon = window->backend_.cover_icon(static_cast<int>(std::lround(box.width * scale)))) {
    cairo_surface_t* surface = gdk_cairo_surface_create_from_pixbuf(icon, scale, gtk_widget_get_window(widget));
    cairo_set_source_surface(cr, surface, std::floor(box.x), std::floor(box.y));
    cairo_paint(cr);
    cairo_surface_destroy(surface);
  }
  return TRUE;
}

gboolean NativeWindow::waited_after_load(gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  window->cover_.wait_after_load = 0;  // this source ends as it returns
  if (window->cover_.state.timed_out()) window->lift_cover();
  return G_SOURCE_REMOVE;
}

void NativeWindow::cover_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  auto& cover = window->cover_;
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      cover.state.load_started();
      break;
    case WEBKIT_LOAD_COMMITTED:
      cover.state.load_committed();
      break;
    case WEBKIT_LOAD_FINISHED:
      if (cover.state.load_finished() && !cover.wait_after_load)
        cover.wait_after_load = g_timeout_add(kWaitAfterLoadMs, waited_after_load, window);
      break;
    default:
      break;
  }
}

// The bridge extension's word that the main frame's page has painted (bridge/first_paint.cpp).
gboolean NativeWindow::painted_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  if (g_strcmp0(webkit_user_message_get_name(message), bridge::kPaintedMessage) != 0) return FALSE;
  auto* window = static_cast<NativeWindow*>(data);
  if (window->cover_.state.page_painted()) window->lift_cover();
  return TRUE;
}

gboolean NativeWindow::cover_frame_drawn(GtkWidget*, GdkFrameClock*, gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  if (--window->cover_.frames_left > 0) return G_SOURCE_CONTINUE;
  window->remove_cover();
  return G_SOURCE_REMOVE;
}

GtkWidget* NativeWindow::cover_view() {
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view_));
  GtkWidget* cover = gtk_drawing_area_new();
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), cover);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), cover, TRUE);
  // The overlay passes events through only its own window around the cover, not the drawing area's
  // window inside it: with no input region of its own the cover takes no click, and every click
  // reaches the web view below while the cover is still drawn.
  cairo_region_t* no_input = cairo_region_create();
  gtk_widget_input_shape_combine_region(cover, no_input);
  cairo_region_destroy(no_input);
  g_signal_connect(cover, "draw", G_CALLBACK(draw_cover), this);
  // The desktop going dark (or light) redraws it at once, as the engine redraws its pages.
  GtkSettings* settings = gtk_widget_get_settings(cover);
  for (const char* property : {"notify::gtk-application-prefer-dark-theme", "notify::gtk-theme-name"})
    g_signal_connect_object(settings, property, G_CALLBACK(gtk_widget_queue_draw), cover, G_CONNECT_SWAPPED);
  cover_.widget = cover;

  // The bridge extension's user message, not a script of the program's in the page: a script
  // message would start a JavaScript engine in this process for good (0.8 MiB), a script world of
  // its own would cost the web process as much for each frame.
  cover_.painted_handler = g_signal_connect(view_, "user-message-received", G_CALLBACK(painted_message), this);
  cover_.load_handler = g_signal_connect(view_, "load-changed", G_CALLBACK(cover_load_changed), this);
  return overlay;
}

void NativeWindow::lift_cover() {
  auto& cover = cover_;
  g_signal_handler_disconnect(view_, cover.load_handler);
  g_signal_handler_disconnect(view_, cover.painted_handler);
  if (cover.wait_after_load) g_source_remove(cover.wait_after_load);
  cover.wait_after_load = 0;
  if (!cover.widget) return;
  cover.frames_left = kFramesAfterPaint;
  gtk_widget_add_tick_callback(cover.widget, cover_frame_drawn, this, nullptr);
}

void NativeWindow::remove_cover() {
  GtkWidget* widget = cover_.widget;
  if (!widget) return;
  cover_.widget = nullptr;
  gtk_widget_hide(widget);
  // Destroyed once the frame being drawn is through with it.
  g_idle_add(
      [](gpointer cover) -> gboolean {
        gtk_widget_destroy(GTK_WIDGET(cover));
        return G_SOURCE_REMOVE;
      },
      widget);
  backend_.cover_removed();
}

void NativeWindow::zoom_changed() {
  if (cover_.widget) gtk_widget_queue_draw(cover_.widget);  // its icon is the page's, zoomed
}

void GtkBackend::cover_removed() {
  bool covered = false;
  for (auto& w : windows_) covered |= w->covered();
  if (!covered && cover_icon_) {
    g_object_unref(cover_icon_);
    cover_icon_ = nullptr;
  }
}

GdkPixbuf* GtkBackend::cover_icon(int side) {
  if (side <= 0) return nullptr;
  if (cover_icon_ && gdk_pixbuf_get_width(cover_icon_) == side) return cover_icon_;
  if (cover_icon_) g_object_unref(cover_icon_);
  cover_icon_ = nullptr;
  const auto& assets = runtime_->context().assets;
  auto png = assets ? assets("/icon.png") : std::nullopt;
  if (!png) return nullptr;
  if (GdkPixbuf* full = pixbuf_from_png(png->bytes)) {
    cover_icon_ = gdk_pixbuf_scale_simple(full, side, side, GDK_INTERP_HYPER);
    g_object_unref(full);
  }
  return cover_icon_;
}

}  // namespace shell::gtk
