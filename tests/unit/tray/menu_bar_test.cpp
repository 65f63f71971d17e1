#include "menu_bar.hpp"

#include <gtest/gtest.h>

namespace shell::gtk {
namespace {

TEST(GtkAccelerator, TheShellsSyntaxBecomesGtksForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"CmdOrCtrl+N", "<Control>n"},        {"Shift+CmdOrCtrl+Z", "<Control><Shift>z"},
      {"Cmd+Q", "<Control>q"},              {"Alt+Super+Left", "<Alt><Super>Left"},
      {"CmdOrCtrl+Plus", "<Control>plus"},  {"CmdOrCtrl+,", "<Control>comma"},
      {"F11", "F11"},                       {"Ctrl+Enter", "<Control>Return"},
      {"Ctrl+Backspace", "<Control>BackSpace"}, {"Ctrl+Space", "<Control>space"},
  };
  for (const auto& [ours, gtks] : cases) {
    auto made = gtk_accelerator(ours);
    ASSERT_TRUE(made.has_value()) << ours;
    EXPECT_EQ(*made, gtks) << ours;
    guint key = 0;
    GdkModifierType mods{};
    gtk_accelerator_parse(made->c_str(), &key, &mods);
    EXPECT_NE(key, 0u) << "GTK reads " << *made;
  }
  EXPECT_FALSE(gtk_accelerator("Hyper+N").has_value());
}

}  // namespace
}  // namespace shell::gtk
