#include "window/injected_script.hpp"

#include <nlohmann/json.hpp>

#include "injected_script_text.hpp"

namespace voomi::window {

const std::string_view kInjectedScriptTemplate = kInjectedScript;

std::string prepare_injected_script(std::string_view app_url) {
  constexpr std::string_view kPlaceholder = "__APP_URL__";
  std::string script(kInjectedScriptTemplate);
  if (auto at = script.find(kPlaceholder); at != std::string::npos)
    script.replace(at, kPlaceholder.size(), nlohmann::json(std::string(app_url)).dump());
  return script;
}

}  // namespace voomi::window
