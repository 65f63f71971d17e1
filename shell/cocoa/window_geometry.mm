// Window geometry for the shell, in physical pixels and with the origin at the primary screen's
// top-left corner; AppKit's origin is at its bottom-left. Each screen has pixels of its own (see
// screen_geometry.hpp): a window's place and sizes are converted on the screen its top-left corner
// lies on, so that they come back on that screen. Maximised is AppKit's zoomed state.

#include "cocoa_backend.hpp"
#include "screen_geometry.hpp"

namespace shell::cocoa {

namespace {

detail::PointRect point_rect(NSRect rect) {
  return detail::PointRect{rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

// The screens as they are now, the one with the menu bar (AppKit's origin) first.
detail::ScreenLayout screen_layout() {
  std::vector<detail::Screen> screens;
  for (NSScreen* screen in [NSScreen screens])
    screens.push_back(detail::Screen{point_rect(screen.frame), screen.backingScaleFactor});
  return detail::ScreenLayout(screens);
}

bool has_style(NSWindow* window, NSWindowStyleMask mask) { return (window.styleMask & mask) != 0; }

}  // namespace

Result<Size> CocoaBackend::inner_size(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  NSWindow* window = (*w)->window;
  NSRect content = [window contentRectForFrameRect:window.frame];
  return detail::size_in_pixels(content.size.width, content.size.height, screen_layout().scale_at(point_rect(window.frame)));
}

Result<Position> CocoaBackend::outer_position(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return screen_layout().top_left_in_pixels(point_rect((*w)->window.frame));
}

Result<bool> CocoaBackend::is_maximized(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return (*w)->window.isZoomed ? true : false;
}

Result<bool> CocoaBackend::is_minimized(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return (*w)->window.isMiniaturized ? true : false;
}

Result<bool> CocoaBackend::is_fullscreen(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return has_style((*w)->window, NSWindowStyleMaskFullScreen);
}

Result<bool> CocoaBackend::is_decorated(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return has_style((*w)->window, NSWindowStyleMaskTitled);
}

Result<bool> CocoaBackend::is_resizable(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return has_style((*w)->window, NSWindowStyleMaskResizable);
}

Result<bool> CocoaBackend::is_visible(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  return (*w)->window.isVisible ? true : false;
}

Result<std::vector<Monitor>> CocoaBackend::available_monitors(const std::string& label) {
  if (auto w = find(label); !w) return std::unexpected(w.error());
  return screen_layout().monitors();
}

// The content keeps its size and place when the title bar comes or goes.
Status CocoaBackend::set_decorations(const std::string& label, bool decorated) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  NSWindow* window = (*w)->window;
  if (has_style(window, NSWindowStyleMaskTitled) == decorated) return {};
  NSRect content = [window contentRectForFrameRect:window.frame];
  const NSWindowStyleMask frame_parts =
      NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskMiniaturizable;
  [window setStyleMask:decorated ? (window.styleMask | frame_parts) : (window.styleMask & ~frame_parts)];
  [window setFrame:[window frameRectForContentRect:content] display:YES];
  return {};
}

Status CocoaBackend::set_position(const std::string& label, Position position) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  NSWindow* window = (*w)->window;
  NSRect frame = window.frame;
  auto placed = screen_layout().rect_for_top_left(position, frame.size.width, frame.size.height);
  [window setFrameOrigin:NSMakePoint(placed.x, placed.y)];
  return {};
}

// The window's top-left corner stays where it is; the size is converted on its screen (the one a
// restored place has just put it on).
Status CocoaBackend::set_size(const std::string& label, Size size) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  NSWindow* window = (*w)->window;
  NSRect frame = window.frame;
  auto points = detail::points_for_size(size, screen_layout().scale_at(point_rect(frame)));
  NSRect resized = [window frameRectForContentRect:NSMakeRect(frame.origin.x, 0, points.width, points.height)];
  resized.origin.y = NSMaxY(frame) - resized.size.height;
  [window setFrame:resized display:YES];
  return {};
}

Status CocoaBackend::maximize(const std::string& label) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  if (!(*w)->window.isZoomed) [(*w)->window zoom:nil];
  return {};
}

Status CocoaBackend::set_fullscreen(const std::string& label, bool fullscreen) {
  auto w = find(label);
  if (!w) return std::unexpected(w.error());
  if (has_style((*w)->window, NSWindowStyleMaskFullScreen) != fullscreen) [(*w)->window toggleFullScreen:nil];
  return {};
}

}  // namespace shell::cocoa
