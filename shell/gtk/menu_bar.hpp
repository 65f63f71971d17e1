#pragma once
// Turns the shell's menu values into a GMenu model with application actions. Own items share one
// action whose target is the item's id; predefined items map to actions of their own.

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/error.hpp"
#include "accelerator.hpp"
#include "shell/menu.hpp"

namespace shell::gtk {

// "CmdOrCtrl+Shift+N" -> "<Control><Shift>n"; an error for what GTK cannot parse.
Result<std::string> gtk_accelerator(const std::string& accelerator);

// GTK's name of an accelerator's key ("n", "comma", "F5", "Return"); empty where GTK has none.
std::string gtk_key_name(const detail::Accelerator& accelerator);

// A label with an access key as GTK and the desktop's menu protocol write it: "_" before the key
// (none when `key` is empty), and a "_" of the text doubled so that it shows as itself.
std::string with_access_key(std::string_view label, std::optional<std::size_t> key);

struct MenuActions {
  std::function<void(const std::string& id)> on_item;
  std::function<void(Predefined kind)> on_predefined;
};

class MenuBar {
 public:
  MenuBar(std::string product_name, MenuActions actions);
  ~MenuBar();
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;

  // Builds the model; it stays owned by this object.
  Result<GMenuModel*> model_for(const Menu& menu);
  // Adds the actions and keyboard shortcuts to the application (after its startup).
  void install(GtkApplication* app);

 private:
  // `label` is the item's text with its access key marked.
  Status append(GMenu* section, const MenuItem& item, const std::string& label);
  Status fill(GMenu* menu, const std::vector<MenuItem>& items);

  std::string product_name_;
  MenuActions actions_;
  std::vector<GMenuModel*> models_;
  std::vector<std::pair<std::string, std::string>> accels_;  // detailed action, accelerator
};

}  // namespace shell::gtk
