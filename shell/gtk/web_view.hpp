#pragma once
// What the files of the web view's concerns share.

#include <webkit2/webkit2.h>

#include <string>

namespace shell::gtk {

// The address a request is for; empty when it has none.
inline std::string request_uri(WebKitURIRequest* request) {
  const gchar* uri = webkit_uri_request_get_uri(request);
  return uri ? uri : "";
}

}  // namespace shell::gtk
