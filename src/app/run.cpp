#include "app/run.hpp"

#include <cstdio>
#include <memory>
#include <thread>

#include "app/command_line.hpp"
#include "app/config.hpp"
#include "app/grant.hpp"
#include "app_links/app_links.hpp"
#include "navigation/main_window_actions.hpp"
#include "navigation/menu_bar.hpp"
#include "navigation/tray.hpp"
#include "reminders/delivery.hpp"
#include "reminders/reminders.hpp"
#include "web_auth/sign_in.hpp"
#include "window/commands.hpp"
#include "window/embedded_files.hpp"
#include "window/injected_script.hpp"
#include "window/main_window.hpp"
#include "shell/command.hpp"

namespace voomi::app {

struct SetupState {
  std::string injected_script;
  shell::Menu tray_menu;
};

namespace {

shell::Context make_context(const Config& config) {
  shell::Context context;
  context.product_name = config.product_name;
  context.version = config.version_text;
  context.identifier = config.identifier;
  context.assets = [](const std::string& key) { return embedded_file(key); };
  context.grant = make_grant(config.service_host);
  context.trusted_certificate = config.trusted_certificate;
  context.window_icon = window::window_icon();
  context.window_icons = window::window_icons();
  return context;
}

}  // namespace

shell::Result<shell::App> build_app(std::vector<std::string> launch_links) {
  const auto& config = app::config();
  if (!config) return std::unexpected(config.error());

  shell::Builder builder;
  builder.service(shell::DeepLinkService{config->deep_link_schemes})
      .service(shell::NotificationService{})
      .service(shell::OpenerService{})
      .service(shell::WindowStateService{".window-state.json", shell::kStateAll});
  builder.manage(std::make_shared<reminders::Reminders>());
  builder.manage(std::make_shared<web_auth::SessionSlot>());
  builder.menu(navigation::build_menu_bar)
      .on_menu_event(navigation::handle_menu_event)
      .commands(window::handle_command)
      .setup(setup)
      .on_window_event(navigation::handle_window_event);
  auto context = make_context(*config);
  context.launch_links = std::move(launch_links);
  return builder.build(std::move(context));
}

int run(std::span<const std::string> args) {
  auto program = program_name(args.empty() ? std::string_view() : std::string_view(args.front()));
  auto line = parse_command_line(args.empty() ? args : args.subspan(1));
  switch (line.action) {
    case CommandLine::Action::Help:
      std::fputs(help_text(program).c_str(), stdout);
      return 0;
    case CommandLine::Action::Version: {
      const auto& config = app::config();
      std::fputs(config ? version_text(config->product_name, config->version_text).c_str() : "", stdout);
      return config ? 0 : 1;
    }
    case CommandLine::Action::Fail:
      std::fputs(usage_error_text(program, line.message).c_str(), stderr);
      return kUsageStatus;
    case CommandLine::Action::Run:
      break;
  }
  auto app = build_app(std::move(line.links));
  if (!app) {
    std::fprintf(stderr, "error while starting Voomi: %s\n", app.error().message.c_str());
    return 1;
  }
  return app->run(on_run_event);
}

const std::vector<SetupStep>& setup_steps() {
  static const std::vector<SetupStep> steps = {
      {"prepare injected script",
       [](shell::AppHandle, SetupState& state) -> shell::Status {
         state.injected_script = window::prepare_injected_script(app::config()->app_url);
         return {};
       }},
      {"create main window",
       [](shell::AppHandle app, SetupState& state) -> shell::Status {
         auto window = window::create_main_window(app, state.injected_script);
         if (!window) return std::unexpected(window.error());
         return {};
       }},
      {"build tray menu",
       [](shell::AppHandle app, SetupState& state) -> shell::Status {
         auto menu = navigation::build_tray_menu(app, navigation::startup_tray_menu());
         if (!menu) return std::unexpected(menu.error());
         state.tray_menu = std::move(*menu);
         return {};
       }},
      {"create tray icon",
       [](shell::AppHandle app, SetupState& state) {
         return navigation::create_tray_icon(app, std::move(state.tray_menu));
       }},
      {"start reminder delivery",
       [](shell::AppHandle app, SetupState&) { return reminders::start_reminder_delivery(app); }},
      {"deliver launch links",
       [](shell::AppHandle app, SetupState&) -> shell::Status {
         app_links::deliver_launch_links(app);
         return {};
       }},
      {"subscribe to app links",
       [](shell::AppHandle app, SetupState&) -> shell::Status {
         app_links::subscribe_app_links(app);
         return {};
       }},
  };
  return steps;
}

shell::Status setup(shell::AppHandle app) {
  SetupState state;
  for (const auto& step : setup_steps())
    if (auto ok = step.run(app, state); !ok) return ok;
  return {};
}

void on_run_event(shell::AppHandle app, shell::RunEvent& event) {
  if (event.kind() == shell::RunEventKind::Reopen) navigation::show_main_window(app);
}

}  // namespace voomi::app
