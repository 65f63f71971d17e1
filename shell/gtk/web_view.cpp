// Web views: their web context (the local origin, the bridge extension), and the policies that
// keep the web view to its own pages.

#include "web_view.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include "admission.hpp"
#include "bridge/protocol.hpp"
#include "engine_rendering.hpp"
#include "gtk_backend.hpp"

namespace shell::gtk {

namespace {

std::string scheme_of(const std::string& uri) {
  auto colon = uri.find(':');
  std::string scheme = colon == std::string::npos ? "" : uri.substr(0, colon);
  for (auto& c : scheme) c = static_cast<char>(g_ascii_tolower(c));
  return scheme;
}

// The engine asks about navigations of every frame but does not say which frame a navigation is
// for. The program's own pages (the local origin, local files, about:) are decided before they
// start. A web address outside the app is let go ahead only once the page's web process has
// noted that it leaves (go_ahead_once_told): there the main frame's request for it is not sent,
// and the address comes back to be handed over (on_left); a sub-frame loads it in place.
// Everything else, and anything that slipped past, is decided when the main frame's load of it
// answers: at its response, or, for an address the web view cannot show itself (mailto:, any
// unknown scheme) and a site that cannot be reached, when that load fails. A sub-frame's load
// never reaches either point, so a frame inside a page cannot have anything handed to the
// desktop: it loads what it can in place, and what it cannot simply does not load.
bool decided_when_loaded(const std::string& scheme) {
  return scheme != kLocalScheme && scheme != kFileScheme && scheme != "about";
}

// A response the window cannot show, or that its server sends as an attachment: it would be
// saved as a file.
bool becomes_download(WebKitResponsePolicyDecision* decision) {
  if (!webkit_response_policy_decision_is_mime_type_supported(decision)) return true;
  SoupMessageHeaders* headers =
      webkit_uri_response_get_http_headers(webkit_response_policy_decision_get_response(decision));
  const char* disposition = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
  if (!disposition) return false;
  while (*disposition == ' ' || *disposition == '\t') ++disposition;
  return g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
}

// Printing is the user's to start, and the program's menus offer none: a page's print() opens
// nothing.
gboolean print_requested(WebKitWebView*, WebKitPrintOperation*, gpointer) { return TRUE; }

// The folder that holds the bridge extension: beside the executable in the build tree, or where
// the installation puts it relative to the executable.
std::string bridge_directory() {
  gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
  if (!exe) return {};
  gchar* dir = g_path_get_dirname(exe);
  g_free(exe);
  std::string found;
  for (const char* relative : {"web-extensions", SHELL_GTK_INSTALLED_BRIDGE_DIR}) {
    gchar* candidate = g_build_filename(dir, relative, nullptr);
    gchar* module = g_build_filename(candidate, "libvoomi-bridge.so", nullptr);
    if (found.empty() && g_file_test(module, G_FILE_TEST_EXISTS)) found = candidate;
    g_free(module);
    g_free(candidate);
  }
  g_free(dir);
  return found;
}

}  // namespace

// Tells the page that `uri` leaves the app, then lets the navigation go ahead once the page has
// noted it. A page that could not note it (it had no room, or did not answer) would let the main
// frame's request go out: the navigation is refused instead.
void NativeWindow::go_ahead_once_told(NativeWindow& window, WebKitPolicyDecision* decision, const std::string& uri) {
  webkit_web_view_send_message_to_page(
      window.view_, webkit_user_message_new(bridge::kLeavingMessage, g_variant_new(bridge::kAddressType, uri.c_str())),
      nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        auto* held = static_cast<WebKitPolicyDecision*>(data);
        gboolean noted = FALSE;
        if (WebKitUserMessage* reply =
                webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
          GVariant* parameters = webkit_user_message_get_parameters(reply);
          if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(bridge::kNotedType)))
            g_variant_get(parameters, "(b)", &noted);
          g_object_unref(reply);
        }
        if (noted)
          webkit_policy_decision_use(held);
        else
          webkit_policy_decision_ignore(held);
        g_object_unref(held);
      },
      g_object_ref(decision));
}

// The main frame's request for an address outside the app was not sent: the address goes to the
// navigation policy, which hands it to the desktop; the load that stopped shows nothing.
void NativeWindow::on_left(NativeWindow& window, WebKitUserMessage* message) {
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(bridge::kAddressType))) return;
  const gchar* uri = nullptr;
  g_variant_get(parameters, "(&s)", &uri);
  if (window.options_.in_window && window.options_.in_window(uri)) return;  // not one the program said leaves
  window.left_ = uri;
  if (window.options_.on_navigation) (void)window.options_.on_navigation(window.left_);
}

gboolean NativeWindow::decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  auto refuse = [&] {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  };
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      auto* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      if (window->options_.on_new_window)
        window->options_.on_new_window(request_uri(webkit_navigation_action_get_request(action)));
      return refuse();
    }
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      std::string uri = request_uri(webkit_navigation_action_get_request(action));
      const std::string scheme = scheme_of(uri);
      if ((scheme == "http" || scheme == "https") && window->options_.in_window && !window->options_.in_window(uri)) {
        go_ahead_once_told(*window, decision, uri);
        return TRUE;
      }
      if (decided_when_loaded(scheme) || !window->options_.on_navigation) return FALSE;
      if (window->options_.on_navigation(uri) == NavigationDecision::Cancel) return refuse();
      return FALSE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      const bool download = becomes_download(response);
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return download ? refuse() : FALSE;
      std::string uri = request_uri(webkit_response_policy_decision_get_request(response));
      if (decided_when_loaded(scheme_of(uri)) && window->options_.on_navigation &&
          window->options_.on_navigation(uri) == NavigationDecision::Cancel)
        return refuse();
      if (!download) return FALSE;
      window->offered_download_ = uri;
      webkit_policy_decision_download(decision);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// A load that stays in the window failed because the site could not be reached (not a load the
// engine refused or that was stopped): the window shows the program's own page for it, if it has
// one, in place of the engine's error page, which would leave no way back.
bool NativeWindow::show_unreachable_page(NativeWindow& window, const gchar* uri, const GError* error) {
  if (!error || error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR ||
      error->domain == WEBKIT_DOWNLOAD_ERROR || !window.options_.on_unreachable)
    return false;
  auto page = window.options_.on_unreachable(uri);
  if (!page) return false;
  webkit_web_view_load_uri(window.view_, detail::local_address(*page).c_str());
  return true;
}

// A main-frame load decided when loaded that failed before any response: an address the web view
// cannot show, or a site that cannot be reached. It is put to the navigation policy now, so that
// an address that does not belong in the window still goes to the default handler instead of an
// error page. (The engine reports failed loads of the main frame only.) Loads cancelled here or
// stopped on purpose are left alone.
gboolean NativeWindow::load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  if (uri && (g_str_has_prefix(uri, bridge::kLeftAddress) || (!window->left_.empty() && window->left_ == uri))) {
    window->left_.clear();
    return TRUE;  // handed over already, before its request
  }
  if (!uri || !window->options_.on_navigation) return FALSE;
  if (error && ((error->domain == WEBKIT_POLICY_ERROR && error->code != WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) ||
                (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED)))
    return FALSE;
  if (!decided_when_loaded(scheme_of(uri))) return FALSE;
  if (window->options_.on_navigation(uri) == NavigationDecision::Cancel) return TRUE;
  return show_unreachable_page(*window, uri, error) ? TRUE : FALSE;
}

// The web process behind the window's page ended (it crashed, ran out of memory, or was killed):
// the view would keep its last picture for good. The window starts over from its local page,
// which hands over to the web app again (or, when the window ended a process that had stopped
// responding, from the page it was to load); unless the process keeps ending, when it shows its
// crash page instead of loading for ever what ends it.
void NativeWindow::web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                          gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  const auto& options = window->options_;
  const auto after_stuck = window->stuck_page_->process_ended();
  const char* why = after_stuck                                          ? "stopped responding and was ended"
                    : reason == WEBKIT_WEB_PROCESS_CRASHED               ? "crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "exceeded its memory limit"
                                                                         : "was ended";
  const std::string& page = options.crash_page.empty() ? options.local_page : options.crash_page;
  switch (window->web_process_ends_.on_end()) {
    case detail::CrashLoopGuard::Next::Reload:
      if (after_stuck && !after_stuck->empty()) {
        std::fprintf(stderr, "Voomi: the web process of window %s %s; loading the page again\n", window->label_.c_str(),
                     why);
        webkit_web_view_load_uri(view, after_stuck->c_str());
        return;
      }
      std::fprintf(stderr, "Voomi: the web process of window %s %s; loading the startup page again\n",
                   window->label_.c_str(), why);
      webkit_web_view_load_uri(view, detail::local_address(options.local_page).c_str());
      return;
    case detail::CrashLoopGuard::Next::Stop:
      std::fputs(window->web_process_ends_.stop_line(window->label_, why).c_str(), stderr);
      break;
    case detail::CrashLoopGuard::Next::StayStopped:
      break;
    case detail::CrashLoopGuard::Next::GiveUp:
      std::fprintf(stderr,
                   "Voomi: the web process of window %s %s again before any page could show; "
                   "not loading a page again on its own\n",
                   window->label_.c_str(), why);
      return;
  }
  webkit_web_view_load_uri(view, detail::local_address(page).c_str());
}

gboolean NativeWindow::user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  if (g_strcmp0(webkit_user_message_get_name(message), bridge::kLeftMessage) == 0) {
    on_left(*window, message);
    return TRUE;
  }
  if (g_strcmp0(webkit_user_message_get_name(message), bridge::kCallMessage) != 0) return FALSE;
  window->on_call(message);
  return TRUE;
}

// An HTTP authentication challenge asks the user for a password only for the pages the window
// shows itself (and for the user's own proxy); a frame of another site, or a page over plain
// http, cannot put up a sign-in dialog over the app: its load goes on without credentials.
gboolean NativeWindow::authenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  if (webkit_authentication_request_is_for_proxy(request)) return FALSE;
  WebKitSecurityOrigin* origin = webkit_authentication_request_get_security_origin(request);
  gchar* text = origin ? webkit_security_origin_to_string(origin) : nullptr;
  const bool own = text && window->options_.on_authentication && window->options_.on_authentication(text);
  g_free(text);
  if (origin) webkit_security_origin_unref(origin);
  if (own) return FALSE;
  webkit_authentication_request_authenticate(request, nullptr);  // goes on without: the server's answer shows
  return TRUE;
}

// window.open() that got past the page's own checks: the new window is never created.
GtkWidget* NativeWindow::create_web_view(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  auto* window = static_cast<NativeWindow*>(data);
  if (window->options_.on_new_window)
    window->options_.on_new_window(request_uri(webkit_navigation_action_get_request(action)));
  return nullptr;
}

// The web view's policies, its messages from the bridge extension and the end of its web process.
void NativeWindow::watch_web_view() {
  WebKitWebView* view = view_;
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), this);
  g_signal_connect(view, "create", G_CALLBACK(create_web_view), this);
  g_signal_connect(view, "user-message-received", G_CALLBACK(user_message), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(load_failed), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(web_process_terminated), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                     if (event == WEBKIT_LOAD_COMMITTED)
                       static_cast<NativeWindow*>(data)->web_process_ends_.page_shown();
                   }),
                   this);
  g_signal_connect(view, "authenticate", G_CALLBACK(authenticate), this);
  g_signal_connect(view, "print", G_CALLBACK(print_requested), this);
}

void choose_engine_rendering() {
  bool user_chose = false;
  for (auto name : detail::kEngineRenderingVariables) user_chose |= g_getenv(std::string(name).c_str()) != nullptr;
  std::vector<std::string> entries;
  if (GDir* dir = g_dir_open("/dev/dri", 0, nullptr)) {
    while (const gchar* name = g_dir_read_name(dir)) entries.emplace_back(name);
    g_dir_close(dir);
  }
  // The engine reads them here and in every web process it starts, which inherit the environment.
  if (detail::paint_without_compositing(entries, user_chose))
    for (auto name : detail::kWithoutCompositingVariables) g_setenv(std::string(name).c_str(), "1", TRUE);
}

WebKitWebContext* GtkBackend::web_context() {
  if (context_) return context_;
  const auto& ctx = runtime_->context();
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), ctx.identifier.c_str(), nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), ctx.identifier.c_str(), nullptr);
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  context_ = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  webkit_web_context_register_uri_scheme(
      context_, std::string(kLocalScheme).c_str(),
      [](WebKitURISchemeRequest* request, gpointer backend) { backend_of(backend)->serve_local(request); }, this,
      nullptr);
  if (auto dir = bridge_directory(); !dir.empty())
    webkit_web_context_set_web_extensions_directory(context_, dir.c_str());
  for (int i = 0; i < 4; ++i) {
    gchar* part = g_strdup_printf("%08x", g_random_int());
    dialog_token_ += part;
    g_free(part);
  }
  webkit_web_context_set_web_extensions_initialization_user_data(context_, g_variant_new_string(dialog_token_.c_str()));
  g_signal_connect(context_, "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer backend) {
                     backend_of(backend)->on_download(download);
                   }),
                   this);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kLocalScheme).c_str());

  // The network process that the trust is told to can end: the watch tells its successor again.
  network_process_ = std::make_unique<NetworkProcessWatch>(context_, ctx.trusted_certificate, [this] {
    for (auto& w : windows_) webkit_web_view_reload(w->view());
  });
  network_process_->trust();
  return context_;
}

}  // namespace shell::gtk
