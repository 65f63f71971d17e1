#pragma once
// Glob patterns over plain strings: "*" stands for any run of characters (also none), "?" for
// exactly one; every other character stands for itself.

#include <string_view>

namespace glob {

bool matches(std::string_view pattern, std::string_view text) noexcept;

}  // namespace glob
