#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.hpp"
#include "shell/testing/recorder.hpp"

namespace voomi::app {
namespace {

namespace st = shell::testing;
using Action = CommandLine::Action;

TEST(CommandLine, ParsesOptionsAndLinks) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::vector<std::string> links;
    std::string message;
  };
  const Case cases[] = {
      {{}, Action::Run, {}, ""},
      {{"voomi://week"}, Action::Run, {"voomi://week"}, ""},
      {{"voomi://week", "voomi://month"}, Action::Run, {"voomi://week", "voomi://month"}, ""},
      {{"--help"}, Action::Help, {}, ""},
      {{"-h"}, Action::Help, {}, ""},
      {{"--version"}, Action::Version, {}, ""},
      // Help wins wherever it stands; a bad option anywhere fails the whole line.
      {{"--version", "--help"}, Action::Help, {}, ""},
      {{"voomi://week", "--version"}, Action::Version, {}, ""},
      {{"--bogus"}, Action::Fail, {}, "unknown option '--bogus'"},
      {{"-x"}, Action::Fail, {}, "unknown option '-x'"},
      {{"--help", "--bogus"}, Action::Fail, {}, "unknown option '--bogus'"},
      {{"--version=2"}, Action::Fail, {}, "option '--version' takes no value"},
      {{"--gapplication-service"}, Action::Fail, {}, "unknown option '--gapplication-service'"},
      // What the Mac's launcher may add to the line is neither an option nor a link.
      {{"-psn_0_12345", "voomi://week"}, Action::Run, {"voomi://week"}, ""},
      // After "--" everything is a link, even what looks like an option; "-" alone is an argument.
      {{"--", "--help"}, Action::Run, {"--help"}, ""},
      {{"-"}, Action::Run, {"-"}, ""},
      {{""}, Action::Run, {""}, ""},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    auto line = parse_command_line(c.args);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.links, c.links) << shown;
    EXPECT_EQ(line.message, c.message) << shown;
  }
}

TEST(CommandLine, ProgramNameIsTheLastPathComponent) {
  EXPECT_EQ(program_name("/usr/bin/voomi"), "voomi");
  EXPECT_EQ(program_name("voomi-local"), "voomi-local");
  EXPECT_EQ(program_name(""), "voomi");
}

// run() with a command line that only asks something answers without building the shell (so
// without a display or the session bus, and without reaching a running instance).
struct Answer {
  int status;
  std::string out, err;
  bool built;
};

Answer answer(std::vector<std::string> args) {
  st::recorder().log.clear();
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  int status = run(args);
  Answer a{status, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr(), false};
  for (const auto& entry : st::recorder().log) a.built |= entry == "build";
  return a;
}

TEST(CommandLine, VersionAndHelpAnswerWithoutStarting) {
  auto version = answer({"/usr/bin/voomi", "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Voomi 1.0.1\n");
  EXPECT_EQ(version.err, "");
  EXPECT_FALSE(version.built);

  auto help = answer({"/usr/bin/voomi", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: voomi [OPTION]... [LINK]...\n")) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos);
  EXPECT_NE(help.out.find("voomi://week"), std::string::npos);
  EXPECT_EQ(help.err, "");
  EXPECT_FALSE(help.built);
}

TEST(CommandLine, UnknownOptionIsAUsageError) {
  auto bad = answer({"/usr/bin/voomi", "--frobnicate"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "voomi: unknown option '--frobnicate'\nTry 'voomi --help' for more information.\n");
  EXPECT_FALSE(bad.built);
}

TEST(CommandLine, LaunchLinksReachTheProgram) {
  auto started = answer({"voomi", "voomi://week"});
  EXPECT_EQ(started.status, 0) << started.err;
  EXPECT_TRUE(started.built);
  // The links the program was started with are the deep-link service's launch links.
  EXPECT_EQ(st::recorder().launch_links, std::vector<std::string>{"voomi://week"});
}

}  // namespace
}  // namespace voomi::app
