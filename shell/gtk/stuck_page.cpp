// A page that stops responding. WebKitGTK watches its web process only while it waits for it (an
// input event, a load); a script the program hands the page is not watched, so the window times
// the answers to its own scripts too. Either way the decisions are PageResponsiveness'.

#include "stuck_page.hpp"

#include <chrono>
#include <utility>

namespace shell::gtk {

namespace {

using Answer = detail::PageResponsiveness::Answer;
using Action = detail::PageResponsiveness::Action;

constexpr const char* kSelfKey = "voomi-stuck-page";

enum : gint { kWaitResponse = 1, kReloadResponse = 2 };

guint milliseconds_until(std::chrono::steady_clock::time_point due) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now()).count();
  return left > 0 ? static_cast<guint>(left) : 0;
}

}  // namespace

StuckPage::StuckPage(WebKitWebView* view, GtkWindow* parent, const std::string& program_name)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))),
      parent_(GTK_WINDOW(g_object_ref(parent))),
      title_(detail::stuck_page_title(program_name)) {
  g_object_set_data(G_OBJECT(view_), kSelfKey, this);
  g_signal_connect(view_, "notify::is-web-process-responsive", G_CALLBACK(on_engine_watch), this);
}

StuckPage::~StuckPage() {
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_set_data(G_OBJECT(view_), kSelfKey, nullptr);
  if (ask_timer_) g_source_remove(ask_timer_);
  if (probe_timer_) g_source_remove(probe_timer_);
  close_dialog();
  g_object_unref(parent_);
  g_object_unref(view_);
}

void StuckPage::on_engine_watch(WebKitWebView* view, GParamSpec*, gpointer self) {
  static_cast<StuckPage*>(self)->set_responding(webkit_web_view_get_is_web_process_responsive(view));
}

bool StuckPage::end_if_stuck(const std::string& address) {
  if (state_.on_action() == Action::HandToPage) return false;
  end_process(address);
  return true;
}

void StuckPage::evaluate(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, on_evaluated, GUINT_TO_POINTER(generation_));
  if (waiting_++ || probe_timer_) return;
  probe_again();
}

bool StuckPage::another_dialog_up() const {
  GList* toplevels = gtk_window_list_toplevels();
  bool found = false;
  for (GList* l = toplevels; l; l = l->next) {
    auto* shown = GTK_WINDOW(l->data);
    found |= GTK_WIDGET(shown) != dialog_ && gtk_window_get_transient_for(shown) == parent_ &&
             gtk_widget_get_visible(GTK_WIDGET(shown));
  }
  g_list_free(toplevels);
  return found;
}

void StuckPage::probe_again() {
  probe_timer_ = g_timeout_add_seconds(
      static_cast<guint>(detail::PageResponsiveness::kProbeTimeout.count()),
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<StuckPage*>(data);
        self->probe_timer_ = 0;
        if (!self->waiting_) return G_SOURCE_REMOVE;
        // A page waiting for the user's answer to one of its dialogs runs no script meanwhile.
        if (self->another_dialog_up())
          self->probe_again();
        else
          self->set_responding(false);
        return G_SOURCE_REMOVE;
      },
      this);
}

// Any answer, a thrown exception too, means the process runs scripts again.
void StuckPage::on_evaluated(GObject* view, GAsyncResult* result, gpointer generation) {
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr))
    g_object_unref(value);
  auto* self = static_cast<StuckPage*>(g_object_get_data(view, kSelfKey));
  if (!self || GPOINTER_TO_UINT(generation) != self->generation_) return;
  if (self->waiting_) --self->waiting_;
  if (self->probe_timer_ && !self->waiting_) {
    g_source_remove(self->probe_timer_);
    self->probe_timer_ = 0;
  }
  self->set_responding(true);
}

void StuckPage::set_responding(bool responding) {
  if (state_.set_responding(responding)) close_dialog();
  schedule_ask();
}

void StuckPage::schedule_ask() {
  if (ask_timer_) g_source_remove(ask_timer_);
  ask_timer_ = 0;
  auto due = state_.next_ask();
  if (!due) return;
  ask_timer_ = g_timeout_add(
      milliseconds_until(*due),
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<StuckPage*>(data);
        self->ask_timer_ = 0;
        if (self->state_.ask_now())
          self->ask();
        else
          self->schedule_ask();
        return G_SOURCE_REMOVE;
      },
      this);
}

void StuckPage::ask() {
  dialog_ = gtk_message_dialog_new(parent_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                   GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", title_.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog_), "%s",
                                           std::string(detail::kStuckPageText).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog_), title_.c_str());
  const std::string wait = "_" + std::string(detail::kWaitButton);
  const std::string reload = "_" + std::string(detail::kReloadButton);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog_), wait.c_str(), kWaitResponse, reload.c_str(), kReloadResponse, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_), kWaitResponse);
  g_signal_connect(dialog_, "destroy", G_CALLBACK(+[](GtkWidget* dialog, gpointer data) {
                     auto* self = static_cast<StuckPage*>(data);
                     if (self->dialog_ == dialog) self->dialog_ = nullptr;
                   }),
                   this);
  g_signal_connect(dialog_, "response", G_CALLBACK(+[](GtkDialog*, gint response, gpointer data) {
                     static_cast<StuckPage*>(data)->answered(response == kReloadResponse ? Answer::Reload
                                                                                          : Answer::Wait);
                   }),
                   this);
  gtk_widget_show(dialog_);
}

void StuckPage::answered(Answer answer) {
  close_dialog();
  if (state_.answered(answer) == Action::EndProcess) {
    end_process({});
    return;
  }
  if (answer == Answer::Reload) {
    webkit_web_view_reload(view_);  // it answered just before: a plain reload
    return;
  }
  schedule_ask();
}

void StuckPage::close_dialog() {
  if (!dialog_) return;
  GtkWidget* dialog = std::exchange(dialog_, nullptr);
  g_signal_handlers_disconnect_by_data(dialog, this);
  gtk_widget_destroy(dialog);
}

void StuckPage::end_process(const std::string& address) {
  const gchar* current = webkit_web_view_get_uri(view_);
  load_after_end_ = address.empty() ? std::string(current ? current : "") : address;
  webkit_web_view_terminate_web_process(view_);
}

std::optional<std::string> StuckPage::process_ended() {
  ++generation_;
  waiting_ = 0;
  if (probe_timer_) g_source_remove(probe_timer_);
  probe_timer_ = 0;
  state_.process_ended();
  close_dialog();
  schedule_ask();
  return std::exchange(load_after_end_, std::nullopt);
}

}  // namespace shell::gtk
