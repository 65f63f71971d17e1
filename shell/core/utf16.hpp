#pragma once
// Text from a UTF-16 engine (Foundation, JavaScript) as the shell's UTF-8, unit for unit: nothing is
// cut at a NUL, and a lone surrogate, which UTF-8 cannot carry, becomes U+FFFD in its place.

#include <string>
#include <string_view>

namespace shell::detail {

std::string utf8_from_utf16(std::u16string_view text);
// False when the text holds a lone surrogate.
bool is_well_formed_utf16(std::u16string_view text);

}  // namespace shell::detail
