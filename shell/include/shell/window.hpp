#pragma once
// Windows holding one web view. The program creates them from options and finds them again by
// label; a Window is a cheap handle that may be used from any thread (work is carried out on the
// main thread, in the order requested).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/error.hpp"

namespace shell {

namespace detail {
class Runtime;
}

// Where the shell serves the program's embedded files: <scheme>://<host>/<key>. Pages loaded from
// there are "local"; file addresses use the platform's file scheme.
inline constexpr std::string_view kLocalScheme = "app";
inline constexpr std::string_view kLocalHost = "localhost";
inline constexpr std::string_view kFileScheme = "file";

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Position {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

struct Monitor {
  Position position;  // physical pixels
  Size size;          // physical pixels
  double scale_factor = 1.0;
};

enum class NavigationDecision { Allow, Cancel };

// Called before the web view navigates its main frame, with the target address.
using NavigationPolicy = std::function<NavigationDecision(const std::string& url)>;
// Called when a page asks for a new window; a new window is never created by the shell.
using NewWindowPolicy = std::function<void(const std::string& url)>;
// Called when a main-frame load of `url` that the navigation policy let stay in the window failed
// without an answer (the site could not be reached): a page of the local origin to show in place
// of the engine's error page (a key as local_page, with a query if need be), or nothing.
using UnreachablePolicy = std::function<std::optional<std::string>(const std::string& url)>;
// Whether an address is one of the pages the window shows itself (the program's own and the
// app's). Only asks: nothing is opened or handed over.
using InWindowQuery = std::function<bool(const std::string& url)>;
// Whether an HTTP authentication challenge of a security origin ("https://host[:port]") may ask
// the user for a password.
using AuthenticationPolicy = std::function<bool(const std::string& origin)>;
// Where a link opens that the user chooses to open from the page's context menu: in the window,
// outside it (through the new-window policy, which hands it to the desktop's default handler), or
// nowhere (an address the window neither shows nor hands over: the menu offers no opening).
enum class LinkOpening { Nowhere, InWindow, Outside };
using LinkOpeningQuery = std::function<LinkOpening(const std::string& url)>;

struct WindowOptions {
  std::string label;
  std::string local_page;  // a key of the local origin, relative ("index.html")
  std::string title;
  Size inner_size;
  std::optional<Size> min_inner_size;
  std::string init_script;  // run at document start, main frame only
  NavigationPolicy on_navigation;
  NewWindowPolicy on_new_window;
  UnreachablePolicy on_unreachable;
  // The local page shown, in place of local_page, once the web process behind the page has ended
  // too often in a short time to load the page again (empty: local_page).
  std::string crash_page;
  // The pages the window shows itself: a navigation to any other web address is stopped before
  // its main frame's request is sent (none: decided at the response).
  InWindowQuery in_window;
  // Every challenge it does not allow is refused without a dialog (none: all are).
  AuthenticationPolicy on_authentication;
  // Where a link of the page's context menu opens (none: nowhere, the menu offers no opening).
  LinkOpeningQuery link_opening;
  // An address the shell may check itself as the window opens at local_page (which checks it too
  // before handing over to it): when a connection to its server opens before local_page has been
  // shown, the window goes straight to the address.
  std::string checked_url;
};

class Window {
 public:
  Window(std::shared_ptr<detail::Runtime> runtime, std::string label);

  const std::string& label() const { return label_; }

  Status unminimize() const;
  Status show() const;
  Status set_focus() const;
  Status hide() const;
  // Hands a script to the web view; its result is not awaited. While the page's web process is
  // known not to respond (the script would wait behind it for good), the process is ended
  // instead and `instead` loaded in a new one (empty: the page's own address again).
  Status eval(const std::string& script, const std::string& instead = {}) const;
  // Loads an absolute address in the web view (a full page load).
  Status load_url(const std::string& url) const;

  // Geometry, in physical pixels.
  Result<Size> inner_size() const;
  Result<Position> outer_position() const;
  Result<bool> is_maximized() const;
  Result<bool> is_minimized() const;
  Result<bool> is_fullscreen() const;
  Result<bool> is_decorated() const;
  Result<bool> is_resizable() const;
  Result<bool> is_visible() const;
  Result<std::vector<Monitor>> available_monitors() const;
  Status set_decorations(bool decorated) const;
  Status set_position(Position position) const;
  Status set_size(Size size) const;
  Status maximize() const;
  Status set_fullscreen(bool fullscreen) const;

 private:
  std::shared_ptr<detail::Runtime> runtime_;
  std::string label_;
};

enum class WindowEventKind { CloseRequested, Moved, Resized, Focused, Destroyed };

class WindowEvent {
 public:
  explicit WindowEvent(WindowEventKind kind) : kind_(kind) {}
  WindowEventKind kind() const { return kind_; }
  // Only meaningful for CloseRequested: the window stays open.
  void prevent_close() { close_prevented_ = true; }
  bool close_prevented() const { return close_prevented_; }

  Position position;  // Moved
  Size size;          // Resized

 private:
  WindowEventKind kind_;
  bool close_prevented_ = false;
};

}  // namespace shell
