#pragma once
// An in-memory shell for unit tests of the program's logic. It records what the program asked of
// it and lets a test drive the events a desktop would deliver. Link `shell_testing` instead of a
// platform layer.

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/builder.hpp"
#include "shell/command.hpp"

namespace shell::testing {

struct WindowRecord {
  WindowOptions options;
  bool visible = true;
  bool minimized = false;
  bool focused = false;
  std::string url;                   // the last address loaded
  std::vector<std::string> scripts;  // scripts handed to eval, in order
  std::vector<std::string> instead;  // for each, what a stuck page loads in its place
  // Geometry, in physical pixels: the inner size starts as the options' inner size.
  Size size;
  Position position{340, 130};
  bool maximized = false;
  bool fullscreen = false;
  bool decorated = true;
  bool resizable = true;
};

struct WebAuthSessionRecord {
  WebAuthRequest request;
  bool cancelled = false;
  WebAuthentication::Completion completion;
};

struct TrayRecord {
  TrayOptions options;
  std::optional<std::string> title;
};

struct Recorder {
  // Every request the program made of the shell, in order ("service:opener", "window.show main").
  std::vector<std::string> log;
  Menu app_menu;
  std::map<std::string, WindowRecord> windows;
  std::map<std::string, TrayRecord> trays;
  std::vector<std::string> opened;                                 // addresses handed to the URL opener
  std::vector<std::pair<std::string, std::string>> notifications;  // (title, body) shown, in order
  // Links the program is launched with: set them between build and run.
  std::optional<std::vector<std::string>> launch_links;
  // Started web-authentication sessions; session id n is entry n - 1.
  std::vector<WebAuthSessionRecord> web_auth_sessions;

  // Failure injection.
  std::optional<std::string> fail_create_window;
  std::optional<std::string> fail_create_tray;
  std::optional<std::string> fail_set_tray_menu;
  std::optional<std::string> fail_set_tray_title;
  std::optional<std::string> fail_open_url;
  std::optional<std::string> fail_show_window;     // un-minimise, show, focus and hide all fail
  std::optional<std::string> fail_current_links;   // the deep-link service cannot give its links
  bool web_auth_available = false;                 // off: no sheet, as on a Linux desktop
  std::optional<std::string> fail_web_auth_start;  // a sheet exists but this session does not start
  std::optional<std::string> fail_notify;          // showing a notification fails (nothing is recorded)
  // Runs inside every request to show a notification, before it is recorded or failed.
  std::function<void(const std::string& title)> on_notify;
  bool off_main_thread = false;  // pretend every caller is on another thread
  // The window operation (the name in the log, "set_size", or a query, "is_maximized") that fails.
  std::optional<std::string> fail_window_op;
  // Position and size changes report their Moved and Resized events at once, from inside the call,
  // as some platforms do.
  bool echo_geometry_events = false;
  std::vector<Monitor> monitors{{Position{0, 0}, Size{1920, 1080}, 1.0}};

  std::optional<int> exit_status;
  bool setup_ran = false;

  // Log entries that start with `prefix`.
  std::vector<std::string> entries(const std::string& prefix) const;
};

// Makes the next build fail with `message` (the recorder is fresh for every build).
void fail_next_build(std::string message);

// The per-user configuration folder of every application built from now on; nullopt (the start)
// makes it unknown, so that the window state is neither read nor written.
void use_config_dir(std::optional<std::filesystem::path> folder);

// The recorder of the most recently built application.
Recorder& recorder();

// Drives the most recently built application as its event loop would.
void reopen();
// Returns true when the program vetoed the close.
bool request_close(const std::string& label);
void menu_event(const std::string& id);
void tray_event(const std::string& id, const TrayEvent& event);
// An open event: the links go through the shell's deep-link store as the desktop's would.
void open_links(std::vector<std::string> urls);
// The system ends a web-authentication session: with the callback address, or with nothing.
void complete_web_auth(WebAuthentication::SessionId session, std::optional<std::string> callback_url);
// The window was moved (outer position) or resized (inner size) by the user.
void move_window(const std::string& label, Position position);
void resize_window(const std::string& label, Size size);
// The event loop ends: the Exit run event.
void exit_loop();
// Where a call from the current document at `url` comes from, as an engine would report it (the
// security origin that of the address; the local origin's for the program's own pages).
CallOrigin page_origin(const std::string& url);
// A page's call; `reply` sees every reply the shell gives (there must be exactly one).
void call_counting(const CommandCall& call, const std::function<void(Reply)>& reply);
Reply call(CommandCall call);
// Runs the tasks queued for the main thread.
void drain();

}  // namespace shell::testing
