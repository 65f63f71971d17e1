#include "app/command_line.hpp"

#include <utility>

namespace voomi::app {

namespace {

enum class Option { Help, Version };

struct OptionName {
  std::string_view name;
  Option option;
};

constexpr OptionName kOptions[] = {
    {"--help", Option::Help},
    {"-h", Option::Help},
    {"--version", Option::Version},
};

const OptionName* find_option(std::string_view name) {
  for (const auto& option : kOptions)
    if (option.name == name) return &option;
  return nullptr;
}

CommandLine fail(std::string message) { return {CommandLine::Action::Fail, {}, std::move(message)}; }

}  // namespace

CommandLine parse_command_line(std::span<const std::string> args) {
  CommandLine line;
  bool options_done = false, help = false, version = false;
  for (const auto& arg : args) {
    if (options_done || arg.size() < 2 || arg.front() != '-') {
      line.links.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    // The process serial number that the Mac's launcher may add when it opens the application
    // bundle: not the user's option, and not a link.
    if (arg.starts_with("-psn_")) continue;
    auto eq = arg.find('=');
    std::string_view name = std::string_view(arg).substr(0, eq);
    const OptionName* option = find_option(name);
    if (!option) return fail("unknown option '" + arg + "'");
    if (eq != std::string::npos) return fail("option '" + std::string(name) + "' takes no value");
    help |= option->option == Option::Help;
    version |= option->option == Option::Version;
  }
  // Asking about the program wins over running it, whatever else is on the line.
  if (help) return {CommandLine::Action::Help, {}, {}};
  if (version) return {CommandLine::Action::Version, {}, {}};
  return line;
}

std::string help_text(std::string_view program) {
  std::string p(program);
  return "Usage: " + p + " [OPTION]... [LINK]...\n" +
         "Voomi, your personal task planner, in its own window.\n"
         "\n"
         "Opens the Voomi window, or brings the running one back. A voomi: link such as\n"
         "voomi://week opens that page of Voomi.\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "      --version  show the version and exit\n";
}

std::string version_text(std::string_view product_name, std::string_view version) {
  return std::string(product_name) + " " + std::string(version) + "\n";
}

std::string usage_error_text(std::string_view program, std::string_view message) {
  std::string p(program);
  return p + ": " + std::string(message) + "\nTry '" + p + " --help' for more information.\n";
}

std::string program_name(std::string_view argv0) {
  auto slash = argv0.rfind('/');
  std::string_view name = slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1);
  return name.empty() ? std::string("voomi") : std::string(name);
}

}  // namespace voomi::app
