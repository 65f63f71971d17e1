#pragma once
// Failures cross the shell's seams as values, never as exceptions.

#include <expected>
#include <string>
#include <utility>

namespace shell {

struct Error {
  std::string message;
};

template <class T>
using Result = std::expected<T, Error>;
using Status = Result<void>;

inline std::unexpected<Error> fail(std::string message) { return std::unexpected<Error>(Error{std::move(message)}); }

}  // namespace shell
