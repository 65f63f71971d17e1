#include "window_state.hpp"

#include <system_error>

namespace shell::detail {

namespace {

// Far above any real file (a few hundred bytes a window), so that a file that is not one (a link
// to a device, a file grown by something else) is never read without end.
constexpr std::size_t kMaxFileSize = 1 << 20;

}  // namespace

WindowStateTracker::WindowStateTracker(std::string file_name, std::uint32_t flags)
    : file_name_(std::move(file_name)), flags_(flags) {}

void WindowStateTracker::load(const Result<std::filesystem::path>& folder) {
  std::lock_guard cache(cache_lock_);
  cache_.clear();
  if (!folder) return;
  auto text = read_small_file(*folder / file_name_, kMaxFileSize);
  if (!text) return;
  if (auto states = read_window_states(*text)) cache_ = std::move(*states);
}

void WindowStateTracker::window_created(const Window& window) {
  (void)restore(window);
  std::lock_guard cache(cache_lock_);
  const auto& record = cache_[window.label()];
  tracked_.insert(window.label());
  if (record.maximized || record.fullscreen)
    placed_away_.insert(window.label());
  else
    placed_away_.erase(window.label());
}

Status WindowStateTracker::restore(const Window& window) {
  std::lock_guard restoring(restoring_lock_);
  restoring_thread_ = std::this_thread::get_id();
  struct Done {
    std::atomic<std::thread::id>& owner;
    ~Done() { owner = std::thread::id{}; }
  } done{restoring_thread_};
  std::lock_guard cache(cache_lock_);

  bool show = false;
  auto found = cache_.find(window.label());
  if (found != cache_.end() && !is_default(found->second)) {
    const WindowStateRecord& r = found->second;
    if (tracks(kStateDecorations))
      if (auto ok = window.set_decorations(r.decorated); !ok) return ok;
    if (tracks(kStatePosition)) {
      auto monitors = window.available_monitors();
      if (!monitors) return std::unexpected(monitors.error());
      const std::int64_t left = r.x, top = r.y;
      const std::int64_t right = left + r.width, bottom = top + r.height;
      const std::pair<std::int64_t, std::int64_t> corners[] = {
          {left, top}, {right, top}, {left, bottom}, {right, bottom}};
      for (const auto& monitor : *monitors) {
        const std::int64_t mx = monitor.position.x, my = monitor.position.y;
        bool inside = false;
        for (const auto& [cx, cy] : corners)
          inside |= mx <= cx && cx < mx + monitor.size.width && my <= cy && cy < my + monitor.size.height;
        if (!inside) continue;
        // A maximised or full-screen window goes back to its normal place first.
        const bool away = r.maximized || r.fullscreen;
        const Position target = away ? Position{r.prev_x, r.prev_y} : Position{r.x, r.y};
        if (auto ok = window.set_position(target); !ok) return ok;
        break;
      }
    }
    if (tracks(kStateSize))
      if (auto ok = window.set_size({r.width, r.height}); !ok) return ok;
    if (tracks(kStateMaximized) && r.maximized)
      if (auto ok = window.maximize(); !ok) return ok;
    if (tracks(kStateFullscreen))
      if (auto ok = window.set_fullscreen(r.fullscreen); !ok) return ok;
    show = tracks(kStateVisible) && r.visible;
  } else {
    WindowStateRecord record;
    if (auto ok = refresh(window, record); !ok) return ok;
    record.prev_x = record.prev_y = 0;
    cache_[window.label()] = record;
    show = true;
  }
  if (show) {
    if (auto ok = window.show(); !ok) return ok;
    if (auto ok = window.set_focus(); !ok) return ok;
  }
  return {};
}

Status WindowStateTracker::refresh(const Window& window, WindowStateRecord& record) const {
  bool maximized = false;
  if (tracks(kStateSize | kStatePosition | kStateMaximized)) {
    auto answer = window.is_maximized();
    if (!answer) return std::unexpected(answer.error());
    maximized = *answer;
  }
  bool minimized = false;
  if (tracks(kStateSize | kStatePosition)) {
    auto answer = window.is_minimized();
    if (!answer) return std::unexpected(answer.error());
    minimized = *answer;
  }
  if (tracks(kStateMaximized)) record.maximized = maximized;
  auto flag = [](Result<bool> answer, bool& field) -> Status {
    if (!answer) return std::unexpected(answer.error());
    field = *answer;
    return {};
  };
  if (tracks(kStateFullscreen))
    if (auto ok = flag(window.is_fullscreen(), record.fullscreen); !ok) return ok;
  if (tracks(kStateDecorations))
    if (auto ok = flag(window.is_decorated(), record.decorated); !ok) return ok;
  if (tracks(kStateVisible))
    if (auto ok = flag(window.is_visible(), record.visible); !ok) return ok;
  // The geometry of a maximised, minimised or full-screen window is not its normal one.
  if (!maximized && !minimized && !record.fullscreen) {
    if (tracks(kStateSize)) {
      auto size = window.inner_size();
      if (!size) return std::unexpected(size.error());
      if (size->width > 0 && size->height > 0) {
        record.width = size->width;
        record.height = size->height;
      }
    }
    if (tracks(kStatePosition)) {
      auto position = window.outer_position();
      if (!position) return std::unexpected(position.error());
      record.x = position->x;
      record.y = position->y;
    }
  }
  return {};
}

bool WindowStateTracker::restoring() const {
  if (restoring_thread_.load() == std::this_thread::get_id()) return true;
  // Tried, never waited for: the lock is only held by a restore on another thread.
  if (!restoring_lock_.try_lock()) return true;
  restoring_lock_.unlock();
  return false;
}

void WindowStateTracker::window_event(const Window& window, const WindowEvent& event) {
  // Changes that a restore causes are not the user's. A restore on this thread holds the cache
  // lock, so nothing here may wait for it then.
  switch (event.kind()) {
    case WindowEventKind::Moved:
      if (!restoring()) moved(window, event.position);
      break;
    case WindowEventKind::Resized:
      if (!restoring()) resized(window, event.size);
      break;
    case WindowEventKind::CloseRequested: {
      if (restoring_thread_.load() == std::this_thread::get_id()) break;
      std::lock_guard cache(cache_lock_);
      if (tracked_.contains(window.label())) (void)refresh(window, cache_[window.label()]);
      break;
    }
    default:
      break;
  }
}

bool WindowStateTracker::away_from_normal(const Window& window) {
  // Only a window with a title bar and frame that can be resized is asked whether it is
  // maximised; a failed answer counts as no.
  if (window.is_decorated().value_or(false) && window.is_resizable().value_or(false) &&
      window.is_maximized().value_or(false))
    return true;
  return window.is_fullscreen().value_or(false);
}

void WindowStateTracker::resized(const Window& window, Size size) {
  std::lock_guard cache(cache_lock_);
  if (!tracked_.contains(window.label())) return;
  if (!tracks(kStateSize) || away_from_normal(window) || window.is_minimized().value_or(false)) return;
  auto& record = cache_[window.label()];
  record.width = size.width;
  record.height = size.height;
}

void WindowStateTracker::moved(const Window& window, Position position) {
  std::lock_guard cache(cache_lock_);
  const std::string& label = window.label();
  if (!tracked_.contains(label)) return;
  if (window.is_minimized().value_or(false) || !tracks(kStatePosition)) return;
  auto& record = cache_[label];
  // Maximising and going full screen move the window, often more than once; only the first such
  // move pushes the normal place into prev_x, prev_y, where a restore finds it.
  const bool away = away_from_normal(window);
  if (!(away && placed_away_.contains(label))) {
    record.prev_x = record.x;
    record.prev_y = record.y;
  }
  record.x = position.x;
  record.y = position.y;
  if (away)
    placed_away_.insert(label);
  else
    placed_away_.erase(label);
}

void WindowStateTracker::save(const Result<std::filesystem::path>& folder, const std::vector<Window>& live) {
  if (!folder) return;
  std::lock_guard cache(cache_lock_);
  for (const auto& window : live) {
    auto found = cache_.find(window.label());
    if (found == cache_.end()) continue;
    if (!refresh(window, found->second)) return;
  }
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error) return;
  (void)replace_file(*folder / file_name_, write_window_states(cache_));
}

WindowStates WindowStateTracker::states() const {
  std::lock_guard cache(cache_lock_);
  return cache_;
}

}  // namespace shell::detail
