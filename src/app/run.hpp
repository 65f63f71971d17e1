#pragma once
// The program's spine: start-up assembles the shell in a fixed order and hands the thread to the
// event loop; the setup step runs once when the loop is ready.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/builder.hpp"

namespace voomi::app {

// Start-up up to the built application: services, managed state, handlers, build. `launch_links`
// are the links the program was started with, for the shell to hand to the running instance.
shell::Result<shell::App> build_app(std::vector<std::string> launch_links = {});

// The entry point, with the process's arguments (the program name first): answers --help and
// --version, refuses what it cannot understand, or builds and runs; returns the process status.
int run(std::span<const std::string> args);

struct SetupState;
struct SetupStep {
  std::string_view name;
  std::function<shell::Status(shell::AppHandle, SetupState&)> run;
};

// The setup step's parts, in the order they run.
const std::vector<SetupStep>& setup_steps();
shell::Status setup(shell::AppHandle app);

void on_run_event(shell::AppHandle app, shell::RunEvent& event);

}  // namespace voomi::app
