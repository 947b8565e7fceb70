#include "backend/gtk/permission_prompt.h"

#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backend/gtk/gobject_ptr.h"
#include "backend/notification_policy.h"
#include "backend/permission_policy.h"
#include "platform/files.h"
#include "platform/translation.h"

namespace lumex::backend::gtk {

namespace {

constexpr const char* kPromptsKey = "lumex-permission-prompts";  // on the view: its Prompts

enum Response { kAllow = 1, kDeny, kForget, kClose };

// The remembered answers, shared by every window and written to the file at each change.
class Answers {
 public:
  static Answers& get(const Host& host) {
    static Answers* answers = new Answers(host.website_data().permissions);  // process lifetime
    return *answers;
  }

  PermissionStore& store() { return store_; }

  // Writes the file whole into a new file renamed over the old one, so a crash leaves either.
  void save() const {
    if (path_.empty()) return;
    if (auto why = platform::replace_file(path_, store_.to_json())) {
      g_warning("cannot keep the permission answers in %s: %s", path_.c_str(), why->c_str());
    }
  }

 private:
  explicit Answers(std::string path) : path_(std::move(path)) {
    gchar* raw = nullptr;
    gsize size = 0;
    if (!path_.empty() && g_file_get_contents(path_.c_str(), &raw, &size, nullptr)) {
      const GCharPtr text(raw);
      store_ = PermissionStore::from_json(std::string_view(text.get(), size));
    }
  }

  std::string path_;
  PermissionStore store_;
};

// A request waiting for the user's answer.
struct Pending {
  GObjectPtr<WebKitPermissionRequest> request;
  std::string page;                   // the address of the page that asked
  std::vector<PermissionKind> kinds;  // everything it asked for
};

// A view's prompts: the bar, the requests waiting for it (the first one is shown) and the
// remembered answers already shown since the start.
struct Prompts {
  const Host* host = nullptr;
  GObjectPtr<GtkWidget> bar;  // held, so it stays safe to use after the window is destroyed
  GtkWidget* label = nullptr;
  GtkWidget* allow = nullptr;
  GtkWidget* deny = nullptr;
  GtkWidget* forget = nullptr;
  GtkWidget* close = nullptr;
  std::deque<Pending> waiting;
  // The notice of a remembered answer, while it shows.
  std::string notice_origin;
  std::vector<PermissionKind> notice_kinds;
  std::set<std::pair<std::string, PermissionKind>> noticed;

  Prompts() = default;
  Prompts(const Prompts&) = delete;
  Prompts& operator=(const Prompts&) = delete;
  // The view is gone: no request outlives it unanswered.
  ~Prompts() { settle_all(); }

  PermissionStore& store() const { return Answers::get(*host).store(); }

  // Denies every waiting request and hides the bar: the page that asked went away.
  void settle_all() {
    auto requests = std::move(waiting);
    waiting.clear();
    for (Pending& pending : requests) webkit_permission_request_deny(pending.request.get());
    hide();
  }

  void hide() {
    notice_origin.clear();
    notice_kinds.clear();
    if (bar != nullptr) gtk_widget_hide(bar.get());
  }

  // Settles the waiting requests that earlier answers now decide, then shows the question of the
  // first one left, or hides the bar when none waits.
  void show_next() {
    const std::optional<Url> app = host->application_location();
    while (!waiting.empty()) {
      const Pending& first = waiting.front();
      const PermissionDecision decision = decide_permission(store(), first.page, first.kinds, app);
      if (decision.answer == PermissionAnswer::Ask) {
        notice_origin.clear();
        notice_kinds.clear();
        show(permission_prompt_text(decision.origin, decision.to_ask), true, GTK_MESSAGE_QUESTION);
        return;
      }
      Pending settled = std::move(waiting.front());
      waiting.pop_front();
      settle(settled.request.get(), decision.answer == PermissionAnswer::Allow);
    }
    if (notice_origin.empty()) hide();
  }

  // After a remembered answer settled a request: says so, once per origin and kind since the
  // start, while no question is showing.
  void notice(const std::string& origin, const std::vector<PermissionKind>& kinds, bool allowed) {
    if (!waiting.empty()) return;
    std::vector<PermissionKind> fresh;
    for (const PermissionKind kind : kinds) {
      if (noticed.emplace(origin, kind).second) fresh.push_back(kind);
    }
    if (fresh.empty()) return;
    notice_origin = origin;
    notice_kinds = std::move(fresh);
    show(permission_remembered_text(origin, notice_kinds, allowed), false, GTK_MESSAGE_INFO);
  }

  void show(const std::string& text, bool question, GtkMessageType type) {
    if (bar == nullptr || gtk_widget_in_destruction(bar.get())) return;
    gtk_label_set_text(GTK_LABEL(label), text.c_str());
    gtk_info_bar_set_message_type(GTK_INFO_BAR(bar.get()), type);
    gtk_widget_set_visible(allow, question);
    gtk_widget_set_visible(deny, question);
    gtk_widget_set_visible(forget, !question);
    gtk_widget_set_visible(close, !question);
    for (GtkWidget* button : {allow, deny, forget}) {
      atk_object_set_description(gtk_widget_get_accessible(button), text.c_str());
    }
    gtk_widget_show(bar.get());
  }

  // The user answered the question shown. The answer may settle other requests waiting for the
  // same thing.
  void answer(bool allowed) {
    if (waiting.empty()) return;
    Pending first = std::move(waiting.front());
    waiting.pop_front();
    const PermissionDecision decision =
        decide_permission(store(), first.page, first.kinds, host->application_location());
    if (decision.answer == PermissionAnswer::Ask) {
      remember_answer(store(), decision.origin, decision.to_ask, allowed);
      Answers::get(*host).save();
      // Just answered: no notice of it in this run.
      for (const PermissionKind kind : decision.to_ask) noticed.emplace(decision.origin, kind);
    }
    // Answered in another window meanwhile: a Deny here still refuses this request.
    settle(first.request.get(), allowed && decision.answer != PermissionAnswer::Deny);
    show_next();
  }

  // Takes the shown remembered answer back.
  void forget_noticed() {
    bool changed = false;
    for (const PermissionKind kind : notice_kinds) changed |= store().forget(notice_origin, kind);
    if (changed) Answers::get(*host).save();
    hide();
  }

  static void settle(WebKitPermissionRequest* request, bool allowed) {
    if (allowed) {
      webkit_permission_request_allow(request);
    } else {
      webkit_permission_request_deny(request);
    }
  }
};

Prompts* prompts_of(WebKitWebView* view) {
  return static_cast<Prompts*>(g_object_get_data(G_OBJECT(view), kPromptsKey));
}

// The kinds a request asks for; none for the kinds no one is asked about.
std::vector<PermissionKind> kinds_of(WebKitPermissionRequest* request) {
  std::vector<PermissionKind> kinds;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_audio_device(media)) {
      kinds.push_back(PermissionKind::Microphone);
    }
    if (webkit_user_media_permission_is_for_display_device(media)) {
      kinds.push_back(PermissionKind::Screen);
    } else if (webkit_user_media_permission_is_for_video_device(media)) {
      kinds.push_back(PermissionKind::Camera);
    }
  } else if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
    kinds.push_back(PermissionKind::Location);
  } else if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
    kinds.push_back(PermissionKind::Clipboard);
  }
  return kinds;
}

// The request carries no origin: the view's page is the one that asks. The engine refuses a frame
// of another origin by itself unless the page delegated the permission to it (an `allow`
// attribute), in which case the page answers for the frame, as in a browser.
gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  Prompts* self = prompts_of(view);
  if (self == nullptr) return FALSE;
  const char* uri = webkit_web_view_get_uri(view);
  const std::string page = uri != nullptr ? uri : "";
  const std::optional<Url> app = self->host->application_location();
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    Prompts::settle(request, may_notify(page, app));
    return TRUE;
  }
  // Asked before capture devices are listed: their names only once a device was allowed.
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
    Prompts::settle(request, may_list_devices(self->store(), page, app));
    return TRUE;
  }
  std::vector<PermissionKind> kinds = kinds_of(request);
  if (kinds.empty()) {
    // Pointer lock, media keys, storage access: the engine's own answer for the application's
    // pages (it refuses them), a refusal for every other page.
    if (is_own_page(page, app)) return FALSE;
    Prompts::settle(request, false);
    return TRUE;
  }
  const PermissionDecision decision = decide_permission(self->store(), page, kinds, app);
  switch (decision.answer) {
    case PermissionAnswer::Allow:
    case PermissionAnswer::Deny: {
      const bool allowed = decision.answer == PermissionAnswer::Allow;
      Prompts::settle(request, allowed);
      // A foreign page is refused quietly; an own page hears that an earlier answer counted.
      if (!decision.origin.empty()) self->notice(decision.origin, decision.remembered, allowed);
      return TRUE;
    }
    case PermissionAnswer::Ask:
      break;
  }
  if (self->waiting.size() >= kMaxWaitingPermissionRequests) {
    Prompts::settle(request, false);
    return TRUE;
  }
  self->waiting.push_back(
      Pending{adopt(WEBKIT_PERMISSION_REQUEST(g_object_ref(request))), page, std::move(kinds)});
  if (self->waiting.size() == 1) self->show_next();
  return TRUE;
}

// The query names the asking document's origin.
gboolean on_query_permission(WebKitWebView* view, WebKitPermissionStateQuery* query, gpointer) {
  Prompts* self = prompts_of(view);
  if (self == nullptr) return FALSE;
  WebKitSecurityOrigin* origin = webkit_permission_state_query_get_security_origin(query);
  GCharPtr text(origin != nullptr ? webkit_security_origin_to_string(origin) : nullptr);
  const char* name = webkit_permission_state_query_get_name(query);
  const auto state =
      permission_query_state(self->store(), text != nullptr ? text.get() : "",
                             name != nullptr ? name : "", self->host->application_location());
  if (!state) return FALSE;
  switch (*state) {
    case PermissionState::Granted:
      webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_GRANTED);
      break;
    case PermissionState::Denied:
      webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_DENIED);
      break;
    case PermissionState::Prompt:
      webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_PROMPT);
      break;
  }
  return TRUE;
}

// A new document, or none: what the old page asked for is refused and its notice goes.

void on_response(GtkInfoBar*, int response, gpointer data) {
  auto* self = static_cast<Prompts*>(g_object_get_data(G_OBJECT(data), kPromptsKey));
  if (self == nullptr) return;
  switch (response) {
    case kAllow:
      return self->answer(true);
    case kDeny:
      return self->answer(false);
    case kForget:
      return self->forget_noticed();
    case kClose:
      return self->hide();
    default:
      return;
  }
}

GtkWidget* add_button(GtkInfoBar* bar, std::string_view label, int response) {
  return gtk_info_bar_add_button(bar, platform::tr(std::string(label).c_str()), response);
}

}  // namespace

void connect_permission_prompts(WebKitWebView* view, GtkBox* box, const Host& host) {
  auto* self = new Prompts;
  self->host = &host;
  GtkWidget* bar = gtk_info_bar_new();
  self->bar = adopt(GTK_WIDGET(g_object_ref_sink(bar)));
  // Shown with a question, not with the window.
  gtk_widget_set_no_show_all(bar, TRUE);
  self->label = gtk_label_new("");
  gtk_label_set_line_wrap(GTK_LABEL(self->label), TRUE);
  gtk_label_set_xalign(GTK_LABEL(self->label), 0);
  gtk_widget_show(self->label);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar))), self->label);
  // No default button: a key meant for the page must never answer the question.
  self->deny = add_button(GTK_INFO_BAR(bar), kPermissionDenyLabel, kDeny);
  self->allow = add_button(GTK_INFO_BAR(bar), kPermissionAllowLabel, kAllow);
  self->forget = add_button(GTK_INFO_BAR(bar), kPermissionForgetLabel, kForget);
  gtk_widget_set_tooltip_text(self->forget,
                              platform::tr(std::string(kPermissionForgetTip).c_str()));
  self->close = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_button_set_relief(GTK_BUTTON(self->close), GTK_RELIEF_NONE);
  const std::string close_name(platform::tr(std::string(kPermissionCloseAccessibleName).c_str()));
  atk_object_set_name(gtk_widget_get_accessible(self->close), close_name.c_str());
  gtk_widget_set_tooltip_text(self->close, close_name.c_str());
  gtk_info_bar_add_action_widget(GTK_INFO_BAR(bar), self->close, kClose);
  // Disconnected when the view goes, since the bar may outlive it in the window.
  // Each shows with the question or the notice it belongs to.
  for (GtkWidget* button : {self->allow, self->deny, self->forget}) gtk_widget_hide(button);
  g_signal_connect_object(bar, "response", G_CALLBACK(on_response), view, GConnectFlags{});

  gtk_box_pack_start(box, bar, FALSE, FALSE, 0);
  gtk_box_reorder_child(box, bar, 0);
  g_object_set_data_full(G_OBJECT(view), kPromptsKey, self,
                         [](gpointer data) { delete static_cast<Prompts*>(data); });
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(view, "query-permission-state", G_CALLBACK(on_query_permission), nullptr);
}

void settle_permission_prompts(WebKitWebView* view) {
  if (Prompts* self = prompts_of(view)) self->settle_all();
}

}  // namespace lumex::backend::gtk
