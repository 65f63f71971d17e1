#pragma once
// A page whose web process has stopped responding (stuck_page.cpp): what the window learns of the
// process (the engine's own watch, and the answers to the scripts the program hands the page),
// the dialog that asks the user, and ending the process when the program acts on the page
// meanwhile. The decisions are PageResponsiveness' (shell/core).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "page_responsiveness.hpp"

namespace shell::gtk {

class StuckPage {
 public:
  StuckPage(WebKitWebView* view, GtkWindow* parent, const std::string& program_name);
  ~StuckPage();
  StuckPage(const StuckPage&) = delete;
  StuckPage& operator=(const StuckPage&) = delete;

  // Before one of the program's own actions on the page (a script, a load): true when the process
  // was known not to respond, and has been ended instead; `address` (empty: the page's own) is
  // then loaded once it has gone.
  bool end_if_stuck(const std::string& address);
  // Hands a script to the page: its answer, or none within a few seconds, says whether the
  // process responds (the engine itself only watches while it waits for input or a load).
  void evaluate(const std::string& script);
  // The web process ended, for whatever reason: the address to load in its place when it was
  // ended here, else nothing.
  std::optional<std::string> process_ended();

 private:
  void probe_again();
  // A dialog of the page (or of the window) is up: the page may be waiting for its answer.
  bool another_dialog_up() const;
  void set_responding(bool responding);
  void schedule_ask();
  void ask();
  void close_dialog();
  void end_process(const std::string& address);
  void answered(detail::PageResponsiveness::Answer answer);

  static void on_engine_watch(WebKitWebView* view, GParamSpec*, gpointer self);
  static void on_evaluated(GObject* view, GAsyncResult* result, gpointer generation);

  WebKitWebView* view_;
  GtkWindow* parent_;
  std::string title_;
  detail::PageResponsiveness state_;
  GtkWidget* dialog_ = nullptr;
  guint ask_timer_ = 0;
  guint probe_timer_ = 0;
  unsigned waiting_ = 0;     // scripts handed over and not yet answered
  unsigned generation_ = 0;  // of the web process: answers of an ended one do not count
  std::optional<std::string> load_after_end_;
};

}  // namespace shell::gtk
