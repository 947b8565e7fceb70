/*
 * Shows downloads and site questions as rows of one vertical box that belongs to a web view. The
 * bar must be made first, since notices and questions find it through a weak reference on the
 * view. A download's first notice builds its row and later ones update it, found through a weak
 * reference on the download. Adding or closing a row ends in a layout pass that decides which rows
 * show and whether the bar does. Each row's state is freed by its widget's "destroy" signal, so
 * handlers must not touch it after destroying the row.
 */
#include "backend/gtk/download_bar.h"

#include <string>
#include <utility>

#include "backend/download_limit.h"
#include "backend/download_policy.h"
#include "backend/gtk/gobject_ptr.h"
#include "platform/translation.h"

namespace lumex::backend::gtk {

namespace {

constexpr const char* kBarKey = "lumex-download-bar";  // on the view: a weak reference to its bar
constexpr const char* kBarDataKey = "lumex-bar";       // on the bar: its Bar
constexpr const char* kRowKey = "lumex-download-row";  // on a download: a weak reference to its row
constexpr const char* kRowDataKey = "lumex-row";       // on a row's widget: its Row
constexpr const char* kQuestionKey = "lumex-question";  // on a question's widget: its Question
// The least width in pixels; the label beside it takes the space left over.
constexpr int kProgressWidth = 160;
constexpr int kMaxTextLines = 2;

// The bar's own parts: the last line, counting the rows that do not show.
struct Bar {
  // Always a child of the bar, even while hidden, so walks over the children have to tell it from
  // the rows.
  GtkWidget* more = nullptr;
  GtkWidget* more_label = nullptr;
};

// One download's row: an info bar in the window's style.
struct Row {
  GtkWidget* bar = nullptr;  // the whole notice bar
  GtkWidget* row = nullptr;  // this row's info bar
  GtkWidget* label = nullptr;
  GtkWidget* progress = nullptr;
  GtkWidget* cancel = nullptr;
  GtkWidget* close = nullptr;
  // Follows the last notice; "Close Finished" removes just the rows where this is false.
  bool running = true;
  // Weak, so that a row left open does not keep its download alive.
  GWeakRef download{};

  // Initialised empty so that the destructor can clear it whether or not a download was ever set.
  Row() { g_weak_ref_init(&download, nullptr); }
  ~Row() { g_weak_ref_clear(&download); }
  Row(const Row&) = delete;
  Row& operator=(const Row&) = delete;
};

// A site's question, answered once.
struct Question {
  GtkWidget* bar = nullptr;
  // Emptied once the answer is taken; a function still here when the row is destroyed means nobody
  // has answered.
  std::function<void(bool)> answered;
};

// GLib records the address of a GWeakRef, so it must stay where it was initialised: it is
// allocated on the heap, cannot be copied, and is cleared before its memory goes.
struct WeakRef {
  GWeakRef ref{};
  explicit WeakRef(gpointer object) { g_weak_ref_init(&ref, object); }
  ~WeakRef() { g_weak_ref_clear(&ref); }
  WeakRef(const WeakRef&) = delete;
  WeakRef& operator=(const WeakRef&) = delete;
};

// Has the shape of a GDestroyNotify. T must be the very type that was stored, since the pointer
// arrives untyped.
template <class T>
void delete_data(gpointer data) {
  delete static_cast<T*>(data);
}

// The object a weak reference stored under `key` on `owner` points to, or nothing when there is
// none or it is gone.
template <class T>
GObjectPtr<T> weak_data(gpointer owner, const char* key) {
  // g_weak_ref_get returns a strong reference, so the object cannot go away while the caller holds
  // the result.
  auto* weak = static_cast<WeakRef*>(g_object_get_data(G_OBJECT(owner), key));
  return GObjectPtr<T>(weak != nullptr ? static_cast<T*>(g_weak_ref_get(&weak->ref)) : nullptr);
}

// The owner frees the WeakRef when it is finalised, or when another one is stored under the same
// key; the object pointed to is not kept alive.
void set_weak_data(gpointer owner, const char* key, gpointer object) {
  g_object_set_data_full(G_OBJECT(owner), key, new WeakRef(object), delete_data<WeakRef>);
}

// The name doubles as the tooltip. An unchanged name returns early, because every notice of a
// running download comes through here.
void set_accessible_name(GtkWidget* widget, const std::string& name) {
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  if (g_strcmp0(atk_object_get_name(accessible), name.c_str()) == 0) return;
  atk_object_set_name(accessible, name.c_str());
  gtk_widget_set_tooltip_text(widget, name.c_str());
}

// A notice's text: wrapped anywhere (a name may have no spaces) and cut after a few lines, so
// that no text makes the window wider or taller.
GtkWidget* notice_label() {
  GtkWidget* label = gtk_label_new("");
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  // The line limit has an effect only on a label that both wraps and ellipsizes, so the calls
  // above belong with it.
  gtk_label_set_lines(GTK_LABEL(label), kMaxTextLines);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  return label;
}

void set_notice_text(GtkWidget* label, const std::string& text) {
  if (g_strcmp0(gtk_label_get_text(GTK_LABEL(label)), text.c_str()) == 0) return;
  gtk_label_set_text(GTK_LABEL(label), text.c_str());
  gtk_widget_set_tooltip_text(label, text.c_str());  // the whole text, when it is cut
}

// Only for a widget made by download_bar_new: lay_out uses the result without a check.
Bar* bar_of(GtkWidget* bar) {
  return static_cast<Bar*>(g_object_get_data(G_OBJECT(bar), kBarDataKey));
}

// Questions are kept at the front, so their count is also the index of the first download row:
// with questions at 0 and 1, a new download goes to 2.
int question_count(GtkWidget* bar) {
  GListPtr children(gtk_container_get_children(GTK_CONTAINER(bar)));
  int count = 0;
  for (GList* it = children.get(); it != nullptr; it = it->next) {
    if (g_object_get_data(G_OBJECT(it->data), kQuestionKey) != nullptr) ++count;
  }
  return count;
}

// Shows the first rows (questions, then the newest downloads) and counts the rest on the last
// line; hides the bar when it has none.
void lay_out(GtkWidget* bar) {
  // Call this after every change of the rows; it works everything out afresh from the box's
  // children and keeps no count between calls.
  Bar* parts = bar_of(bar);
  gtk_box_reorder_child(GTK_BOX(bar), parts->more, -1);
  int shown = 0;
  int hidden = 0;
  GListPtr children(gtk_container_get_children(GTK_CONTAINER(bar)));
  for (GList* it = children.get(); it != nullptr; it = it->next) {
    auto* child = static_cast<GtkWidget*>(it->data);
    if (child == parts->more) continue;
    // With one question and four downloads, the question and the two newest downloads show, and
    // the last line counts two hidden.
    const bool show = shown < kMaxNoticeRows;
    (show ? shown : hidden) += 1;
    gtk_widget_set_visible(child, show);
  }
  if (hidden > 0) set_notice_text(parts->more_label, more_downloads_notice(hidden));
  gtk_widget_set_visible(parts->more, hidden > 0);
  gtk_widget_set_visible(bar, shown > 0);
}

// Only asks the engine to stop. The row keeps its look until a later notice says that the download
// is no longer running.
void on_cancel(GtkButton*, gpointer data) {
  auto* row = static_cast<Row*>(data);
  GObjectPtr<WebKitDownload> download(static_cast<WebKitDownload*>(g_weak_ref_get(&row->download)));
  if (download) webkit_download_cancel(download.get());
}

void on_close(GtkButton*, gpointer data) {
  auto* row = static_cast<Row*>(data);
  // Read before the row is destroyed, as `row` is freed by then and the layout still needs the
  // bar.
  GtkWidget* bar = row->bar;
  gtk_widget_destroy(row->row);  // frees `row`
  lay_out(bar);
}

// Closes every row whose download has ended, shown or not.
void on_close_finished(GtkButton*, gpointer data) {
  auto* bar = static_cast<GtkWidget*>(data);
  // The list is a copy of the children, so destroying rows on the way does not disturb the walk.
  GListPtr children(gtk_container_get_children(GTK_CONTAINER(bar)));
  for (GList* it = children.get(); it != nullptr; it = it->next) {
    // Null for questions and for the counting line, which therefore stay.
    auto* row = static_cast<Row*>(g_object_get_data(G_OBJECT(it->data), kRowDataKey));
    if (row != nullptr && !row->running) gtk_widget_destroy(row->row);
  }
  lay_out(bar);
}

GtkWidget* more_line(GtkWidget* bar, Bar* parts) {
  parts->more = gtk_info_bar_new();
  gtk_info_bar_set_message_type(GTK_INFO_BAR(parts->more), GTK_MESSAGE_OTHER);
  GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  parts->more_label = notice_label();
  gtk_box_pack_start(GTK_BOX(line), parts->more_label, TRUE, TRUE, 0);
  GtkWidget* close = gtk_button_new_with_label(platform::tr(kCloseFinishedLabel));
  gtk_widget_set_valign(close, GTK_ALIGN_CENTER);
  g_signal_connect(close, "clicked", G_CALLBACK(on_close_finished), bar);
  gtk_box_pack_start(GTK_BOX(line), close, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(parts->more))), line);
  // The bar is left out of show_all, so the line's inner widgets are shown here; afterwards
  // lay_out needs to switch only the line itself.
  gtk_widget_show_all(parts->more);
  return parts->more;
}

void on_row_destroyed(GtkWidget*, gpointer data) { delete static_cast<Row*>(data); }

// Builds the row with all its controls; show_download_notice then fills in the text and picks
// which of them show. The returned Row belongs to its widget and is valid until that is destroyed.
Row* make_row(GtkWidget* bar, WebKitDownload* download) {
  auto* row = new Row;
  row->bar = bar;
  g_weak_ref_set(&row->download, download);
  row->row = gtk_info_bar_new();
  GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  row->label = notice_label();
  gtk_label_set_selectable(GTK_LABEL(row->label), TRUE);
  gtk_box_pack_start(GTK_BOX(line), row->label, TRUE, TRUE, 0);
  row->progress = gtk_progress_bar_new();
  gtk_widget_set_size_request(row->progress, kProgressWidth, -1);
  gtk_widget_set_valign(row->progress, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(line), row->progress, FALSE, FALSE, 0);
  row->cancel = gtk_button_new_with_mnemonic(platform::tr(kDownloadCancelLabel));
  gtk_widget_set_valign(row->cancel, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(line), row->cancel, FALSE, FALSE, 0);
  row->close = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_button_set_relief(GTK_BUTTON(row->close), GTK_RELIEF_NONE);
  gtk_widget_set_valign(row->close, GTK_ALIGN_CENTER);
  set_accessible_name(row->close, platform::tr(kNoticeCloseAccessibleName));
  gtk_box_pack_start(GTK_BOX(line), row->close, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(row->row))), line);
  g_signal_connect(row->cancel, "clicked", G_CALLBACK(on_cancel), row);
  g_signal_connect(row->close, "clicked", G_CALLBACK(on_close), row);
  // The one place a Row is freed, whether its close button, "Close Finished" or the end of the
  // whole bar destroys the widget.
  g_signal_connect(row->row, "destroy", G_CALLBACK(on_row_destroyed), row);
  gtk_box_pack_start(GTK_BOX(bar), row->row, FALSE, FALSE, 0);
  // The newest download comes first, under the questions.
  gtk_box_reorder_child(GTK_BOX(bar), row->row, question_count(bar));
  gtk_widget_show_all(row->row);
  // Stored without a destroy function, since the "destroy" handler already deletes the Row and a
  // second owner would free it twice.
  g_object_set_data(G_OBJECT(row->row), kRowDataKey, row);
  set_weak_data(download, kRowKey, row->row);
  lay_out(bar);
  return row;
}

// Accept answers true; any other response answers false.
void on_question_response(GtkInfoBar* widget, int response, gpointer data) {
  auto* question = static_cast<Question*>(data);
  GtkWidget* bar = question->bar;
  // Taken before the row goes, so that its going does not answer a second time.
  auto answered = std::exchange(question->answered, nullptr);
  gtk_widget_destroy(GTK_WIDGET(widget));  // frees `question`
  lay_out(bar);
  // Called last, when the row is gone and the bar laid out again, so a callback that asks another
  // question finds the bar settled.
  if (answered) answered(response == GTK_RESPONSE_ACCEPT);
}

// A question that goes away unanswered, for example with its window, counts as refused, so whoever
// asked still gets an answer.
void on_question_destroyed(GtkWidget*, gpointer data) {
  auto* question = static_cast<Question*>(data);
  if (question->answered) question->answered(false);
  delete question;
}

}  // namespace

// The view gets only a weak reference to the bar, so the caller must put the returned widget into
// a container to keep it. Until this has run for a view, its notices are dropped and its questions
// turned down.
GtkWidget* download_bar_new(WebKitWebView* view) {
  GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // Shown with its first row, not with the window.
  gtk_widget_set_no_show_all(bar, TRUE);
  auto* parts = new Bar;
  // Must be in place before the first row is added, because adding one runs lay_out, which reads
  // these parts.
  g_object_set_data_full(G_OBJECT(bar), kBarDataKey, parts, delete_data<Bar>);
  gtk_box_pack_start(GTK_BOX(bar), more_line(bar, parts), FALSE, FALSE, 0);
  gtk_widget_hide(parts->more);
  set_weak_data(view, kBarKey, bar);
  return bar;
}

// Takes the whole state of the download each time, not a change, so notices may repeat.
void show_download_notice(WebKitDownload* download, const DownloadNotice& notice) {
  Row* row = nullptr;
  if (auto widget = weak_data<GtkWidget>(download, kRowKey)) {
    row = static_cast<Row*>(g_object_get_data(G_OBJECT(widget.get()), kRowDataKey));
  }
  if (row == nullptr) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    // A download without a web view, or whose view has no bar, gets no notice at all.
    auto bar = view != nullptr ? weak_data<GtkWidget>(view, kBarKey) : nullptr;
    if (!bar) return;
    row = make_row(bar.get(), download);
  }
  set_notice_text(row->label, notice.text);
  gtk_info_bar_set_message_type(GTK_INFO_BAR(row->row),
                                notice.failed ? GTK_MESSAGE_WARNING : GTK_MESSAGE_INFO);
  row->running = notice.running;
  // Progress and Cancel show while the download runs and the close button afterwards, so a running
  // row cannot be closed from here, only cancelled.
  gtk_widget_set_visible(row->progress, notice.running);
  gtk_widget_set_visible(row->cancel, notice.running);
  gtk_widget_set_visible(row->close, !notice.running);
  if (notice.running) {
    set_accessible_name(row->cancel, download_cancel_accessible_name(notice.name));
    // A fraction of 0.25 fills a quarter of the bar; with the length unknown, each notice moves
    // the pulsing block one step instead.
    if (notice.fraction) {
      gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(row->progress), *notice.fraction);
    } else {
      gtk_progress_bar_pulse(GTK_PROGRESS_BAR(row->progress));
    }
  }
}

bool ask_in_download_bar(WebKitWebView* view, const std::string& text,
                         std::function<void(bool)> answered) {
  auto bar = weak_data<GtkWidget>(view, kBarKey);
  // On false, `answered` has not been called and never will be, so the caller has to settle the
  // question itself.
  if (!bar) return false;
  auto* question = new Question{bar.get(), std::move(answered)};
  GtkWidget* row = gtk_info_bar_new();
  gtk_info_bar_set_message_type(GTK_INFO_BAR(row), GTK_MESSAGE_QUESTION);
  GtkWidget* label = notice_label();
  set_notice_text(label, text);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(row))), label);
  // The temporary string lives until the end of the statement, so its pointer stays valid through
  // both the translation and the adding of the button.
  gtk_info_bar_add_button(GTK_INFO_BAR(row), platform::tr(std::string(kAllowLabel).c_str()),
                          GTK_RESPONSE_ACCEPT);
  gtk_info_bar_add_button(GTK_INFO_BAR(row), platform::tr(std::string(kDenyLabel).c_str()),
                          GTK_RESPONSE_REJECT);
  // Set before question_count runs below, which recognises questions by this key.
  g_object_set_data(G_OBJECT(row), kQuestionKey, question);
  g_signal_connect(row, "response", G_CALLBACK(on_question_response), question);
  g_signal_connect(row, "destroy", G_CALLBACK(on_question_destroyed), question);
  gtk_box_pack_start(GTK_BOX(bar.get()), row, FALSE, FALSE, 0);
  // The new row is already counted, hence the minus one: with one earlier question the count is 2
  // and the row goes to index 1, behind it and ahead of the downloads.
  gtk_box_reorder_child(GTK_BOX(bar.get()), row, question_count(bar.get()) - 1);
  gtk_widget_show_all(row);
  lay_out(bar.get());
  return true;
}

}  // namespace lumex::backend::gtk
