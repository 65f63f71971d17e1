#pragma once
// Whether the window takes the desktop's dark style. Platform-free: the rule by which a platform
// layer reads the desktop's colour scheme, where the platform does not follow it by itself.

#include <cstdint>
#include <optional>

namespace shell::detail {

enum class ColorScheme { NoPreference, Dark, Light };

// The settings portal's `org.freedesktop.appearance` `color-scheme`: 1 dark, 2 light; 0, and any
// value a later desktop may add, no preference.
ColorScheme color_scheme_from_portal(std::uint32_t value);

// Whether the toolkit's widgets, and with them the page (`prefers-color-scheme`), take their dark
// style: as the desktop's colour scheme says where it states one; otherwise (no portal, no such
// setting, no preference) as the toolkit's own setting was before the program changed it
// (`toolkit_default`), which a dark theme's name makes dark by itself as well.
bool prefers_dark_style(std::optional<ColorScheme> desktop, bool toolkit_default);

}  // namespace shell::detail
