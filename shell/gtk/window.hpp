#pragma once
// One window of the program: its GtkApplicationWindow, the web view inside it, what the window
// keeps of its own, and the handlers of their signals. Each handler is defined in the file of its
// concern: window.cpp (creation, layout, closing, Moved and Resized), web_view.cpp (the policies
// that keep the web view to its own pages, the end of its web process), page_dialogs.cpp (script
// dialogs), downloads.cpp, command_bridge.cpp (a page's calls), startup_cover.cpp (the startup
// look until the first page has painted), zoom.cpp, window_keys.cpp; window_ops.cpp measures it.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

#include "crash_loop_guard.hpp"
#include "dialog_floods.hpp"
#include "runtime.hpp"
#include "startup_cover.hpp"
#include "stuck_page.hpp"
#include "window_keys.hpp"

namespace shell::gtk {

class GtkBackend;

class NativeWindow {
 public:
  // The web view in `context`, which starts loading the local page, and the window around it;
  // nothing is laid out or shown yet (the window is shown by show_new_window). `dialog_token` is
  // what the bridge extension marks script dialogs with in this run (see bridge/protocol.hpp).
  NativeWindow(GtkBackend& backend, detail::Runtime& runtime, const WindowOptions& options, GtkApplication* app,
               WebKitWebContext* context, std::string dialog_token);
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  // Puts the web view into the window, with a menu bar of `menubar` (none: no bar) above it.
  void lay_out(GMenuModel* menubar);

  const std::string& label() const { return label_; }
  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  const WindowOptions& options() const { return options_; }
  // A page that stops responding: the dialog, and ending its web process (stuck_page.cpp).
  StuckPage& stuck_page() { return *stuck_page_; }
  // Geometry in physical pixels (window_ops.cpp): the web view's size, the frame's top-left corner.
  Size view_size() const;
  Position frame_position() const;

  // A download the web context started from this window's view (downloads.cpp).
  void on_download(WebKitDownload* download);
  // Whether the startup look is still drawn over the web view.
  bool covered() const { return cover_.widget != nullptr; }
  // The page's zoom changed: the cover's icon is drawn at it.
  void zoom_changed();

 private:
  void open();  // loads the local page
  // The startup look drawn over the web view until its first page has painted.
  struct Cover {
    GtkWidget* widget = nullptr;  // none once lifted
    detail::StartupCover state;
    gulong load_handler = 0;
    gulong painted_handler = 0;
    guint wait_after_load = 0;  // for the page's word, once its load has finished
    int frames_left = 0;        // once the page has told, before the cover goes
  };

  void watch_geometry();
  void on_geometry_changed();
  bool on_delete();
  void watch_web_view();
  // A call from a page through the bridge extension; replies exactly once.
  void on_call(WebKitUserMessage* message);

  // The web view's signals (web_view.cpp, page_dialogs.cpp), with the window as their data.
  static void go_ahead_once_told(NativeWindow& window, WebKitPolicyDecision* decision, const std::string& uri);
  static void on_left(NativeWindow& window, WebKitUserMessage* message);
  static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                gpointer data);
  static bool show_unreachable_page(NativeWindow& window, const gchar* uri, const GError* error);
  static gboolean load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data);
  static void web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data);
  static gboolean user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data);
  static gboolean authenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer data);
  static GtkWidget* create_web_view(WebKitWebView*, WebKitNavigationAction* action, gpointer data);
  static gboolean script_dialog(WebKitWebView*, WebKitScriptDialog* request, gpointer data);

  // The web view inside the startup look, which it shows until its first page has painted
  // (startup_cover.cpp): the widget to lay out in its place.
  GtkWidget* cover_view();
  // A page has painted: the cover goes in a few frames' time.
  void lift_cover();
  void remove_cover();
  static gboolean draw_cover(GtkWidget* widget, cairo_t* cr, gpointer data);
  static gboolean waited_after_load(gpointer data);
  static void cover_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data);
  static gboolean painted_message(WebKitWebView*, WebKitUserMessage* message, gpointer data);
  static gboolean cover_frame_drawn(GtkWidget*, GdkFrameClock*, gpointer data);
  // Page zoom (zoom.cpp): the saved level on the new web view, Ctrl with the wheel and a pinch on it.
  void watch_zoom();
  static gboolean zoom_scrolled(GtkWidget*, GdkEventScroll* event, gpointer data);
  static void pinch_began(GtkGesture* gesture, GdkEventSequence* sequence, gpointer data);
  static void pinched(GtkGestureZoom* gesture, gdouble scale, gpointer data);
  // The keys and mouse buttons the window handles before the page (window_keys.cpp).
  void watch_window_keys();
  void on_window_key(detail::WindowKeyAction action);
  static gboolean key_pressed(GtkWidget*, GdkEventKey* event, gpointer data);
  static gboolean mouse_button(GtkWidget*, GdkEventButton* event, gpointer data);

  GtkBackend& backend_;

  detail::Runtime& runtime_;
  std::string label_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* menu_bar_ = nullptr;  // above the web view, inside the window; none when the desktop shows it
  WindowOptions options_;
  std::string dialog_token_;
  // Geometry last reported to the program (physical pixels), for Moved and Resized events and for
  // the position of a hidden window.
  std::optional<Position> last_position_;
  std::optional<Size> last_size_;
  // Whether the page is loaded again when its web process ends, or a notice shown instead.
  detail::CrashLoopGuard web_process_ends_;
  // Which documents' script dialogs are answered without being shown.
  detail::DialogFloodGuard dialog_floods_;
  std::unique_ptr<StuckPage> stuck_page_;
  // The address of the main frame's load that the window turned into a download: the one
  // download that may ask the user where to save it.
  std::string offered_download_;
  // The address of the main frame's navigation last stopped before its request and handed over.
  std::string left_;
  Cover cover_;
};

}  // namespace shell::gtk
