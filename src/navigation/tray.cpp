#include "navigation/tray.hpp"

#include <algorithm>

#include "navigation/main_window_actions.hpp"
#include "text/display_text.hpp"
#include "window/embedded_files.hpp"
#include "window/page_text.hpp"
#include "shell/command.hpp"

namespace voomi::navigation {

namespace {

// Length in bytes of the UTF-8 sequence starting with `lead` (1 for stray continuation bytes).
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

char32_t decode_at(const std::string& text, std::size_t at, std::size_t length) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  switch (length) {
    case 2:
      return ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
    case 3:
      return ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    case 4:
      return ((byte(0) & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) | (byte(3) & 0x3Fu);
    default:
      return byte(0);
  }
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Byte offsets of each character's start, plus the end.
std::vector<std::size_t> boundaries(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < text.size(); at += sequence_length(static_cast<unsigned char>(text[at]))) {
    starts.push_back(at);
  }
  starts.push_back(text.size());
  return starts;
}

}  // namespace

std::string shorten_task_label(const std::string& label) {
  constexpr std::size_t kLimit = 48;
  auto starts = boundaries(label);
  if (starts.size() - 1 <= kLimit) return label;
  return label.substr(0, starts[kLimit - 1]) + "\u2026";
}

std::string trim_white_space(const std::string& text) {
  auto starts = boundaries(text);
  std::size_t first = 0, last = starts.size() - 1;
  auto char_at = [&](std::size_t i) {
    std::size_t length = std::min(starts[i + 1] - starts[i], text.size() - starts[i]);
    return decode_at(text, starts[i], length);
  };
  while (first < last && is_white_space(char_at(first))) ++first;
  while (last > first && is_white_space(char_at(last - 1))) --last;
  return text.substr(starts[first], starts[last] - starts[first]);
}

TrayMenu startup_tray_menu() { return TrayMenu{"", "Voomi", {}, std::nullopt, "New task", "Open Voomi", "Quit Voomi"}; }

shell::Result<shell::Menu> build_tray_menu(shell::AppHandle, const TrayMenu& menu) {
  using window::shown_text;
  std::vector<shell::MenuItem> items;
  auto add = [&](shell::Result<shell::MenuItem> item) -> shell::Status {
    if (!item) return std::unexpected(item.error());
    items.push_back(std::move(*item));
    return {};
  };
  if (auto ok = add(shell::own_item("heading", shown_text(menu.heading), false)); !ok)
    return std::unexpected(ok.error());
  if (!menu.tasks.empty()) {
    items.push_back(shell::separator());
    const std::size_t shown = std::min(menu.tasks.size(), kShownTasks);
    for (std::size_t i = 0; i < shown; ++i) {
      // Cut to length before it is set apart, so that the isolation is never what is cut.
      auto label = text::isolated(shorten_task_label(text::one_line(menu.tasks[i])));
      if (auto ok = add(shell::own_item("task-" + std::to_string(i), std::move(label), true)); !ok)
        return std::unexpected(ok.error());
    }
    if (menu.more || shown < menu.tasks.size())
      if (auto ok = add(shell::own_item("task-more", menu.more ? shown_text(*menu.more) : "\u2026", true)); !ok)
        return std::unexpected(ok.error());
  }
  items.push_back(shell::separator());
  if (auto ok = add(shell::own_item("new_task", shown_text(menu.new_task), true, "CmdOrCtrl+N")); !ok)
    return std::unexpected(ok.error());
  if (auto ok = add(shell::own_item("show", shown_text(menu.open), true)); !ok) return std::unexpected(ok.error());
  items.push_back(shell::separator());
  items.push_back(shell::predefined_item(shell::Predefined::Quit, shown_text(menu.quit)));
  return shell::menu_from(std::move(items));
}

shell::Reply set_tray(shell::AppHandle app, const TrayMenu& menu) {
  auto tray = app.tray_by_id(kTrayId);
  if (!tray) return nullptr;
  auto built = build_tray_menu(app, menu);
  if (!built) return std::unexpected(built.error().message);
  if (auto ok = tray->set_menu(std::move(*built)); !ok) return std::unexpected(ok.error().message);
  auto title = trim_white_space(text::one_line(menu.title));
  if (auto ok = tray->set_title(title.empty() ? std::nullopt : std::optional<std::string>(text::isolated(title))); !ok)
    return std::unexpected(ok.error().message);
  return nullptr;
}

shell::Status create_tray_icon(shell::AppHandle app, shell::Menu menu) {
  auto image = shell::image_from_png(window::tray_image());
  if (!image) return std::unexpected(image.error());
  shell::TrayOptions options;
  options.id = kTrayId;
  options.icon = std::move(*image);
  options.icon_is_template = true;
  options.tooltip = "Voomi";
  options.menu = std::move(menu);
  options.menu_on_left_click = true;
  options.on_event = handle_tray_event;
  return app.create_tray(std::move(options));
}

void handle_tray_event(shell::AppHandle app, const shell::TrayEvent& event) {
  if (event.kind == shell::TrayEventKind::Click && event.button == shell::MouseButton::Right &&
      event.state == shell::ButtonState::Up)
    show_main_window(app);
}

}  // namespace voomi::navigation
