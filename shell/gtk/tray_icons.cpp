// The backend's tray requests: one StatusNotifierItem per tray id, its events delivered to the
// program like those of the menu bar.

#include "gtk_backend.hpp"
#include "tray.hpp"

namespace shell::gtk {

Status GtkBackend::create_tray(const TrayOptions& options) {
  TrayCallbacks callbacks;
  callbacks.on_item = [this](const std::string& item) { runtime_->menu_event(item); };
  callbacks.on_predefined = [this](Predefined kind) { on_predefined_item(kind); };
  callbacks.on_event = [this, id = options.id](const TrayEvent& event) { runtime_->tray_event(id, event); };
  // Without a session bus there is no panel to show the item; the program runs on without one.
  GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_));
  auto item = StatusNotifierItem::create(bus, options, std::move(callbacks));
  if (!item) return std::unexpected(item.error());
  trays_[options.id] = std::move(*item);
  return {};
}

Status GtkBackend::set_tray_menu(const std::string& id, const Menu& menu) {
  auto it = trays_.find(id);
  if (it == trays_.end()) return fail("tray icon `" + id + "` not found");
  return it->second->set_menu(menu);
}

Status GtkBackend::set_tray_title(const std::string& id, const std::optional<std::string>& title) {
  auto it = trays_.find(id);
  if (it == trays_.end()) return fail("tray icon `" + id + "` not found");
  return it->second->set_title(title);
}

}  // namespace shell::gtk
