#pragma once
// Text from the page as the desktop's own surfaces show it (tray labels, the tray's title,
// notifications): one rule for all of them.

#include <string>
#include <string_view>

namespace voomi::window {

// The page's text in one line (text::one_line: breaks and tabs become spaces, other controls go, a
// NUL shows as U+FFFD), set apart from whatever the desktop shows beside it (text::isolated:
// right-to-left text and direction controls reorder nothing outside it).
std::string shown_text(std::string_view text);

}  // namespace voomi::window
