// The desktop's settings: the colour scheme from the settings portal, GTK's own where there is no
// portal, and the spell checker's languages from the locale.

#include "desktop_settings.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "spelling_languages.hpp"

namespace shell::gtk {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";
// A portal that is there answers in a moment; one that hangs must not hold up the window.
constexpr gint kStartTimeoutMs = 500;

// The scheme a setting's value states. Read wraps the value in one more variant than ReadOne does.
std::optional<detail::ColorScheme> scheme_of(GVariant* value) {
  GVariant* inner = g_variant_ref(value);
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* next = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = next;
  }
  std::optional<detail::ColorScheme> scheme;
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32))
    scheme = detail::color_scheme_from_portal(g_variant_get_uint32(inner));
  g_variant_unref(inner);
  return scheme;
}

// A reply of ReadOne or Read: "(v)".
std::optional<detail::ColorScheme> scheme_of_reply(GVariant* reply) {
  if (!reply) return std::nullopt;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  auto scheme = scheme_of(value);
  g_variant_unref(value);
  g_variant_unref(reply);
  return scheme;
}

GVariant* read_arguments() { return g_variant_new("(ss)", kAppearance, kColorScheme); }

// ReadOne is the portal's method since its second version; an older portal has only Read.
bool lacks_read_one(const GError* error) {
  return error && g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
}

}  // namespace

DesktopAppearance::DesktopAppearance(GDBusConnection* bus, GtkSettings* settings)
    : bus_(G_DBUS_CONNECTION(g_object_ref(bus))),
      settings_(settings),
      cancellable_(g_cancellable_new()),
      start_context_(g_main_context_new()) {
  gboolean own = FALSE;
  g_object_get(settings_, "gtk-application-prefer-dark-theme", &own, nullptr);
  toolkit_default_ = own != FALSE;

  subscription_ = g_dbus_connection_signal_subscribe(
      bus_, kPortal, kSettings, "SettingChanged", kPortalPath, kAppearance, G_DBUS_SIGNAL_FLAGS_NONE,
      +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
          gpointer self) { static_cast<DesktopAppearance*>(self)->on_setting_changed(parameters); },
      this, nullptr);

  // At start, for the first window: a portal that runs answers while the program goes on (settle
  // takes the answer). One that is not running is not waited for (it is started below and read
  // when it comes).
  start_deadline_ = g_get_monotonic_time() + gint64{kStartTimeoutMs} * 1000;
  ask_at_start(true);

  // A portal that starts (or starts again) later is read when it appears; one that goes away
  // leaves the last scheme it stated.
  watch_ = g_bus_watch_name_on_connection(
      bus_, kPortal, G_BUS_NAME_WATCHER_FLAGS_AUTO_START,
      +[](GDBusConnection*, const gchar*, const gchar*, gpointer self) {
        static_cast<DesktopAppearance*>(self)->read_later(true);
      },
      nullptr, this, nullptr);
}

DesktopAppearance::~DesktopAppearance() {
  g_cancellable_cancel(cancellable_);
  settle();  // the cancelled question ends at once
  g_main_context_unref(start_context_);
  if (watch_) g_bus_unwatch_name(watch_);
  if (subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
  g_object_unref(cancellable_);
  g_object_unref(bus_);
}

void DesktopAppearance::ask_at_start(bool read_one) {
  g_main_context_push_thread_default(start_context_);
  const gint64 left_ms = std::max<gint64>(1, (start_deadline_ - g_get_monotonic_time()) / 1000);
  g_dbus_connection_call(bus_, kPortal, kPortalPath, kSettings, read_one ? "ReadOne" : "Read", read_arguments(),
                         G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, static_cast<gint>(left_ms),
                         cancellable_, &DesktopAppearance::answered_at_start, new PortalRead{this, read_one});
  g_main_context_pop_thread_default(start_context_);
}

void DesktopAppearance::answered_at_start(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PortalRead> call(static_cast<PortalRead*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  const bool ending = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  const bool again = call->read_one && lacks_read_one(error);
  g_clear_error(&error);
  if (again && !ending) return call->self->ask_at_start(false);
  call->self->start_answered_ = true;
  // Once a later reading or change has been applied, this answer is old news.
  auto scheme = scheme_of_reply(reply);
  if (!ending && !call->self->followed_) call->self->apply(scheme);
}

void DesktopAppearance::settle() {
  // The question's own time limit ends the wait for a portal that does not answer.
  while (!start_answered_) g_main_context_iteration(start_context_, TRUE);
}

void DesktopAppearance::apply(std::optional<detail::ColorScheme> scheme) {
  const gboolean dark = detail::prefers_dark_style(scheme, toolkit_default_) ? TRUE : FALSE;
  gboolean now = FALSE;
  g_object_get(settings_, "gtk-application-prefer-dark-theme", &now, nullptr);
  if (now != dark) g_object_set(settings_, "gtk-application-prefer-dark-theme", dark, nullptr);
}

void DesktopAppearance::on_setting_changed(GVariant* parameters) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const gchar* space = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
  if (g_strcmp0(space, kAppearance) == 0 && g_strcmp0(key, kColorScheme) == 0) {
    followed_ = true;
    apply(scheme_of(value));
  }
  g_variant_unref(value);
}

void DesktopAppearance::read_later(bool read_one) {
  g_dbus_connection_call(bus_, kPortal, kPortalPath, kSettings, read_one ? "ReadOne" : "Read", read_arguments(),
                         G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_, &DesktopAppearance::read,
                         new PortalRead{this, read_one});
}

void DesktopAppearance::read(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PortalRead> call(static_cast<PortalRead*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  const bool ending = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);  // the program is ending
  const bool again = call->read_one && lacks_read_one(error);
  g_clear_error(&error);
  if (ending) return;
  if (again)
    call->self->read_later(false);
  else {  // a portal without the setting states nothing: GTK's own setting holds
    call->self->followed_ = true;
    call->self->apply(scheme_of_reply(reply));
  }
}

namespace {

std::string variable(const char* name) {
  const gchar* value = g_getenv(name);
  return value ? value : "";
}

// Asks the checker for `languages` and returns those it took (those with a dictionary), in order.
std::vector<std::string> ask_for(WebKitWebContext* context, const std::vector<std::string>& languages) {
  std::vector<const gchar*> list;
  for (const auto& language : languages) list.push_back(language.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, list.data());
  std::vector<std::string> taken;
  if (const gchar* const* got = webkit_web_context_get_spell_checking_languages(context))
    for (; *got; ++got) taken.emplace_back(*got);
  return taken;
}

void enable_spell_checking(WebKitWebContext* context) {
  const detail::LocaleVariables locale{variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"),
                                       variable("LANG")};
  const auto wanted = detail::locale_spelling_languages(locale);
  auto taken = wanted.empty() ? std::vector<std::string>{} : ask_for(context, wanted);
  if (taken.empty()) taken = ask_for(context, detail::fallback_spelling_languages());
  const auto kept = detail::one_dictionary_per_language(taken);
  if (kept != taken) ask_for(context, kept);
  webkit_web_context_set_spell_checking_enabled(context, kept.empty() ? FALSE : TRUE);
}

constexpr const char* kSpellingAsked = "voomi-spelling-asked";  // on the context: its checker is on
constexpr const char* kSpellingStart = "voomi-spelling-start";  // on a view: when it turns it on

// The engine offers to paste only where the caret is in editable content (a field, an editable
// element), whatever the clipboard holds.
bool caret_editable(WebKitWebView* view) {
  return webkit_editor_state_is_paste_available(webkit_web_view_get_editor_state(view)) != FALSE;
}

gboolean user_input(GtkWidget* widget, GdkEvent*, gpointer);
void editing_changed(WebKitEditorState* state, gpointer view);

// Stops watching the view and turns the checker of its context on, unless another view of it did.
void start_spell_checking(WebKitWebView* view) {
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(user_input), nullptr);
  g_signal_handlers_disconnect_by_func(webkit_web_view_get_editor_state(view),
                                       reinterpret_cast<gpointer>(editing_changed), view);
  WebKitWebContext* context = webkit_web_view_get_context(view);
  if (g_object_get_data(G_OBJECT(context), kSpellingAsked)) return;  // another view of it was first
  g_object_set_data(G_OBJECT(context), kSpellingAsked, GINT_TO_POINTER(1));
  enable_spell_checking(context);
}

detail::SpellingStart& spelling_start(WebKitWebView* view) {
  return *static_cast<detail::SpellingStart*>(g_object_get_data(G_OBJECT(view), kSpellingStart));
}

// Runs before the engine's own handler passes the event to the page, so that the checker is on in
// the page before the key that the user types.
gboolean user_input(GtkWidget* widget, GdkEvent*, gpointer) {
  auto* view = WEBKIT_WEB_VIEW(widget);
  if (spelling_start(view).user_input(caret_editable(view))) start_spell_checking(view);
  return FALSE;
}

void editing_changed(WebKitEditorState*, gpointer data) {
  auto* view = WEBKIT_WEB_VIEW(data);
  if (spelling_start(view).editing_changed(caret_editable(view))) start_spell_checking(view);
}

}  // namespace

void enable_spell_checking_when_needed(WebKitWebView* view) {
  g_object_set_data_full(G_OBJECT(view), kSpellingStart, new detail::SpellingStart,
                         [](gpointer start) { delete static_cast<detail::SpellingStart*>(start); });
  for (const char* signal : {"key-press-event", "button-press-event", "touch-event"})
    g_signal_connect(view, signal, G_CALLBACK(user_input), nullptr);
  g_signal_connect_object(webkit_web_view_get_editor_state(view), "changed", G_CALLBACK(editing_changed), view,
                          static_cast<GConnectFlags>(0));
}

}  // namespace shell::gtk
