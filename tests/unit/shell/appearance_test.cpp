#include "appearance.hpp"

#include <gtest/gtest.h>

namespace {

using shell::detail::color_scheme_from_portal;
using shell::detail::ColorScheme;
using shell::detail::prefers_dark_style;

TEST(Appearance, TheDesktopsColourSchemeDecidesWhereItStatesOne) {
  EXPECT_EQ(color_scheme_from_portal(0), ColorScheme::NoPreference);
  EXPECT_EQ(color_scheme_from_portal(1), ColorScheme::Dark);
  EXPECT_EQ(color_scheme_from_portal(2), ColorScheme::Light);
  EXPECT_EQ(color_scheme_from_portal(3), ColorScheme::NoPreference) << "a value of a later desktop";
  EXPECT_EQ(color_scheme_from_portal(0xFFFFFFFFu), ColorScheme::NoPreference);

  struct Case {
    std::optional<ColorScheme> desktop;
    bool toolkit_default;
    bool dark;
  };
  const Case cases[] = {
      {ColorScheme::Dark, false, true},
      {ColorScheme::Light, true, false},  // the desktop's word over the toolkit's file
      {ColorScheme::NoPreference, true, true},
      {ColorScheme::NoPreference, false, false},
      {std::nullopt, true, true},  // no portal: the toolkit's own setting
      {std::nullopt, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(prefers_dark_style(c.desktop, c.toolkit_default), c.dark)
        << (c.desktop ? static_cast<int>(*c.desktop) : -1) << " " << c.toolkit_default;
}

}  // namespace
