#pragma once

#include <string>
#include <string_view>

namespace voomi::window {

// The script run at document start in the main frame of every page the main window loads. It
// holds the placeholder "__APP_URL__" once.
extern const std::string_view kInjectedScriptTemplate;

// The template with the placeholder replaced by `app_url` as a JSON string literal.
std::string prepare_injected_script(std::string_view app_url);

}  // namespace voomi::window
