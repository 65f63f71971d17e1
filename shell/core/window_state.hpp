#pragma once
// The window-state service: the windows' geometry kept from one run to the next. It loads its file
// when the services come up, restores each window as it is created, follows moves and resizes in
// memory and writes the file when the application exits. It is built on the shell's window
// operations alone, so every platform shares it.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "shell/error.hpp"
#include "shell/services.hpp"
#include "shell/window.hpp"
#include "atomic_file.hpp"
#include "window_state_file.hpp"

namespace shell::detail {

class WindowStateTracker {
 public:
  WindowStateTracker(std::string file_name, std::uint32_t flags);

  // At service setup: the file's records, or none when the folder is unknown or the file missing
  // or unreadable.
  void load(const Result<std::filesystem::path>& folder);
  // A window has been created: restore it (errors are dropped) and track it.
  void window_created(const Window& window);
  // A move, resize or close request of a window.
  void window_event(const Window& window, const WindowEvent& event);
  // The application exits: refresh the live windows' records and write the file. Every failure
  // leaves the old file as it was.
  void save(const Result<std::filesystem::path>& folder, const std::vector<Window>& live);

  WindowStates states() const;
  const std::string& file_name() const { return file_name_; }

 private:
  bool tracks(std::uint32_t flag) const { return (flags_ & flag) != 0; }
  Status restore(const Window& window);
  Status refresh(const Window& window, WindowStateRecord& record) const;
  // True while a restore runs, or when one runs on another thread (then the event is dropped
  // without waiting, as it comes from the restore itself or from a window that is being placed).
  bool restoring() const;
  void moved(const Window& window, Position position);
  void resized(const Window& window, Size size);
  // Maximised or full screen: the window's geometry then is not its normal one.
  static bool away_from_normal(const Window& window);

  std::string file_name_;
  std::uint32_t flags_;

  mutable std::mutex restoring_lock_;  // taken before cache_lock_
  std::atomic<std::thread::id> restoring_thread_{};
  mutable std::mutex cache_lock_;
  WindowStates cache_;
  std::set<std::string> tracked_;
  // Labels whose record's x, y were taken while the window was maximised or full screen; its
  // prev_x, prev_y then hold its normal place, which later moves of that kind leave alone.
  std::set<std::string> placed_away_;
};

}  // namespace shell::detail
