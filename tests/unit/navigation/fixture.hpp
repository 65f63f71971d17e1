#pragma once
// The program started on the in-memory shell, its start-up requests forgotten.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/run.hpp"
#include "shell/testing/recorder.hpp"

namespace voomi::navigation {

namespace st = shell::testing;

class StartedProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    auto app = app::build_app();
    ASSERT_TRUE(app) << app.error().message;
    app_.emplace(std::move(*app));
    ASSERT_EQ(app_->run(app::on_run_event), 0);
    st::recorder().log.clear();
  }

  shell::AppHandle handle() const { return app_->handle(); }
  static st::Recorder& recorder() { return st::recorder(); }
  static st::WindowRecord& main_window() { return st::recorder().windows.at("main"); }
  static const std::vector<std::string>& log() { return st::recorder().log; }

  std::optional<shell::App> app_;
};

}  // namespace voomi::navigation
