// The command bridge's page side, loaded into WebKit's web process. In every frame it defines
// window.__voomiInvoke(name, args) -> Promise; each call travels to the program with the address
// of the frame that made it, as the engine knows it: a page cannot claim another origin.

#include <webkit2/webkit-web-extension.h>

#include "protocol.hpp"

namespace {

using namespace shell::gtk::bridge;

// Kept by the native function of one frame's global object.
struct FrameTarget {
  GWeakRef page;
  GWeakRef frame;
};

struct PendingCall {
  JSCValue* resolve;
  JSCValue* reject;
};

constexpr const char* kPageSide = R"js((function (post) {
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var PromiseType = Promise;
  function invoke(name, args) {
    return new PromiseType(function (resolve, reject) {
      var payload;
      try {
        if (args instanceof ArrayBuffer) payload = new Uint8Array(args);
        else if (ArrayBuffer.isView(args)) payload = new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
        else payload = stringify(args === undefined ? {} : args);
        if (payload === undefined) payload = "null";
      } catch (error) {
        reject(String(error));
        return;
      }
      post(String(name), payload, function (json) { resolve(parse(json)); }, reject);
    });
  }
  Object.defineProperty(window, "__voomiInvoke", { value: invoke, writable: false, configurable: false });
}))js";

void settle(PendingCall* call, bool ok, const char* text) {
  JSCValue* target = ok ? call->resolve : call->reject;
  JSCValue* result = jsc_value_function_call(target, G_TYPE_STRING, text, G_TYPE_NONE);
  if (result) g_object_unref(result);
  g_object_unref(call->resolve);
  g_object_unref(call->reject);
  delete call;
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<PendingCall*>(data);
  GError* error = nullptr;
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error);
  if (!reply) {
    settle(call, false, error ? error->message : "the program did not answer");
    g_clear_error(&error);
    return;
  }
  GVariant* parameters = webkit_user_message_get_parameters(reply);
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(kReplyType))) {
    gboolean ok = FALSE;
    const gchar* text = nullptr;
    g_variant_get(parameters, "(b&s)", &ok, &text);
    settle(call, ok, text);
  } else {
    settle(call, false, "malformed reply");
  }
  g_object_unref(reply);
}

// post(name, payload, resolve, reject), called by the page side above.
void post(GPtrArray* args, gpointer data) {
  auto* target = static_cast<FrameTarget*>(data);
  if (args->len != 4) return;
  auto* name = static_cast<JSCValue*>(g_ptr_array_index(args, 0));
  auto* payload = static_cast<JSCValue*>(g_ptr_array_index(args, 1));
  auto* resolve = static_cast<JSCValue*>(g_ptr_array_index(args, 2));
  auto* reject = static_cast<JSCValue*>(g_ptr_array_index(args, 3));

  auto* call = new PendingCall{JSC_VALUE(g_object_ref(resolve)), JSC_VALUE(g_object_ref(reject))};
  auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(&target->page));
  auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&target->frame));
  if (!page || !frame) {
    if (page) g_object_unref(page);
    if (frame) g_object_unref(frame);
    settle(call, false, "the page is gone");
    return;
  }

  GVariant* body = nullptr;
  if (jsc_value_is_typed_array(payload)) {
    gsize length = 0;
    gpointer bytes = jsc_value_typed_array_get_data(payload, &length);
    body = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes, length, 1);
  } else {
    gchar* json = jsc_value_to_string(payload);
    body = g_variant_new_string(json);
    g_free(json);
  }
  gchar* call_name = jsc_value_to_string(name);
  const gchar* address = webkit_frame_get_uri(frame);
  GVariant* parameters =
      g_variant_new(kCallType, call_name, body, address ? address : "", webkit_frame_is_main_frame(frame));
  g_free(call_name);
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kCallMessage, parameters), nullptr, on_reply,
                                       call);
  g_object_unref(frame);
  g_object_unref(page);
}

void free_target(gpointer data) {
  auto* target = static_cast<FrameTarget*>(data);
  g_weak_ref_clear(&target->page);
  g_weak_ref_clear(&target->frame);
  delete target;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  auto* target = new FrameTarget;
  g_weak_ref_init(&target->page, page);
  g_weak_ref_init(&target->frame, frame);
  JSCValue* native =
      jsc_value_new_function_variadic(context, nullptr, G_CALLBACK(post), target, free_target, G_TYPE_NONE);
  JSCValue* install = jsc_context_evaluate(context, kPageSide, -1);
  if (install && jsc_value_is_function(install)) {
    JSCValue* done = jsc_value_function_call(install, JSC_TYPE_VALUE, native, G_TYPE_NONE);
    if (done) g_object_unref(done);
  }
  if (install) g_object_unref(install);
  g_object_unref(native);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
