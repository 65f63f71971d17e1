#pragma once
// The shell's services. The program registers them on the builder in its own order, and they come
// up in that order when the application is built; once it runs the program reaches them through
// the application handle. A service that was not registered answers every request with a failure.
// Web authentication is the platform's own and needs no registration.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shell/error.hpp"

namespace shell {

// Tracked window properties, a bit set.
enum WindowStateFlags : std::uint32_t {
  kStateSize = 1,
  kStatePosition = 2,
  kStateMaximized = 4,
  kStateVisible = 8,
  kStateDecorations = 16,
  kStateFullscreen = 32,
  kStateAll = 63,
};

struct DeepLinkService {
  std::vector<std::string> schemes;  // without the colon; only links of these schemes are delivered
};
struct NotificationService {};
struct OpenerService {};
struct WindowStateService {
  std::string file_name;
  std::uint32_t flags = kStateAll;
};

using Service = std::variant<DeepLinkService, NotificationService, OpenerService, WindowStateService>;

// Hands an address to the desktop's default handler for its scheme; returns once the desktop has
// accepted or refused it.
class Opener {
 public:
  virtual ~Opener() = default;
  virtual Status open_url(const std::string& url) = 0;
};

// Shows a desktop notification with a title and a text, each its own (none replaces another).
// Callable from any thread; it returns once the notification is handed over, without waiting for
// the desktop to show it.
class Notifications {
 public:
  virtual ~Notifications() = default;
  virtual Status show(const std::string& title, const std::string& body) = 0;
};

class DeepLinks {
 public:
  using Handler = std::function<void(const std::vector<std::string>& urls)>;
  virtual ~DeepLinks() = default;
  // The links of the most recent open event: nullopt before the first one.
  virtual Result<std::optional<std::vector<std::string>>> current() = 0;
  // Called on the main thread with the links of every later open event, in order. An event is
  // told to the handlers before it becomes the current links.
  virtual void on_open_url(Handler handler) = 0;
};

// What a web-authentication session shows and where it ends.
struct WebAuthRequest {
  std::string url;              // the sign-in page, as the program was given it
  std::string callback_scheme;  // without the colon: the session ends at the first address of it
  std::string window;           // label of the window the session's sheet belongs to
  bool ephemeral = false;       // true: share no cookies or website data with the user's browser
};

// The system's web-authentication sheet: a sign-in page shown by the system, outside the program's
// web views, that hands back the address of the callback scheme at which it ended.
class WebAuthentication {
 public:
  using SessionId = std::uint64_t;
  // Called once per started session, on any thread: the callback address, or nothing when the
  // user closed the sheet, the session was cancelled or it failed.
  using Completion = std::function<void(std::optional<std::string> callback_url)>;
  virtual ~WebAuthentication() = default;
  // Main thread only. Fails when the session could not start; on a platform without such a sheet,
  // always, with "web authentication is not available on this platform".
  virtual Result<SessionId> start(const WebAuthRequest& request, Completion completion) = 0;
  // Main thread only; a finished or unknown session is left alone.
  virtual void cancel(SessionId session) = 0;
};

}  // namespace shell
