#pragma once
// The shell's services. The program registers them on the builder in its own order; once the
// application runs it reaches them through the application handle.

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
  std::vector<std::string> schemes;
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
  // Called on the main thread with the links of every later open event, in order.
  virtual void on_open_url(Handler handler) = 0;
};

}  // namespace shell
