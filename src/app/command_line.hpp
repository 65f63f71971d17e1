#pragma once
// The command line a desktop user expects: --help and --version answer and exit without touching a
// running instance; any other argument is a link to open (voomi://week), handed to the running
// instance or to the one that starts.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace voomi::app {

struct CommandLine {
  enum class Action { Run, Help, Version, Fail };
  Action action = Action::Run;
  std::vector<std::string> links;  // Run: the links to open, in order
  std::string message;             // Fail: what was wrong, for the user
};

// The exit status of a command line that cannot be understood.
inline constexpr int kUsageStatus = 2;

// `args` without the program name.
CommandLine parse_command_line(std::span<const std::string> args);

// What --help prints; `program` is the name the program was started by.
std::string help_text(std::string_view program);
// What --version prints.
std::string version_text(std::string_view product_name, std::string_view version);
// The whole message for a command line that failed.
std::string usage_error_text(std::string_view program, std::string_view message);

// The name to show for argv[0]: its last path component.
std::string program_name(std::string_view argv0);

}  // namespace voomi::app
