#include "shell/menu.hpp"

#include "accelerator.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace shell {

Status check_accelerator(const std::string& accelerator) {
  auto parsed = detail::parse_accelerator(accelerator);
  if (!parsed) return std::unexpected(parsed.error());
  return {};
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
