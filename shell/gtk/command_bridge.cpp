// The command bridge's native end: a page's call as the bridge extension sent it, put to the
// program, and answered exactly once.

#include <string_view>
#include <utility>

#include "admission.hpp"
#include "arguments.hpp"
#include "bridge/protocol.hpp"
#include "shell/command.hpp"
#include "window.hpp"

namespace shell::gtk {

void NativeWindow::on_call(WebKitUserMessage* message) {
  // The reply's bytes become the message's parameters as they are, without a copy.
  auto send = [message](bool ok, const std::string& json) {
    auto* bytes = new std::string(bridge::write_reply(ok, json));
    GVariant* parameters = g_variant_new_from_data(
        G_VARIANT_TYPE(bridge::kReplyType), bytes->data(), bytes->size(), TRUE,
        +[](gpointer data) { delete static_cast<std::string*>(data); }, bytes);
    webkit_user_message_send_reply(message, webkit_user_message_new(bridge::kCallMessage, parameters));
  };
  // A result and an error alike travel as JSON text, the error as a JSON string (a NUL in it is
  // escaped); bytes that are not UTF-8, which none of the program's texts hold, become U+FFFD.
  auto json_text = [](const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); };
  GVariant* parameters = webkit_user_message_get_parameters(message);
  std::optional<bridge::Call> fields;
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(bridge::kCallType))) {
    gsize length = 0;
    const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(parameters, &length, 1));
    fields = bridge::read_call(std::string_view(bytes ? bytes : "", bytes ? length : 0));
  }
  if (!fields) {
    send(false, json_text("malformed call"));
    return;
  }

  CommandCall call;
  call.name = fields->name;
  call.name_is_text = fields->flags & bridge::kNameIsText;
  if (fields->flags & bridge::kRawPayload)
    call.arguments = std::vector<std::uint8_t>(fields->payload.begin(), fields->payload.end());
  else
    std::visit([&](auto&& value) { call.arguments = std::move(value); }, detail::read_json_arguments(fields->payload));
  call.window = label_;
  call.webview = label_;
  call.origin = detail::call_origin(std::string(fields->address), std::string(fields->origin),
                                    fields->flags & bridge::kCurrentDocument);
  runtime_.command(call, [&](Reply reply) {
    if (reply)
      send(true, json_text(*reply));
    else
      send(false, json_text(reply.error()));
  });
}

}  // namespace shell::gtk
