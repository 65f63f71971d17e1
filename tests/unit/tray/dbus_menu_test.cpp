#include "dbus_menu.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shell::gtk {
namespace {

constexpr const char* kPath = "/MenuBar";
constexpr const char* kInterface = "com.canonical.dbusmenu";

// One private bus for the whole suite: the menu on one connection, a panel on another.
class DbusMenuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    daemon_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(daemon_);
    auto connect = [] {
      return g_dbus_connection_new_for_address_sync(
          g_test_dbus_get_bus_address(daemon_),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, nullptr);
    };
    program_ = connect();
    panel_ = connect();
  }
  static void TearDownTestSuite() {
    g_object_unref(panel_);
    g_object_unref(program_);
    g_test_dbus_down(daemon_);
    g_object_unref(daemon_);
  }

  void SetUp() override {
    ASSERT_TRUE(program_ && panel_);
    menu_ = std::make_unique<DbusMenu>(program_, kPath, [this](const MenuItem& item) {
      if (const auto* own = std::get_if<OwnItem>(&item.value)) activated_.push_back(own->id);
      if (std::holds_alternative<PredefinedItem>(item.value)) activated_.emplace_back("quit");
      if (on_activated_) on_activated_();
    });
    ASSERT_TRUE(menu_->start());
  }
  void TearDown() override {
    menu_.reset();
    settle();
  }

  // Runs the loop until nothing is left to do: queued activations included.
  static void settle() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  // A panel's call, answered by this thread's loop: the reply, or the error's message.
  struct Answer {
    GVariant* reply = nullptr;
    std::string error;
    ~Answer() {
      if (reply) g_variant_unref(reply);
    }
  };
  std::unique_ptr<Answer> call(const char* method, GVariant* parameters, const char* iface = kInterface) {
    auto answer = std::make_unique<Answer>();
    bool done = false;
    struct Pending {
      Answer* answer;
      bool* done;
    };
    auto* pending = new Pending{answer.get(), &done};
    g_dbus_connection_call(
        panel_, g_dbus_connection_get_unique_name(program_), kPath, iface, method, parameters, nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Pending> p(static_cast<Pending*>(data));
          GError* error = nullptr;
          p->answer->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          if (error) {
            p->answer->error = error->message;
            g_error_free(error);
          }
          *p->done = true;
        },
        pending);
    while (!done) g_main_context_iteration(nullptr, TRUE);
    return answer;
  }

  // GetLayout of the whole menu as lines: "id label" per item, "-" for a separator, "!" before a
  // disabled item's label, "[keys]" after a shortcut.
  struct Layout {
    std::uint32_t revision = 0;
    std::vector<std::int32_t> ids;
    std::vector<std::string> lines;
  };
  Layout layout() {
    auto answer = call("GetLayout", g_variant_new("(iias)", 0, -1, nullptr));
    EXPECT_TRUE(answer->reply) << answer->error;
    Layout out;
    if (!answer->reply) return out;
    GVariant* root = nullptr;
    g_variant_get(answer->reply, "(u@(ia{sv}av))", &out.revision, &root);
    GVariant* children = g_variant_get_child_value(root, 2);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
      GVariant* boxed = g_variant_get_child_value(children, i);
      GVariant* node = g_variant_get_variant(boxed);
      gint32 id = 0;
      GVariant* props = nullptr;
      g_variant_get(node, "(i@a{sv}av)", &id, &props, nullptr);
      out.ids.push_back(id);
      const gchar* type = "standard";
      const gchar* label = "";
      gboolean enabled = TRUE;
      g_variant_lookup(props, "type", "&s", &type);
      g_variant_lookup(props, "label", "&s", &label);
      g_variant_lookup(props, "enabled", "b", &enabled);
      std::string line = std::string(type) == "separator" ? "-" : std::string(enabled ? "" : "!") + label;
      if (GVariant* keys = g_variant_lookup_value(props, "shortcut", G_VARIANT_TYPE("aas"))) {
        gchar* text = g_variant_print(keys, FALSE);
        line += " " + std::string(text);
        g_free(text);
        g_variant_unref(keys);
      }
      out.lines.push_back(line);
      g_variant_unref(props);
      g_variant_unref(node);
      g_variant_unref(boxed);
    }
    g_variant_unref(children);
    g_variant_unref(root);
    return out;
  }

  std::string event(std::int32_t id, const char* kind = "clicked") {
    auto answer = call("Event", g_variant_new("(isvu)", id, kind, g_variant_new_int32(0), 0u));
    return answer->error;
  }

  static Menu tray_menu(std::vector<std::string> tasks) {
    Menu menu;
    menu.items.push_back(*own_item("heading", "To_day", false));
    menu.items.push_back(separator());
    for (std::size_t i = 0; i < tasks.size(); ++i)
      menu.items.push_back(*own_item("task-" + std::to_string(i), tasks[i], true));
    menu.items.push_back(separator());
    menu.items.push_back(*own_item("new_task", "New Task", true, "CmdOrCtrl+N"));
    menu.items.push_back(predefined_item(Predefined::Quit, "Quit Voomi"));
    return menu;
  }

  static inline GTestDBus* daemon_ = nullptr;
  static inline GDBusConnection* program_ = nullptr;
  static inline GDBusConnection* panel_ = nullptr;
  std::unique_ptr<DbusMenu> menu_;
  std::vector<std::string> activated_;
  std::function<void()> on_activated_;
};

TEST_F(DbusMenuTest, APanelReadsTheMenuAsGivenAndEachReplacementGetsNewIds) {
  menu_->set_menu(tray_menu({"Plan the_week", "b"}));
  auto first = layout();
  EXPECT_EQ(first.lines, (std::vector<std::string>{"!To__day", "-", "Plan the__week", "b", "-",
                                                   "New Task [['Control', 'n']]", "Quit Voomi"}));

  menu_->set_menu(tray_menu({"c"}));
  auto second = layout();
  EXPECT_EQ(second.lines,
            (std::vector<std::string>{"!To__day", "-", "c", "-", "New Task [['Control', 'n']]", "Quit Voomi"}));
  EXPECT_GT(second.revision, first.revision);
  // No id of the new menu was an id of the old one: a click meant for an old item reaches nothing.
  for (auto id : second.ids) EXPECT_EQ(std::find(first.ids.begin(), first.ids.end(), id), first.ids.end()) << id;
  EXPECT_NE(event(first.ids[2]), "");
  settle();
  EXPECT_TRUE(activated_.empty());
}

// The whole layout, which the exporter writes in one piece, is the same as the one it assembles
// value by value for a request that names the properties: for short menus and for menus whose
// length needs the wider offsets of the serialised form.
TEST_F(DbusMenuTest, TheWholeLayoutIsTheSameAsTheOneAskedForPropertyByProperty) {
  auto compare = [&](const Menu& menu) {
    menu_->set_menu(menu);
    auto whole = call("GetLayout", g_variant_new_parsed("(0, -1, @as [])"));
    auto named = call("GetLayout", g_variant_new_parsed("(0, -1, ['type', 'label', 'enabled', 'shortcut', "
                                                        "'children-display'])"));
    ASSERT_TRUE(whole->reply && named->reply) << whole->error << named->error;
    EXPECT_TRUE(g_variant_equal(whole->reply, named->reply)) << g_variant_get_size(whole->reply);
  };
  Menu nested = tray_menu({"a", "", "\u00e9t\u00e9 \U0001F600"});
  nested.items.push_back(*submenu("More", {*own_item("x", "X", true), separator(), *own_item("y", "Y", false)}));
  compare(nested);
  compare(tray_menu({}));
  for (std::size_t tasks : {20, 300, 5000}) compare(tray_menu(std::vector<std::string>(tasks, std::string(40, 't'))));
}

TEST_F(DbusMenuTest, AClickActivatesItsItemWhoseActionMayReplaceTheMenuButNeverADisabledOne) {
  menu_->set_menu(tray_menu({"a", "b"}));
  auto menu = layout();
  // The action replaces the menu it came from, as the program's actions may.
  on_activated_ = [this] { menu_->set_menu(tray_menu({"a", "b"})); };
  EXPECT_EQ(event(menu.ids[3]), "");
  settle();
  EXPECT_EQ(activated_, (std::vector<std::string>{"task-1"}));
  on_activated_ = nullptr;
  menu = layout();

  // The disabled heading and a separator are known ids, but nothing is activated; other events
  // than "clicked" activate nothing either.
  EXPECT_EQ(event(menu.ids[0]), "");
  EXPECT_EQ(event(menu.ids[1]), "");
  EXPECT_EQ(event(menu.ids[2], "hovered"), "");
  auto group = call("EventGroup", g_variant_new_parsed("([(%i, 'clicked', <0>, uint32 0), (%i, 'clicked', <0>, "
                                                       "uint32 0), (%i, 'clicked', <0>, uint32 0)],)",
                                                       menu.ids[0], 999999, menu.ids[6]));
  ASSERT_TRUE(group->reply) << group->error;
  gchar* errors = g_variant_print(group->reply, FALSE);
  EXPECT_EQ(std::string(errors), "([999999],)");
  g_free(errors);
  settle();
  EXPECT_EQ(activated_, (std::vector<std::string>{"task-1", "quit"}));
}

TEST_F(DbusMenuTest, TheRestOfTheProtocolAnswersForTheSameItems) {
  menu_->set_menu(tray_menu({"a"}));
  auto menu = layout();

  auto label = call("GetProperty", g_variant_new("(is)", menu.ids[2], "label"));
  ASSERT_TRUE(label->reply) << label->error;
  gchar* text = g_variant_print(label->reply, FALSE);
  EXPECT_EQ(std::string(text), "(<'a'>,)");
  g_free(text);
  EXPECT_NE(call("GetProperty", g_variant_new("(is)", menu.ids[2], "icon-name"))->error, "");

  auto group = call("GetGroupProperties",
                    g_variant_new_parsed("([%i, %i, 424242], ['label', 'enabled'])", menu.ids[0], menu.ids[2]));
  ASSERT_TRUE(group->reply) << group->error;
  text = g_variant_print(group->reply, FALSE);
  EXPECT_EQ(std::string(text), "([(" + std::to_string(menu.ids[0]) +
                                   ", {'label': <'To__day'>, 'enabled': <false>}), (" + std::to_string(menu.ids[2]) +
                                   ", {'label': <'a'>})],)");
  g_free(text);

  // A layout from one item down, and with only some properties.
  auto part = call("GetLayout", g_variant_new_parsed("(%i, 0, ['type'])", menu.ids[1]));
  ASSERT_TRUE(part->reply) << part->error;
  text = g_variant_print(part->reply, FALSE);
  EXPECT_EQ(std::string(text), "(" + std::to_string(layout().revision) + ", (" + std::to_string(menu.ids[1]) +
                                   ", {'type': <'separator'>}, []))");
  g_free(text);
  EXPECT_NE(call("GetLayout", g_variant_new_parsed("(424242, -1, @as [])"))->error, "");

  auto shown = call("AboutToShow", g_variant_new("(i)", 0));
  ASSERT_TRUE(shown->reply) << shown->error;
  EXPECT_NE(call("AboutToShow", g_variant_new("(i)", 424242))->error, "");
  auto shown_group = call("AboutToShowGroup", g_variant_new_parsed("([0, 424242],)"));
  ASSERT_TRUE(shown_group->reply) << shown_group->error;
  text = g_variant_print(shown_group->reply, FALSE);
  EXPECT_EQ(std::string(text), "([], [424242])");
  g_free(text);

  auto all = call("GetAll", g_variant_new("(s)", kInterface), "org.freedesktop.DBus.Properties");
  ASSERT_TRUE(all->reply) << all->error;
  text = g_variant_print(all->reply, FALSE);
  EXPECT_EQ(std::string(text),
            "({'Version': <uint32 3>, 'TextDirection': <'ltr'>, 'Status': <'normal'>, 'IconThemePath': <@as []>},)");
  g_free(text);
}

// Any client of the bus may send a group call naming one item a million times, or a million ids
// that name none: the answer names each item once and lists no more unknown ids than the menu has
// items, and a click named many times activates its item once.
TEST_F(DbusMenuTest, AGroupCallAnswersForEachItemOnceHoweverOftenItIsNamed) {
  menu_->set_menu(tray_menu({"a", "b"}));
  auto menu = layout();
  const std::size_t items = menu.ids.size() + 1;  // the root is an item of the protocol too
  constexpr int kCopies = 200000;
  auto id_list = [](std::vector<std::int32_t> values) {
    return g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, values.data(), values.size(), sizeof(std::int32_t));
  };
  std::vector<std::int32_t> asked(kCopies, menu.ids[2]);
  for (int i = 0; i < kCopies; ++i) asked.push_back(5000000 + i);  // no item has these
  asked.push_back(menu.ids[0]);
  asked.push_back(menu.ids[2]);

  GVariant* names[] = {g_variant_new_string("label")};
  auto group = call("GetGroupProperties",
                    g_variant_new("(@ai@as)", id_list(asked), g_variant_new_array(G_VARIANT_TYPE_STRING, names, 1)));
  ASSERT_TRUE(group->reply) << group->error;
  GVariant* entries = g_variant_get_child_value(group->reply, 0);
  const gsize entry_count = g_variant_n_children(entries);
  g_variant_unref(entries);
  ASSERT_EQ(entry_count, 2u);
  gchar* text = g_variant_print(group->reply, FALSE);
  EXPECT_EQ(std::string(text), "([(" + std::to_string(menu.ids[2]) + ", {'label': <'a'>}), (" +
                                   std::to_string(menu.ids[0]) + ", {'label': <'To__day'>})],)");
  g_free(text);

  auto shown = call("AboutToShowGroup", g_variant_new("(@ai)", id_list(asked)));
  ASSERT_TRUE(shown->reply) << shown->error;
  GVariant* errors = g_variant_get_child_value(shown->reply, 1);
  gsize count = 0;
  const auto* listed =
      static_cast<const std::int32_t*>(g_variant_get_fixed_array(errors, &count, sizeof(std::int32_t)));
  EXPECT_LE(count, items);
  EXPECT_GT(count, 0u);
  std::vector<std::int32_t> unknown(listed, listed + count);
  std::sort(unknown.begin(), unknown.end());
  EXPECT_EQ(std::adjacent_find(unknown.begin(), unknown.end()), unknown.end()) << "each id once";
  EXPECT_GE(unknown.front(), 5000000);
  g_variant_unref(errors);

  GVariantBuilder events;
  g_variant_builder_init(&events, G_VARIANT_TYPE("a(isvu)"));
  for (int i = 0; i < kCopies; ++i) {
    g_variant_builder_add(&events, "(isvu)", menu.ids[2], "clicked", g_variant_new_int32(0), 0u);
    g_variant_builder_add(&events, "(isvu)", 7000000 + i, "clicked", g_variant_new_int32(0), 0u);
  }
  auto clicks = call("EventGroup", g_variant_new("(@a(isvu))", g_variant_builder_end(&events)));
  ASSERT_TRUE(clicks->reply) << clicks->error;
  GVariant* click_errors = g_variant_get_child_value(clicks->reply, 0);
  EXPECT_LE(g_variant_n_children(click_errors), items);
  g_variant_unref(click_errors);
  settle();
  EXPECT_EQ(activated_, (std::vector<std::string>{"task-0"}));

  // A long list of property names costs its length once, not once for every item.
  std::vector<GVariant*> many_names(kCopies, nullptr);
  for (auto& name : many_names) name = g_variant_new_string("enabled");
  auto named = call("GetLayout",
                    g_variant_new("(ii@as)", 0, -1,
                                  g_variant_new_array(G_VARIANT_TYPE_STRING, many_names.data(), many_names.size())));
  ASSERT_TRUE(named->reply) << named->error;
  text = g_variant_print(named->reply, FALSE);
  EXPECT_NE(std::string(text).find("{'enabled': <false>}"), std::string::npos);
  EXPECT_EQ(std::string(text).find("label"), std::string::npos);
  g_free(text);
}

// A reply the bus would refuse (the program's connection would be dropped with it) is answered
// with an error instead, and the menu goes on answering.
TEST_F(DbusMenuTest, AReplyTooLargeForTheBusIsAnErrorAndTheMenuStaysOnTheBus) {
  Menu huge = tray_menu({"a"});
  std::get<OwnItem>(huge.items[0].value).label = std::string(DbusMenu::kReplyLimit, 'h');
  menu_->set_menu(huge);
  auto whole = call("GetLayout", g_variant_new_parsed("(0, -1, @as [])"));
  EXPECT_FALSE(whole->reply);
  EXPECT_NE(whole->error.find("LimitsExceeded"), std::string::npos) << whole->error;
  auto all = call("GetGroupProperties", g_variant_new_parsed("(@ai [], @as [])"));
  EXPECT_NE(all->error.find("LimitsExceeded"), std::string::npos) << all->error;

  menu_->set_menu(tray_menu({"a"}));
  EXPECT_EQ(layout().lines.size(), 6u);
}

}  // namespace
}  // namespace shell::gtk
