// The command bridge's page side, loaded into WebKit's web process. In every frame it defines
// window.__voomiInvoke(name, args) -> Promise (page_side.js). Each call travels to the program
// with what the engine knows of the document that made it: its address, its security origin, and
// whether that document is still there. A page cannot claim another document or origin.

#include <JavaScriptCore/JavaScript.h>
#include <webkit2/webkit-web-extension.h>

#include <optional>
#include <string>
#include <string_view>

#include "documents.hpp"
#include "first_paint.hpp"
#include "navigation_guard.hpp"
#include "page_side.hpp"  // kPageSide: page_side.js
#include "protocol.hpp"
#include "script_dialogs.hpp"

namespace {

using namespace shell::gtk::bridge;

// The call path speaks JavaScriptCore's C interface: the page side's arguments, its promise and
// the values that settle it are the engine's own, with no GObject wrapper made and dropped for
// each of them, no closure marshalling and no JavaScript closure per call (together they cost
// the web process more per call than the engine's own message with reply).

// Kept by the native function of one document's global object, as its private data.
struct DocumentTarget {
  GWeakRef page;
  GWeakRef frame;
};

// The promise of one call in flight: its resolve and reject functions, protected from the
// collector until the reply settles them, in the calling document's global context, retained
// until then.
struct PendingCall {
  JSGlobalContextRef context;
  JSObjectRef resolve;
  JSObjectRef reject;
};

PendingCall* pending(JSContextRef context, JSObjectRef resolve, JSObjectRef reject) {
  auto* call = new PendingCall{JSGlobalContextRetain(JSContextGetGlobalContext(context)), resolve, reject};
  JSValueProtect(call->context, resolve);
  JSValueProtect(call->context, reject);
  return call;
}

void settle(PendingCall* call, bool ok, JSValueRef value) {
  JSObjectCallAsFunction(call->context, ok ? call->resolve : call->reject, nullptr, 1, &value, nullptr);
  JSValueUnprotect(call->context, call->resolve);
  JSValueUnprotect(call->context, call->reject);
  JSGlobalContextRelease(call->context);
  delete call;
}

void fail(PendingCall* call, const char* text) {
  JSStringRef string = JSStringCreateWithUTF8CString(text);
  JSValueRef value = JSValueMakeString(call->context, string);
  JSStringRelease(string);
  settle(call, false, value);
}

// The reply's JSON text as a value, or null when it is not JSON. `null`, what every command of the
// program answers, needs no parser.
JSValueRef value_of_json(JSContextRef context, std::string_view json) {
  if (json == "null") return JSValueMakeNull(context);
  if (json.find('\0') != std::string_view::npos) return nullptr;  // JSON text holds none
  const std::string text(json);
  JSStringRef string = JSStringCreateWithUTF8CString(text.c_str());
  JSValueRef value = JSValueMakeFromJSONString(context, string);
  JSStringRelease(string);
  return value;
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<PendingCall*>(data);
  GError* error = nullptr;
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error);
  if (!reply) {
    fail(call, error ? error->message : "the program did not answer");
    g_clear_error(&error);
    return;
  }
  GVariant* parameters = webkit_user_message_get_parameters(reply);
  std::optional<Reply> answer;
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(kReplyType))) {
    gsize length = 0;
    const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(parameters, &length, 1));
    answer = read_reply(std::string_view(bytes ? bytes : "", bytes ? length : 0));
  }
  JSValueRef value = answer ? value_of_json(call->context, answer->json) : nullptr;
  if (value)
    settle(call, answer->ok, value);
  else
    fail(call, "malformed reply");
  g_object_unref(reply);
}

// A string's UTF-8 as a field of the call. The page side hands over well-formed text only (a name
// with a lone surrogate goes with replacement characters; JSON.stringify escapes one): the
// engine's conversion stops at a lone surrogate.
bool append_text(std::string& out, JSContextRef context, JSValueRef value) {
  const std::size_t begun = begin_field(out);
  if (JSValueIsString(context, value)) {
    JSStringRef string = JSValueToStringCopy(context, value, nullptr);
    const std::size_t room = JSStringGetMaximumUTF8CStringSize(string);
    out.resize(begun + room);
    const std::size_t written = JSStringGetUTF8CString(string, out.data() + begun, room);
    out.resize(begun + (written ? written - 1 : 0));  // without the terminating NUL
    JSStringRelease(string);
  }
  return end_field(out, begun);
}

bool append_bytes(std::string& out, JSContextRef context, JSObjectRef array) {
  const auto* start = static_cast<const char*>(JSObjectGetTypedArrayBytesPtr(context, array, nullptr));
  const std::size_t offset = JSObjectGetTypedArrayByteOffset(context, array, nullptr);  // not in the pointer
  const std::size_t length = JSObjectGetTypedArrayByteLength(context, array, nullptr);
  return append_field(out, start ? std::string_view(start + offset, length) : std::string_view());
}

void free_message(gpointer data) { delete static_cast<std::string*>(data); }

// post(name, name is text, payload, security origin, address, closed) -> Promise, called by
// page_side.js: payload is a Uint8Array for raw bytes, otherwise JSON text; the origin,
// the address and whether its window is closed are the document's, as the engine's own accessors
// gave them at the call.
JSValueRef post(JSContextRef context, JSObjectRef function, JSObjectRef, size_t count, const JSValueRef arguments[],
                JSValueRef* exception) {
  JSObjectRef resolve = nullptr;
  JSObjectRef reject = nullptr;
  JSObjectRef promise = JSObjectMakeDeferredPromise(context, &resolve, &reject, exception);
  if (!promise) return JSValueMakeUndefined(context);
  PendingCall* call = pending(context, resolve, reject);
  if (count != 6) {
    fail(call, "malformed call");
    return promise;
  }

  auto* target = static_cast<DocumentTarget*>(JSObjectGetPrivate(function));
  auto* page = target ? static_cast<WebKitWebPage*>(g_weak_ref_get(&target->page)) : nullptr;
  if (!page) {
    fail(call, "the page is gone");
    return promise;
  }
  // A document whose frame was removed, or that its frame has left, goes to the program as gone:
  // its call is refused there like any other that the grant does not admit. A removed frame keeps
  // its document, and the frame object still answers with it: the window says it is closed.
  auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&target->frame));
  const bool current = frame && !JSValueToBoolean(context, arguments[5]) && is_current_document(frame, context);
  if (frame) g_object_unref(frame);

  const bool raw = JSValueGetTypedArrayType(context, arguments[2], nullptr) == kJSTypedArrayTypeUint8Array;
  auto* message = new std::string(1, static_cast<char>((JSValueToBoolean(context, arguments[1]) ? kNameIsText : 0) |
                                                       (raw ? kRawPayload : 0) | (current ? kCurrentDocument : 0)));
  bool sized = append_text(*message, context, arguments[0]);
  sized = sized && (raw ? append_bytes(*message, context, JSValueToObject(context, arguments[2], nullptr))
                        : append_text(*message, context, arguments[2]));
  // The facts go only for a current document; otherwise both are empty.
  JSValueRef none = JSValueMakeUndefined(context);
  sized = sized && append_text(*message, context, current ? arguments[4] : none);
  sized = sized && append_text(*message, context, current ? arguments[3] : none);
  if (!sized) {
    delete message;
    g_object_unref(page);
    fail(call, "the call is too long");
    return promise;
  }
  GVariant* parameters =
      g_variant_new_from_data(G_VARIANT_TYPE(kCallType), message->data(), message->size(), TRUE, free_message, message);
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kCallMessage, parameters), nullptr, on_reply,
                                       call);
  g_object_unref(page);
  return promise;
}

void free_target(JSObjectRef function) {
  auto* target = static_cast<DocumentTarget*>(JSObjectGetPrivate(function));
  if (!target) return;
  g_weak_ref_clear(&target->page);
  g_weak_ref_clear(&target->frame);
  delete target;
}

// Native functions that are called (and carry a document's target): one class for all of them.
JSClassRef bridge_function_class() {
  static JSClassRef made = [] {
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "VoomiBridge";
    definition.callAsFunction = post;
    definition.finalize = free_target;
    return JSClassCreate(&definition);
  }();
  return made;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  // The document's context in the C interface's terms; the page side and its native function live
  // there. Its GObject counterpart would give no way to reach them.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSGlobalContextRef context = webkit_frame_get_javascript_context_for_script_world(frame, world);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!context) return;
  auto* target = new DocumentTarget;
  g_weak_ref_init(&target->page, page);
  g_weak_ref_init(&target->frame, frame);
  JSValueRef native = JSObjectMake(context, bridge_function_class(), target);
  JSStringRef source = JSStringCreateWithUTF8CString(kPageSide);
  JSValueRef install = JSEvaluateScript(context, source, nullptr, nullptr, 1, nullptr);
  JSStringRelease(source);
  JSObjectRef function =
      install && JSValueIsObject(context, install) ? JSValueToObject(context, install, nullptr) : nullptr;
  if (function && JSObjectIsFunction(context, function))
    JSObjectCallAsFunction(context, function, nullptr, 1, &native, nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* data) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
  shell::gtk::bridge::guard_main_frame_navigations(extension);
  shell::gtk::bridge::report_first_paint(extension);
  auto* token = const_cast<GVariant*>(data);
  shell::gtk::bridge::mark_script_dialogs(
      token && g_variant_is_of_type(token, G_VARIANT_TYPE_STRING) ? g_variant_get_string(token, nullptr) : "");
}
