#include "services.hpp"

namespace shell::gtk {

Status GioOpener::open_url(const std::string& url) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    std::string message = error ? error->message : "the address could not be opened";
    g_clear_error(&error);
    return fail(message);
  }
  return {};
}

}  // namespace shell::gtk
