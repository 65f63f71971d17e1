#pragma once
// The tray icon (a status item on the desktop's panel) and its menu.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/error.hpp"
#include "shell/menu.hpp"

namespace shell {

struct Image {
  std::vector<std::uint8_t> png;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Reads a PNG's header and keeps its bytes; fails on anything that is not a PNG.
Result<Image> image_from_png(std::vector<std::uint8_t> bytes);

enum class TrayEventKind { Click, DoubleClick, Enter, Move, Leave };
enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Up, Down };

struct TrayEvent {
  TrayEventKind kind = TrayEventKind::Click;
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Up;
};

class AppHandle;
using TrayEventHandler = std::function<void(AppHandle, const TrayEvent&)>;

struct TrayOptions {
  std::string id;
  Image icon;
  bool icon_is_template = false;
  std::string tooltip;
  Menu menu;
  bool menu_on_left_click = true;
  TrayEventHandler on_event;
};

}  // namespace shell

namespace shell {

namespace detail {
class Runtime;
}

// A handle to a tray icon, found by id; usable from any thread.
class Tray {
 public:
  Tray(std::shared_ptr<detail::Runtime> runtime, std::string id);
  const std::string& id() const { return id_; }
  Status set_menu(Menu menu) const;
  // nullopt removes the title.
  Status set_title(std::optional<std::string> title) const;

 private:
  std::shared_ptr<detail::Runtime> runtime_;
  std::string id_;
};

}  // namespace shell
