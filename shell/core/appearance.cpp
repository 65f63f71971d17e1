#include "appearance.hpp"

namespace shell::detail {

ColorScheme color_scheme_from_portal(std::uint32_t value) {
  switch (value) {
    case 1:
      return ColorScheme::Dark;
    case 2:
      return ColorScheme::Light;
    default:
      return ColorScheme::NoPreference;
  }
}

bool prefers_dark_style(std::optional<ColorScheme> desktop, bool toolkit_default) {
  if (desktop == ColorScheme::Dark) return true;
  if (desktop == ColorScheme::Light) return false;
  return toolkit_default;
}

}  // namespace shell::detail
