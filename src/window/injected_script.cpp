#include "window/injected_script.hpp"

#include <nlohmann/json.hpp>

namespace voomi::window {

// Publishes the web app's address, and sends links and pop-ups that leave the current site to the
// default browser through open_url. Its helpers stay private to the closure.
const std::string_view kInjectedScriptTemplate = R"js((function () {
  window.__VOOMI_URL__ = __APP_URL__;

  var invoke = window.__voomiInvoke;

  function leavesSite(href) {
    var url;
    try {
      url = new URL(href, location.href);
    } catch (_) {
      return false;
    }
    if (url.host === location.host && (url.protocol === "http:" || url.protocol === "https:")) {
      return false;
    }
    try {
      invoke("open_url", { url: url.href }).catch(function () {});
    } catch (_) {}
    return true;
  }

  var pageOpen = window.open;
  window.open = function (address, target, features) {
    if (address && leavesSite(String(address))) return null;
    return pageOpen.call(window, address, target, features);
  };

  document.addEventListener("click", function (event) {
    var origin = event.target;
    if (!origin || typeof origin.closest !== "function") return;
    var link = origin.closest("a[href]");
    if (!link) return;
    if (link.target !== "_blank" && link.protocol !== "mailto:") return;
    if (leavesSite(link.href)) event.preventDefault();
  }, true);
})();
)js";

std::string prepare_injected_script(std::string_view app_url) {
  constexpr std::string_view kPlaceholder = "__APP_URL__";
  std::string script(kInjectedScriptTemplate);
  if (auto at = script.find(kPlaceholder); at != std::string::npos)
    script.replace(at, kPlaceholder.size(), nlohmann::json(std::string(app_url)).dump());
  return script;
}

}  // namespace voomi::window
