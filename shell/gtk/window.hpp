#pragma once
// One window of the program: its GtkApplicationWindow, the web view inside it, what the window
// keeps of its own, and the handlers of their signals. Each handler is defined in the file of its
// concern: window.cpp (creation, layout, closing, Moved and Resized), web_view.cpp (the policies
// that keep the web view to its own pages, the end of its web process), page_dialogs.cpp (script
// dialogs), downloads.cpp, command_bridge.cpp (a page's calls); window_ops.cpp measures it.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

#include "crash_loop_guard.hpp"
#include "dialog_floods.hpp"
#include "runtime.hpp"
#include "stuck_page.hpp"

namespace shell::gtk {

class NativeWindow {
 public:
  // The window and its web view in `context`, laid out with a menu bar of `menubar` (none: no
  // bar); nothing is loaded or shown yet. `dialog_token` is what the bridge extension marks
  // script dialogs with in this run (see bridge/protocol.hpp).
  NativeWindow(detail::Runtime& runtime, const WindowOptions& options, GtkApplication* app, WebKitWebContext* context,
               GMenuModel* menubar, std::string dialog_token);
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  // Loads the local page; the window itself is shown by show_new_window.
  void open();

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

 private:
  void lay_out(GMenuModel* menubar);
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
};

}  // namespace shell::gtk
