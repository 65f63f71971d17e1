#pragma once
// WebKit's network process ending (network_process.cpp): noticing it, telling its successor what
// the program told it, and loading the windows' pages again.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "crash_loop_guard.hpp"
#include "shell/context.hpp"

namespace shell::gtk {

class NetworkProcessWatch {
 public:
  // `reload_pages` loads every window's page again.
  NetworkProcessWatch(WebKitWebContext* context, const std::optional<TrustedCertificate>& trusted,
                      std::function<void()> reload_pages);
  ~NetworkProcessWatch();
  NetworkProcessWatch(const NetworkProcessWatch&) = delete;
  NetworkProcessWatch& operator=(const NetworkProcessWatch&) = delete;

  // Tells the context (and so its network process, which keeps it) what the program trusts.
  void trust();
  // A window's web view: its loads start a new network process when there is none, which is then
  // watched; a load refused for the very certificate the program trusts is loaded again once.
  void watch(WebKitWebView* view);

 private:
  void look_for_process();
  void process_ended();
  bool retry_trusted(WebKitWebView* view, const gchar* uri, GTlsCertificate* certificate);

  WebKitWebContext* context_;
  GTlsCertificate* certificate_ = nullptr;  // the trusted one, if any
  std::string host_;
  std::function<void()> reload_pages_;
  int process_ = 0;     // the pid watched, 0 for none
  int pidfd_ = -1;
  guint watch_ = 0;
  detail::CrashLoopGuard ends_;
};

}  // namespace shell::gtk
