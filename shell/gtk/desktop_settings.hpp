#pragma once
// What the desktop says about the program's look and language: its colour scheme, from the settings
// portal (org.freedesktop.portal.Settings, followed live through SettingChanged), GTK's own setting
// where the portal says nothing; and the spell checker's languages, from the locale.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>

#include "appearance.hpp"

namespace shell::gtk {

// Keeps GTK's dark preference (gtk-application-prefer-dark-theme) to the desktop's colour scheme,
// for the widgets and for every web view, which derives the page's `prefers-color-scheme` from it.
// The scheme is asked for as the program starts and taken before the first window shows (settle),
// then followed: a change, or a portal that starts later, applies at once.
class DesktopAppearance {
 public:
  DesktopAppearance(GDBusConnection* bus, GtkSettings* settings);
  ~DesktopAppearance();
  DesktopAppearance(const DesktopAppearance&) = delete;
  DesktopAppearance& operator=(const DesktopAppearance&) = delete;

  // Takes the answer to the start's question, waiting for what is left of its time limit if it has
  // not come yet. The question runs while the program builds its engine and window, so that a
  // running portal has answered by the time the window shows and only a stuck one is waited for.
  void settle();

 private:
  void apply(std::optional<detail::ColorScheme> scheme);
  // The start's question, answered on a main context of its own: settle() waits on that context
  // alone, so that nothing else the program has queued runs inside the wait.
  void ask_at_start(bool read_one);
  static void answered_at_start(GObject* bus, GAsyncResult* result, gpointer call);
  // Reads the scheme on the main loop: ReadOne, and Read from a portal that lacks it.
  void read_later(bool read_one);
  struct PortalRead {
    DesktopAppearance* self;
    bool read_one;
  };
  static void read(GObject* bus, GAsyncResult* result, gpointer call);
  void on_setting_changed(GVariant* parameters);

  GDBusConnection* bus_;
  GtkSettings* settings_;
  bool toolkit_default_ = false;  // GTK's own preference, as the user's files left it
  GCancellable* cancellable_;
  GMainContext* start_context_;
  gint64 start_deadline_ = 0;  // when the start's question stops being waited for (monotonic)
  bool start_answered_ = false;
  bool followed_ = false;  // a later reading or change has been applied
  guint subscription_ = 0;
  guint watch_ = 0;
};

// Turns on spell checking while typing in the view's context, in the languages the locale names
// that have a dictionary, or in English when none has; once the user is at editable content in the
// view (detail::SpellingStart), and before the key typed there reaches the page: the dictionaries
// take time (some 20 ms for English) and memory (some 7 MiB) that a user who never types should not
// pay.
void enable_spell_checking_when_needed(WebKitWebView* view);

}  // namespace shell::gtk
