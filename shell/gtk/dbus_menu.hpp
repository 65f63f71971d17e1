#pragma once
// A menu exported on the session bus as com.canonical.dbusmenu, the menu protocol of the
// StatusNotifierItem panels (GNOME's AppIndicator extension, KDE Plasma, Xfce, Cinnamon, MATE, LXQt).
//
// The menu is kept as a flat table, one row per item in the order a panel walks it, so that
// replacing it, finding an item by its id and writing the layout a panel asks for each cost the
// same per item however long the menu is. Every replacement gives the items new ids: an event
// for an item of an earlier menu finds nothing. Labels are shown as given (the protocol's
// access-key underscores are doubled); a disabled item cannot be activated, whatever a client
// sends; activations run once the bus call that caused them has been answered, on the next turn
// of the main loop, so that an action may replace the menu it came from.
//
// Any client of the session bus may call the menu, with whatever it likes: every answer costs
// time and memory in proportion to the menu, not to the request (a group call names each item
// once, however often it was asked for, and lists no more unknown ids than the menu has items),
// and no reply is larger than kReplyLimit, so the bus never drops the program's connection for
// one.
#include <gio/gio.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/error.hpp"
#include "shell/menu.hpp"

namespace shell::gtk {

class DbusMenu {
 public:
  using Activated = std::function<void(const MenuItem& item)>;

  // `bus` may be null (no session bus): the menu then keeps its items without being seen.
  DbusMenu(GDBusConnection* bus, std::string path, Activated on_activated);
  ~DbusMenu();
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;

  // Exports the menu at its path.
  Status start();
  // Replaces the whole menu and tells the panels (LayoutUpdated).
  void set_menu(const Menu& menu);

  // The bus's calls: one handler per method of the protocol (the table in on_method).
  void on_method(const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation);
  GVariant* property(const gchar* name);

  // The largest reply the menu sends, in bytes of its body: half the smallest message limit a bus
  // daemon has by default (dbus-daemon's 32 MiB; the protocol allows 128 MiB). A longer one is
  // answered with an error.
  static constexpr std::size_t kReplyLimit = std::size_t{16} << 20;

  // One row of the table: an item, a separator or a submenu. Row 0 is the root.
  struct Row {
    std::string label;                  // as the protocol shows it, underscores doubled
    std::vector<std::string> shortcut;  // the protocol's keys of the accelerator ("Control", "n"), or none
    std::vector<std::size_t> children;  // rows of the root's and a submenu's items
    bool separator = false;
    bool enabled = true;
    bool submenu = false;
    std::optional<MenuItem> action;  // what an activation delivers; none for rows that cannot be chosen
  };

  // What a method answers: the reply (a tuple, or null for none), or the error the caller gets.
  struct MethodError {
    GDBusError code;
    std::string message;
  };
  using Answer = std::expected<GVariant*, MethodError>;

 private:
  // The handlers, one per method.
  Answer get_layout(GVariant* parameters);
  Answer get_group_properties(GVariant* parameters);
  Answer get_property(GVariant* parameters);
  Answer event(GVariant* parameters);
  Answer event_group(GVariant* parameters);
  Answer about_to_show(GVariant* parameters);
  Answer about_to_show_group(GVariant* parameters);

  std::optional<std::size_t> row_of(std::int32_t id) const;
  std::int32_t id_of(std::size_t row) const;
  // The row's properties named by `wanted` (a set of the property bits in dbus_menu.cpp).
  GVariant* properties(std::size_t row, unsigned wanted) const;
  GVariant* layout(std::size_t row, int depth, unsigned wanted) const;
  // The whole menu with every property, as `layout(0, -1, every property)` gives it, written
  // straight in GVariant's serialised form: one buffer, where a tree of values would cost an
  // allocation and a release for each of the nine or so values of every item.
  GVariant* whole_layout() const;
  // An event of `kind` for the row: a click on an item that can be chosen activates it.
  void on_event(std::size_t row, const gchar* kind);
  void add_rows(std::size_t parent, const std::vector<MenuItem>& items);

  GDBusConnection* bus_ = nullptr;
  std::string path_;
  Activated on_activated_;
  guint object_id_ = 0;
  std::vector<Row> rows_;
  std::int32_t first_id_ = 1;  // the id of row 1; row i has first_id_ + i - 1
  std::uint32_t revision_ = 1;
  GVariant* whole_layout_ = nullptr;  // the answer to a panel's usual GetLayout, kept until the next menu
  // Cleared when the menu goes, so that activations queued for later find nothing to call.
  std::shared_ptr<DbusMenu*> alive_;
};

}  // namespace shell::gtk
