// A new window shows the startup look over its web view until its first page has painted. When a
// document of the main frame has been parsed, this waits for two animation frames of the page (the
// engine runs the second only once it has finished the frame of the first, for which, compositing,
// it may compile its shaders first, a quarter of a second or more) and then tells the program
// (kPaintedMessage).
// Only the first document of each web process that paints is told of: the window waits for one,
// and later pages of the process pay nothing. Nothing is added to the page: the engine's
// requestAnimationFrame, kept from before any script of the document ran, is called from here
// with functions no script can reach (a page that cancels the frames only has its window keep the
// startup look a moment longer).

#include "first_paint.hpp"

#include "protocol.hpp"

namespace shell::gtk::bridge {

namespace {

constexpr const char* kWaitKey = "voomi-first-paint";
bool reported = false;  // this process has told of a page

// What one wait holds: the page to tell, and the animation-frame function it began with.
struct Wait {
  GWeakRef page;
  JSCValue* request_frame;
  int frames_left;
};

void free_wait(gpointer data) {
  auto* wait = static_cast<Wait*>(data);
  g_weak_ref_clear(&wait->page);
  g_object_unref(wait->request_frame);
  delete wait;
}

void request_frame(Wait* wait);

void frame(gpointer data) {
  auto* wait = static_cast<Wait*>(data);
  if (--wait->frames_left > 0) {
    // The next frame's callback takes the wait over; this one's lets it go.
    auto* next = new Wait{{}, JSC_VALUE(g_object_ref(wait->request_frame)), wait->frames_left};
    GObject* page = static_cast<GObject*>(g_weak_ref_get(&wait->page));
    g_weak_ref_init(&next->page, page);
    if (page) g_object_unref(page);
    request_frame(next);
    return;
  }
  if (reported) return;  // another document's wait came first
  if (auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(&wait->page))) {
    reported = true;
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(kPaintedMessage, nullptr), nullptr, nullptr,
                                         nullptr);
    g_object_unref(page);
  }
}

// Takes `wait`: the callback owns it.
void request_frame(Wait* wait) {
  JSCContext* context = jsc_value_get_context(wait->request_frame);
  JSCValue* callback = jsc_value_new_function(context, nullptr, G_CALLBACK(frame), wait, free_wait, G_TYPE_NONE, 0);
  JSCValue* id = jsc_value_function_call(wait->request_frame, JSC_TYPE_VALUE, callback, G_TYPE_NONE);
  jsc_context_clear_exception(context);
  if (id) g_object_unref(id);
  g_object_unref(callback);
}

// Before any script of the document runs: the engine's own requestAnimationFrame, for the wait that
// begins once the document has been parsed (a later document's takes its place).
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (reported || !webkit_frame_is_main_frame(frame)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function = jsc_context_get_value(context, "requestAnimationFrame");
  if (function && jsc_value_is_function(function)) {
    auto* wait = new Wait{{}, JSC_VALUE(g_object_ref(function)), 2};
    g_weak_ref_init(&wait->page, page);
    g_object_set_data_full(G_OBJECT(page), kWaitKey, wait, free_wait);
  }
  if (function) g_object_unref(function);
  g_object_unref(context);
}

// A document that goes before its frames have come (the page moved on at once) never tells: the
// next document's wait does, then.
void document_loaded(WebKitWebPage* page, gpointer) {
  auto* wait = static_cast<Wait*>(g_object_steal_data(G_OBJECT(page), kWaitKey));
  if (reported || !wait) {
    if (wait) free_wait(wait);
    return;
  }
  request_frame(wait);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "document-loaded", G_CALLBACK(document_loaded), nullptr);
}

}  // namespace

void report_first_paint(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}

}  // namespace shell::gtk::bridge
