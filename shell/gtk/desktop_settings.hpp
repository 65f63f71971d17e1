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
// The scheme is read once as the program starts, before any window is drawn, then followed: a
// change, or a portal that starts later, applies at once.
class DesktopAppearance {
 public:
  DesktopAppearance(GDBusConnection* bus, GtkSettings* settings);
  ~DesktopAppearance();
  DesktopAppearance(const DesktopAppearance&) = delete;
  DesktopAppearance& operator=(const DesktopAppearance&) = delete;

 private:
  void apply(std::optional<detail::ColorScheme> scheme);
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
