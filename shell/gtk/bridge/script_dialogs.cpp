// The engine shows a page's alert(), confirm() and prompt() without saying which frame raised
// them. So each frame's three functions are replaced, before any of its scripts runs, by ones
// that put the frame's security origin (the engine's view of it, read in a script world of its
// own) in front of the message, with the program's token for this run; the program reads them
// off again (dialog_marker) and titles the dialog with that origin. The mark names the document
// too (a key no other document of the run has), so that the program can count each document's
// dialogs and stop showing those of one that floods the window. The page never sees the token,
// so it cannot claim another origin. The engine's own function is called from that script world
// at the call, so nothing here holds a function of the page's world: a held one would keep its
// document's global object, and with it the replacement and this record, alive for ever. A
// replacement kept after its document has gone from the frame shows nothing, so it cannot speak
// under the frame's next origin.

#include "script_dialogs.hpp"

#include <string>

#include "documents.hpp"
#include "protocol.hpp"

namespace shell::gtk::bridge {

namespace {

std::string& token() {
  static std::string value;
  return value;
}

WebKitScriptWorld* dialogs_world() {
  static WebKitScriptWorld* world = webkit_script_world_new_with_name("voomi-dialogs");
  return world;
}

struct Dialog {
  const char* name;
  GWeakRef frame;
  std::string document;
};

// A key for a new document: unique in this web process, and, by a random part, among the web
// processes of the run.
std::string next_document() {
  static const std::string process = [] {
    gchar* part = g_strdup_printf("%08x", g_random_int());
    std::string text = part;
    g_free(part);
    return text;
  }();
  static unsigned long long count = 0;
  return process + "-" + std::to_string(++count);
}

// The frame's security origin as the dialogs' world of its document sees it.
std::string origin_in(JSCContext* own) {
  std::string origin = "null";
  JSCValue* value = jsc_context_evaluate(own, "self.origin", -1);
  if (value && jsc_value_is_string(value)) {
    gchar* text = jsc_value_to_string(value);
    origin = text ? text : "null";
    g_free(text);
  }
  jsc_context_clear_exception(own);
  if (value) g_object_unref(value);
  return origin;
}

JSCValue* undefined_in(JSCContext* context) { return jsc_value_new_undefined(context); }

// The engine's answer, made again in the calling context: a boolean, a string, or null.
JSCValue* answer_in(JSCContext* context, JSCValue* answer) {
  if (!answer) return undefined_in(context);
  JSCValue* result;
  if (jsc_value_is_boolean(answer)) {
    result = jsc_value_new_boolean(context, jsc_value_to_boolean(answer));
  } else if (jsc_value_is_string(answer)) {
    gchar* text = jsc_value_to_string(answer);
    result = jsc_value_new_string(context, text);
    g_free(text);
  } else if (jsc_value_is_null(answer)) {
    result = jsc_value_new_null(context);
  } else {
    result = undefined_in(context);
  }
  g_object_unref(answer);
  return result;
}

std::string text_of(GPtrArray* args, guint i) {
  if (i >= args->len) return {};
  auto* value = static_cast<JSCValue*>(g_ptr_array_index(args, i));
  if (jsc_value_is_undefined(value)) return {};
  gchar* text = jsc_value_to_string(value);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

JSCValue* raise(GPtrArray* args, gpointer data) {
  auto* dialog = static_cast<Dialog*>(data);
  JSCContext* calling = jsc_context_get_current();
  auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&dialog->frame));
  if (!frame) return undefined_in(calling);
  if (!is_current_document(frame)) {
    g_object_unref(frame);
    return undefined_in(calling);
  }
  JSCContext* own = webkit_frame_get_js_context_for_script_world(frame, dialogs_world());
  g_object_unref(frame);
  if (!own) return undefined_in(calling);
  const std::string marked =
      std::string(kDialogMark) + token() + "\n" + origin_in(own) + "\n" + dialog->document + "\n" + text_of(args, 0);
  JSCValue* global = jsc_context_get_global_object(own);
  JSCValue* engine = jsc_value_object_get_property(global, dialog->name);
  JSCValue* answer = nullptr;
  if (engine && jsc_value_is_function(engine)) {
    // Only text crosses into the dialogs' world: prompt's default answer is read as text here.
    JSCValue* params[2] = {jsc_value_new_string(own, marked.c_str()), nullptr};
    guint count = 1;
    if (args->len > 1) params[count++] = jsc_value_new_string(own, text_of(args, 1).c_str());
    answer = jsc_value_function_callv(engine, count, params);
    for (guint i = 0; i < count; ++i) g_object_unref(params[i]);
  }
  jsc_context_clear_exception(own);
  if (engine) g_object_unref(engine);
  g_object_unref(global);
  g_object_unref(own);
  return answer_in(calling, answer);
}

void free_dialog(gpointer data) {
  auto* dialog = static_cast<Dialog*>(data);
  g_weak_ref_clear(&dialog->frame);
  delete dialog;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* global = jsc_context_get_global_object(context);
  const std::string document = next_document();
  for (const char* name : {"alert", "confirm", "prompt"}) {
    auto* dialog = new Dialog{name, {}, document};
    g_weak_ref_init(&dialog->frame, frame);
    JSCValue* replaced =
        jsc_value_new_function_variadic(context, name, G_CALLBACK(raise), dialog, free_dialog, JSC_TYPE_VALUE);
    jsc_value_object_set_property(global, name, replaced);
    g_object_unref(replaced);
  }
  jsc_context_clear_exception(context);
  g_object_unref(global);
  g_object_unref(context);
}

}  // namespace

void mark_script_dialogs(std::string value) {
  token() = std::move(value);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}

}  // namespace shell::gtk::bridge
