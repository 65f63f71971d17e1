#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace voomi::app {

// A semantic version: MAJOR.MINOR.PATCH[-PRE][+BUILD].
struct Version {
  unsigned long major = 0;
  unsigned long minor = 0;
  unsigned long patch = 0;
  std::string pre;
  std::string build;
  friend bool operator==(const Version&, const Version&) = default;
};

std::optional<Version> parse_version(std::string_view text);

}  // namespace voomi::app
