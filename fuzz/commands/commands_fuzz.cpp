// Fuzzes the page's door: a command name and arguments, as any page could send them, through
// admission, dispatch, decoding and the bodies, on the in-memory shell.
//
// Input: the command name, a newline, then the arguments as JSON text (used as a raw byte payload
// when it is not JSON); the input's length picks the calling document. Every call must get exactly
// one reply, a refused call changes nothing, and only the startup page is admitted.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/run.hpp"
#include "reminders/reminders.hpp"
#include "shell/testing/recorder.hpp"

namespace {

namespace st = shell::testing;

shell::App& program() {
  static std::optional<shell::App> app = [] {
    auto built = voomi::app::build_app();
    if (!built || built->run(voomi::app::on_run_event) != 0) std::abort();
    return std::optional<shell::App>(std::move(*built));
  }();
  return *app;
}

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "command fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& app = program();
  auto& recorder = st::recorder();
  auto store = app.handle().state<voomi::reminders::Reminders>();

  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto newline = input.find('\n');
  shell::CommandCall call;
  call.name = input.substr(0, newline);
  const std::string arguments = newline == std::string::npos ? "" : input.substr(newline + 1);
  auto json = shell::Json::parse(arguments, nullptr, false);
  if (json.is_discarded()) {
    call.arguments = std::vector<std::uint8_t>(arguments.begin(), arguments.end());
  } else {
    call.arguments = std::move(json);
  }
  // The call comes from the startup page, a page of another site, the startup page after it has
  // gone (a function kept by another document), or a sandboxed startup page (an opaque origin).
  enum Source { kStartupPage, kOtherSite, kGoneDocument, kOpaqueOrigin };
  const auto source = static_cast<Source>(size % 4);
  call.window = call.webview = "main";
  call.origin = st::page_origin(source == kOtherSite ? "https://example.com/app" : "app://localhost/index.html");
  if (source == kGoneDocument) call.origin.current = false;
  if (source == kOpaqueOrigin) call.origin.security_origin = "null";
  const bool local = source == kStartupPage;

  const auto pending = store->pending();
  const auto opened = recorder.opened.size();
  const auto logged = recorder.log.size();

  int replies = 0;
  shell::Reply reply = nullptr;
  st::call_counting(call, [&](shell::Reply r) {
    ++replies;
    reply = std::move(r);
  });
  if (replies != 1) fault("a call did not get exactly one reply");
  if (!reply) {
    if (store->pending() != pending) fault("a failed call changed the reminders");
    if (recorder.opened.size() != opened) fault("a failed call opened an address");
    for (auto i = logged; i < recorder.log.size(); ++i)
      if (recorder.log[i].starts_with("tray.") || recorder.log[i].starts_with("window."))
        fault("a failed call changed a window or the tray");
  }
  if (!local && reply) fault("a call from another site, a gone document or an opaque origin was admitted");
  if ((source == kGoneDocument || source == kOpaqueOrigin) &&
      reply.error() != "Command " + call.name + " not allowed by ACL")
    fault("a call from a gone document or an opaque origin got past admission");
  // Keep the record small across millions of runs.
  if (recorder.log.size() > 10000) recorder.log.clear();
  if (recorder.opened.size() > 10000) recorder.opened.clear();
  return 0;
}
