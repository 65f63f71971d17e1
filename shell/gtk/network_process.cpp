// WebKit's network process serves every web view of the context. When it ends (a crash, the
// out-of-memory killer, a kill), WebKitGTK starts a new one at the next load and says nothing of
// it (2.50 has a signal for the web process's end only), and what the program told the old one is
// gone with it: the local variant's trust in its own certificate, so that every load of the app
// fails on that certificate and the window is stuck on its offline notice. A page already shown
// has lost its connections too. So the program watches the process itself: through a pidfd, which
// costs no wake-up while the process runs; when it ends, the trust is told again (which starts the
// new process) and every window's page is loaded again, unless the process keeps ending. And a
// main-frame load refused for exactly the certificate the program trusts, for its host, has the
// trust told again and is loaded once more: that covers an end the watch missed.

#include "network_process.hpp"

#include <glib-unix.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <utility>
#include <vector>

namespace shell::gtk {

namespace {

constexpr const char* kNetworkProcess = "WebKitNetworkProcess";
constexpr const char* kRetriedKey = "voomi-trust-retried";

// The program's own children, as the kernel lists them per thread.
std::vector<int> children() {
  std::vector<int> out;
  GDir* tasks = g_dir_open("/proc/self/task", 0, nullptr);
  if (!tasks) return out;
  while (const gchar* task = g_dir_read_name(tasks)) {
    std::ifstream file(std::string("/proc/self/task/") + task + "/children");
    for (int pid = 0; file >> pid;) out.push_back(pid);
  }
  g_dir_close(tasks);
  return out;
}

bool is_network_process(int pid) {
  gchar* exe = g_file_read_link(("/proc/" + std::to_string(pid) + "/exe").c_str(), nullptr);
  if (!exe) return false;
  gchar* name = g_path_get_basename(exe);
  const bool is = g_strcmp0(name, kNetworkProcess) == 0;
  g_free(name);
  g_free(exe);
  return is;
}

int open_pidfd(int pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

}  // namespace

NetworkProcessWatch::NetworkProcessWatch(WebKitWebContext* context, const std::optional<TrustedCertificate>& trusted,
                                         std::function<void()> reload_pages)
    : context_(context), reload_pages_(std::move(reload_pages)) {
  if (!trusted) return;
  GError* error = nullptr;
  certificate_ = g_tls_certificate_new_from_pem(trusted->pem.c_str(), -1, &error);
  g_clear_error(&error);
  host_ = trusted->host;
}

NetworkProcessWatch::~NetworkProcessWatch() {
  if (watch_) g_source_remove(watch_);
  if (pidfd_ >= 0) close(pidfd_);
  if (certificate_) g_object_unref(certificate_);
}

void NetworkProcessWatch::trust() {
  if (certificate_) webkit_web_context_allow_tls_certificate_for_host(context_, certificate_, host_.c_str());
}

void NetworkProcessWatch::watch(WebKitWebView* view) {
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* loading, WebKitLoadEvent event, gpointer self) {
                     auto* watch = static_cast<NetworkProcessWatch*>(self);
                     if (!watch->process_) watch->look_for_process();
                     if (event == WEBKIT_LOAD_COMMITTED) g_object_set_data(G_OBJECT(loading), kRetriedKey, nullptr);
                   }),
                   this);
  g_signal_connect(view, "load-failed-with-tls-errors",
                   G_CALLBACK(+[](WebKitWebView* failed, gchar* uri, GTlsCertificate* certificate, GTlsCertificateFlags,
                                  gpointer self) -> gboolean {
                     return static_cast<NetworkProcessWatch*>(self)->retry_trusted(failed, uri, certificate);
                   }),
                   this);
}

void NetworkProcessWatch::look_for_process() {
  for (int pid : children()) {
    if (!is_network_process(pid)) continue;
    const int fd = open_pidfd(pid);
    // Checked again once the pidfd holds it: the pid was not given to another process meanwhile.
    if (fd < 0 || !is_network_process(pid)) {
      if (fd >= 0) close(fd);
      continue;
    }
    process_ = pid;
    pidfd_ = fd;
    watch_ = g_unix_fd_add(fd, G_IO_IN,
                           +[](gint, GIOCondition, gpointer self) -> gboolean {
                             auto* watch = static_cast<NetworkProcessWatch*>(self);
                             watch->watch_ = 0;
                             watch->process_ended();
                             return G_SOURCE_REMOVE;
                           },
                           this);
    return;
  }
}

void NetworkProcessWatch::process_ended() {
  close(pidfd_);
  pidfd_ = -1;
  process_ = 0;
  trust();
  switch (ends_.on_end()) {
    case detail::CrashLoopGuard::Next::Reload:
      std::fputs("Voomi: WebKit's network process ended; loading the pages again\n", stderr);
      if (reload_pages_) reload_pages_();
      break;
    case detail::CrashLoopGuard::Next::Stop:
      std::fputs("Voomi: WebKit's network process keeps ending; the pages load again at the next reload\n", stderr);
      break;
    case detail::CrashLoopGuard::Next::StayStopped:
    case detail::CrashLoopGuard::Next::GiveUp:  // the pages are not reloaded from here once stopped
      break;
  }
  look_for_process();  // a load may have started the new one already
}

// A load of the trusted host refused for the trusted certificate itself: a network process that
// was not told. Told again, the load goes ahead; once per load, so that nothing repeats for ever.
bool NetworkProcessWatch::retry_trusted(WebKitWebView* view, const gchar* uri, GTlsCertificate* certificate) {
  if (!certificate_ || !certificate || !uri || !g_tls_certificate_is_same(certificate, certificate_)) return false;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  const bool own_host = parsed && g_strcmp0(g_uri_get_host(parsed), host_.c_str()) == 0;
  if (parsed) g_uri_unref(parsed);
  if (!own_host || g_object_get_data(G_OBJECT(view), kRetriedKey)) return false;
  g_object_set_data(G_OBJECT(view), kRetriedKey, GINT_TO_POINTER(1));
  std::fprintf(stderr, "Voomi: a load of %s was refused for the certificate the program trusts; loading it again\n",
               host_.c_str());
  trust();
  webkit_web_view_load_uri(view, uri);
  return true;
}

}  // namespace shell::gtk
