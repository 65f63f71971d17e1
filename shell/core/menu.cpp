#include "shell/menu.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace shell {

namespace {

constexpr std::array<std::string_view, 9> kModifiers = {
    "CmdOrCtrl", "CommandOrControl", "Cmd", "Command", "Ctrl", "Control", "Alt", "Shift", "Super"};

bool is_key(std::string_view key) {
  if (key.size() == 1) return std::isprint(static_cast<unsigned char>(key[0])) && key[0] != ' ';
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    int number = 0;
    for (char c : key.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= 24;
  }
  static constexpr std::array<std::string_view, 14> kNamed = {"Space",     "Tab",    "Enter", "Return", "Escape",
                                                              "Backspace", "Delete", "Up",    "Down",   "Left",
                                                              "Right",     "Home",   "End",   "Plus"};
  return std::find(kNamed.begin(), kNamed.end(), key) != kNamed.end();
}

}  // namespace

Status check_accelerator(const std::string& accelerator) {
  std::string_view rest = accelerator;
  while (true) {
    auto plus = rest.find('+', 1);  // a lone "+" key is allowed at the end
    std::string_view part = rest.substr(0, plus);
    if (plus == std::string_view::npos) {
      if (is_key(part)) return {};
      return fail("invalid accelerator `" + accelerator + "`");
    }
    if (std::find(kModifiers.begin(), kModifiers.end(), part) == kModifiers.end())
      return fail("invalid accelerator `" + accelerator + "`: unknown modifier `" + std::string(part) + "`");
    rest = rest.substr(plus + 1);
  }
}

Result<MenuItem> own_item(std::string id, std::string label, bool enabled, std::optional<std::string> accelerator) {
  if (accelerator) {
    if (auto ok = check_accelerator(*accelerator); !ok) return std::unexpected(ok.error());
  }
  return MenuItem{OwnItem{std::move(id), std::move(label), enabled, std::move(accelerator)}};
}

MenuItem predefined_item(Predefined kind, std::optional<std::string> label) {
  return MenuItem{PredefinedItem{kind, std::move(label)}};
}

MenuItem separator() { return MenuItem{Separator{}}; }

Result<MenuItem> submenu(std::string title, std::vector<MenuItem> items) {
  return MenuItem{Submenu{std::move(title), std::move(items)}};
}

Result<Menu> menu_from(std::vector<MenuItem> items) { return Menu{std::move(items)}; }

}  // namespace shell
