#pragma once
// The web view's context menu, cut down to an app's (the table is the core's, context_menu_items.hpp
// there): the engine's items that stay, and on a link the program's own item that opens it.

#include <webkit2/webkit2.h>

namespace shell::gtk {

class NativeWindow;

// The handler of the web view's "context-menu" signal; `window` is the view's NativeWindow.
gboolean show_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event, WebKitHitTestResult* hit,
                           gpointer window);

}  // namespace shell::gtk
