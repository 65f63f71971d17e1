#pragma once
// Keys and mouse buttons the window handles itself, beyond the menus' shortcuts: page zoom and the
// moves through the window's history. The menus keep their own shortcuts; none of these is one of
// them. Platform-free, so that every platform layer takes the same decision from its own events.

#include <cstdint>

namespace shell::detail {

enum class WindowKeyAction { None, ZoomIn, ZoomOut, ZoomReset, Back, Forward };

// The keys that matter here, as the platform layer reads them from its event (the character the
// key gives with the modifiers held, so that Shift+= reads as Plus on a US keyboard).
enum class Key { Other, Plus, Equal, Minus, Zero, Left, Right, BracketLeft, BracketRight, BrowserBack, BrowserForward };

struct KeyPress {
  Key key = Key::Other;
  bool primary = false;  // Ctrl on Linux, Command on the Mac
  bool shift = false;
  bool alt = false;      // Alt on Linux, Option on the Mac
  bool other = false;    // any other modifier (Super, Meta, Hyper; Control on the Mac)
};

// Linux: Ctrl+plus (also Ctrl+= and the keypad's plus), Ctrl+minus, Ctrl+0; Alt+Left, Alt+Right
// and a keyboard's own Back and Forward keys. Mac: the same with Command; Command+[ and Command+].
enum class KeyConvention { Linux, Mac };

WindowKeyAction window_key_action(const KeyPress& press, KeyConvention convention);

// The key a character stands for: "+", "=", "-", "0", "[", "]", and the arrows as AppKit writes
// them (U+F702, U+F703).
Key key_for_character(char32_t character);

// A mouse's back and forward buttons (the fourth and fifth): 8 and 9 under X11, 3 and 4 in AppKit
// (both count from their own origin).
WindowKeyAction mouse_button_action(std::uint32_t button, KeyConvention convention);

}  // namespace shell::detail
