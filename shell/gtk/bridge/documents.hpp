#pragma once
// Which document a native function of the web-process extension was called in.

#include <JavaScriptCore/JavaScript.h>
#include <webkit2/webkit-web-extension.h>

namespace shell::gtk::bridge {

// True when the call runs in the document whose function was called (JavaScriptCore reports the
// function's own context as the current one) and that document is still its frame's: a function
// kept after its frame moved on belongs to a document that has gone.
inline bool is_current_document(WebKitFrame* frame) {
  JSCContext* running = jsc_context_get_current();
  JSCContext* document = webkit_frame_get_js_context_for_script_world(frame, webkit_script_world_get_default());
  bool current = running && running == document;
  if (document) g_object_unref(document);
  return current;
}

// The same for a function of JavaScriptCore's C interface, which runs in the context of the
// document that made it (`running`, the global object of the function's own realm, whoever
// called it). The frame's document is asked for in the C interface's terms, which looks it up;
// the interface above wraps it in a new object at each call, unless one is alive.
inline bool is_current_document(WebKitFrame* frame, JSContextRef running) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSGlobalContextRef document =
      webkit_frame_get_javascript_context_for_script_world(frame, webkit_script_world_get_default());
  G_GNUC_END_IGNORE_DEPRECATIONS
  return running && document && JSContextGetGlobalContext(running) == document;
}

}  // namespace shell::gtk::bridge
