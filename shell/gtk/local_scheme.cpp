// The program's local origin: its embedded files, served to the web view under its own scheme.

#include "gtk_backend.hpp"

namespace shell::gtk {

void GtkBackend::serve_local(WebKitURISchemeRequest* request) {
  std::string key = webkit_uri_scheme_request_get_path(request);
  if (key.empty() || key == "/") key = "/index.html";
  auto asset = runtime_->context().assets ? runtime_->context().assets(key) : std::nullopt;
  if (!asset) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s not found", key.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GBytes* bytes = g_bytes_new(asset->bytes.data(), asset->bytes.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(asset->bytes.size()));
  webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace shell::gtk
