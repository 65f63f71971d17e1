// Page zoom on the windows' web views, and the other keys the window handles itself (the web
// view's events come in through VoomiShellWebView, web_view.mm; what they mean is decided in
// the core: window_keys, zoom_level, mac_window_input). One level for every window, applied as
// WebKit's page zoom; it goes to its file once it has settled for a moment (a wheel spun through
// the levels writes once), and as the program quits.

#include "cocoa_backend.hpp"

namespace shell::cocoa {

namespace {

constexpr std::int64_t kSettleMs = 500;

CGFloat page_zoom_of(int level) { return static_cast<CGFloat>(level) / 100.0; }

}  // namespace

void CocoaBackend::watch_zoom(NativeWindow& window) {
  if (!zoom_loaded_) {
    zoom_loaded_ = true;
    if (auto folder = config_dir()) zoom_file_ = *folder / detail::kZoomFileName;
    saved_zoom_ = zoom_file_ ? detail::load_zoom_level(*zoom_file_) : detail::kNormalZoom;
    zoom_ = detail::PageZoom(saved_zoom_);
  }
  // Before the first load, so that the first page is laid out at the level it is shown at.
  if (zoom_.level() != detail::kNormalZoom) window.view.pageZoom = page_zoom_of(zoom_.level());
}

void CocoaBackend::zoom_to(std::optional<int> level) {
  if (!level) return;
  for (auto& w : windows_) w->view.pageZoom = page_zoom_of(*level);
  if (!zoom_file_) return;
  const std::uint64_t change = ++zoom_changes_;
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, kSettleMs * static_cast<std::int64_t>(NSEC_PER_MSEC)),
                 dispatch_get_main_queue(), ^{
                   if (change == zoom_changes_) save_zoom();
                 });
}

void CocoaBackend::save_zoom() {
  ++zoom_changes_;  // a save still waiting has nothing left to do
  if (!zoom_file_ || zoom_.level() == saved_zoom_) return;
  // A failure leaves the old file, and the level it holds, for the next run; nothing to tell.
  if (detail::save_zoom_level(*zoom_file_, zoom_.level())) saved_zoom_ = zoom_.level();
}

void CocoaBackend::window_key(const std::string& label, detail::WindowKeyAction action) {
  auto w = find(label);
  if (!w) return;
  WKWebView* view = (*w)->view;
  switch (action) {
    case detail::WindowKeyAction::Back:
      // Where there is no page before, nothing happens.
      if (view.canGoBack) [view goBack];
      break;
    case detail::WindowKeyAction::Forward:
      if (view.canGoForward) [view goForward];
      break;
    default:
      zoom_to(zoom_.key(action));
      break;
  }
}

}  // namespace shell::cocoa
