#pragma once
// A started program on the in-memory shell, and calls made the way the startup page makes them.

#include <gtest/gtest.h>

#include <string>

#include "app/run.hpp"
#include "shell/testing/recorder.hpp"

namespace voomi::testing {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto app = app::build_app();
    ASSERT_TRUE(app) << app.error().message;
    app_.emplace(std::move(*app));
    ASSERT_EQ(app_->run(app::on_run_event), 0);
    shell::testing::recorder().log.clear();
  }

  shell::AppHandle handle() const { return app_->handle(); }

  // `arguments` is JSON text, parsed with its key order kept.
  static shell::Reply invoke(const std::string& name, const std::string& arguments = "{}") {
    shell::CommandCall call;
    call.name = name;
    call.arguments = shell::Json::parse(arguments);
    call.window = "main";
    call.webview = "main";
    call.origin = shell::testing::page_origin("app://localhost/index.html");
    return shell::testing::call(std::move(call));
  }

  static std::string error_of(const shell::Reply& reply) { return reply ? "(success)" : reply.error(); }

  std::optional<shell::App> app_;
};

}  // namespace voomi::testing
