#pragma once
// The program started on the in-memory shell, its start-up requests forgotten, with short ways to
// the records the navigation tests look at.

#include <string>
#include <vector>

#include "commands/fixture.hpp"

namespace voomi::navigation {

namespace st = shell::testing;

class StartedProgram : public voomi::testing::ProgramTest {
 protected:
  static st::Recorder& recorder() { return st::recorder(); }
  static st::WindowRecord& main_window() { return st::recorder().windows.at("main"); }
  static const std::vector<std::string>& log() { return st::recorder().log; }
};

}  // namespace voomi::navigation
