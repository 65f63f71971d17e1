// The web view's context menu: the engine's items by kind, kept or dropped by the core's table, and
// the program's item that opens a link where the window's rules send it (never the engine's own
// Open Link, which would load it in whatever frame the link targets, or ask for a new window).

#include "context_menu.hpp"

#include <string>
#include <vector>

#include "context_menu_items.hpp"
#include "gtk_backend.hpp"

namespace shell::gtk {

namespace {

using detail::MenuEntry;
using detail::MenuItemKind;

struct Naming {
  WebKitContextMenuAction action;
  MenuItemKind kind;
};

// The engine's stock actions by what they do; any other (a custom action, one a later engine adds)
// is `Other`.
constexpr Naming kNames[] = {
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, MenuItemKind::OpenLink},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, MenuItemKind::OpenLinkInNewWindow},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, MenuItemKind::DownloadLink},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, MenuItemKind::CopyLink},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW, MenuItemKind::OpenImageInNewWindow},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK, MenuItemKind::DownloadImage},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD, MenuItemKind::CopyImage},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD, MenuItemKind::CopyImageAddress},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW, MenuItemKind::OpenFrameInNewWindow},
    {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, MenuItemKind::Back},
    {WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, MenuItemKind::Forward},
    {WEBKIT_CONTEXT_MENU_ACTION_STOP, MenuItemKind::Stop},
    {WEBKIT_CONTEXT_MENU_ACTION_RELOAD, MenuItemKind::Reload},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY, MenuItemKind::Copy},
    {WEBKIT_CONTEXT_MENU_ACTION_CUT, MenuItemKind::Cut},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE, MenuItemKind::Paste},
    {WEBKIT_CONTEXT_MENU_ACTION_DELETE, MenuItemKind::Delete},
    {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, MenuItemKind::SelectAll},
    {WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS, MenuItemKind::InputMethods},
    {WEBKIT_CONTEXT_MENU_ACTION_UNICODE, MenuItemKind::Unicode},
    {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, MenuItemKind::SpellingGuess},
    {WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND, MenuItemKind::NoGuessesFound},
    {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, MenuItemKind::IgnoreSpelling},
    {WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING, MenuItemKind::LearnSpelling},
    {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR, MenuItemKind::IgnoreGrammar},
    {WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU, MenuItemKind::TextStyle},
    {WEBKIT_CONTEXT_MENU_ACTION_BOLD, MenuItemKind::TextStyle},
    {WEBKIT_CONTEXT_MENU_ACTION_ITALIC, MenuItemKind::TextStyle},
    {WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE, MenuItemKind::TextStyle},
    {WEBKIT_CONTEXT_MENU_ACTION_OUTLINE, MenuItemKind::TextStyle},
    {WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT, MenuItemKind::InspectElement},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW, MenuItemKind::OpenMediaInNewWindow},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW, MenuItemKind::OpenMediaInNewWindow},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD, MenuItemKind::CopyMediaAddress},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD, MenuItemKind::CopyMediaAddress},
    {WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS, MenuItemKind::MediaControl},
    {WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP, MenuItemKind::MediaControl},
    {WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN, MenuItemKind::MediaControl},
    {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY, MenuItemKind::MediaControl},
    {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE, MenuItemKind::MediaControl},
    {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE, MenuItemKind::MediaControl},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK, MenuItemKind::DownloadMedia},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK, MenuItemKind::DownloadMedia},
    {WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI, MenuItemKind::InsertEmoji},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT, MenuItemKind::PasteAsPlainText},
};

MenuItemKind kind_of(WebKitContextMenuItem* item) {
  if (webkit_context_menu_item_is_separator(item)) return MenuItemKind::Separator;
  const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
  for (const auto& naming : kNames)
    if (naming.action == action) return naming.kind;
  return MenuItemKind::Other;
}

// What the program's item opens, and where.
struct OpenLink {
  NativeWindow* window;
  std::string uri;
  LinkOpening opening;
};

void open_link(const OpenLink& link) {
  if (link.opening == LinkOpening::InWindow) {
    // A load of the main frame like any other: the navigation policy sees it.
    webkit_web_view_load_uri(link.window->view(), link.uri.c_str());
  } else if (link.opening == LinkOpening::Outside && link.window->options().on_new_window) {
    // The user asks for the link elsewhere, as a new window does: it goes to the default handler.
    link.window->options().on_new_window(link.uri);
  }
}

WebKitContextMenuItem* open_link_item(NativeWindow& window, const std::string& uri, LinkOpening opening) {
  GSimpleAction* action = g_simple_action_new("open-link", nullptr);
  g_signal_connect_data(
      action, "activate",
      G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) { open_link(*static_cast<OpenLink*>(data)); }),
      new OpenLink{&window, uri, opening}, [](gpointer data, GClosure*) { delete static_cast<OpenLink*>(data); },
      static_cast<GConnectFlags>(0));
  WebKitContextMenuItem* item = webkit_context_menu_item_new_from_gaction(
      G_ACTION(action), detail::open_link_label(opening, uri).c_str(), nullptr);
  g_object_unref(action);  // the item holds it
  return item;
}

}  // namespace

gboolean show_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                           gpointer data) {
  auto& window = *static_cast<NativeWindow*>(data);
  std::string link;
  if (hit && webkit_hit_test_result_context_is_link(hit))
    if (const gchar* uri = webkit_hit_test_result_get_link_uri(hit)) link = uri;
  const LinkOpening opening =
      !link.empty() && window.options().link_opening ? window.options().link_opening(link) : LinkOpening::Nowhere;

  std::vector<WebKitContextMenuItem*> engine;
  std::vector<MenuItemKind> kinds;
  for (GList* node = webkit_context_menu_get_items(menu); node; node = node->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
    engine.push_back(WEBKIT_CONTEXT_MENU_ITEM(g_object_ref(item)));
    kinds.push_back(kind_of(item));
  }
  const auto plan = detail::plan_context_menu(kinds, opening);
  webkit_context_menu_remove_all(menu);
  for (const auto& entry : plan)
    webkit_context_menu_append(menu, entry.source == MenuEntry::Source::OpenLink ? open_link_item(window, link, opening)
                                                                                 : engine[entry.index]);
  for (auto* item : engine) g_object_unref(item);
  return plan.empty() ? TRUE : FALSE;  // nothing left: no menu at all
}

}  // namespace shell::gtk
