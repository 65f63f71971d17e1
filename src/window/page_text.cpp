#include "window/page_text.hpp"

#include "text/display_text.hpp"

namespace voomi::window {

std::string shown_text(std::string_view text) { return text::isolated(text::one_line(text)); }

}  // namespace voomi::window
