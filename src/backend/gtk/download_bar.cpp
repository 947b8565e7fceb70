/*
 * Keeps one widget row per download in a vertical box and updates it from each notice.
 * download_bar_new() leaves a weak reference to the box on the web view, and
 * show_download_notice() follows the one on the download to its row, or makes the row in the
 * view's box. Weak references tie the widgets and the WebKit objects together, so neither side
 * keeps the other alive. A Row struct lives as long as its info bar, whose "destroy" handler frees
 * it.
 */
#include "backend/gtk/download_bar.h"

#include <string>

#include "backend/downloads.h"

namespace lumex::backend::gtk {

namespace {

constexpr const char* kBarKey = "lumex-download-bar";  // on the view: a weak reference to its bar
constexpr const char* kRowKey = "lumex-download-row";  // on a download: a weak reference to its row
constexpr const char* kRowDataKey = "lumex-row";       // on a row's widget: its Row
constexpr int kProgressWidth = 160;

// One download's row: an info bar in the window's style.
struct Row {
  GtkWidget* bar = nullptr;  // the whole notice bar
  GtkWidget* row = nullptr;  // this row's info bar
  GtkWidget* label = nullptr;
  GtkWidget* progress = nullptr;
  GtkWidget* cancel = nullptr;
  GtkWidget* close = nullptr;
  // Weak because an ended row stays until the user closes it, by when the download may be gone.
  GWeakRef download{};

  Row() { g_weak_ref_init(&download, nullptr); }
  ~Row() { g_weak_ref_clear(&download); }
  // GLib keeps the address of an initialised GWeakRef, so a Row must stay where it was made.
  Row(const Row&) = delete;
  Row& operator=(const Row&) = delete;
};

// On the heap, so that its address holds while it is stored as object data; free_weak_ref() is the
// matching destroy function.
GWeakRef* new_weak_ref(gpointer object) {
  auto* ref = g_new0(GWeakRef, 1);
  g_weak_ref_init(ref, object);
  return ref;
}

void free_weak_ref(gpointer data) {
  auto* ref = static_cast<GWeakRef*>(data);
  g_weak_ref_clear(ref);
  g_free(ref);
}

// The object a weak reference stored under `key` on `owner` points to, with a reference the
// caller drops; nullptr when there is none or it is gone.
gpointer weak_data(gpointer owner, const char* key) {
  auto* ref = static_cast<GWeakRef*>(g_object_get_data(G_OBJECT(owner), key));
  return ref != nullptr ? g_weak_ref_get(ref) : nullptr;
}

void set_accessible_name(GtkWidget* widget, const std::string& name) {
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  // Progress notices repeat the same name, so an unchanged one is not set again. g_strcmp0 also
  // accepts a null name.
  if (g_strcmp0(atk_object_get_name(accessible), name.c_str()) == 0) return;
  atk_object_set_name(accessible, name.c_str());
  gtk_widget_set_tooltip_text(widget, name.c_str());
}

void on_cancel(GtkButton*, gpointer data) {
  auto* row = static_cast<Row*>(data);
  // The strong reference keeps the download alive through the cancel call. The row is not touched
  // here: it changes with the notice that on_failed() in downloads.cpp sends.
  if (auto* download = static_cast<WebKitDownload*>(g_weak_ref_get(&row->download))) {
    webkit_download_cancel(download);
    g_object_unref(download);
  }
}

void on_close(GtkButton*, gpointer data) {
  auto* row = static_cast<Row*>(data);
  // Read first, because destroying the row's widget frees the struct that holds this pointer.
  GtkWidget* bar = row->bar;
  gtk_widget_destroy(row->row);  // frees `row`
  GList* rows = gtk_container_get_children(GTK_CONTAINER(bar));
  // An empty container gives a null list. The bar goes with its last row, and
  // show_download_notice() shows it again for the next one.
  if (rows == nullptr) gtk_widget_hide(bar);
  g_list_free(rows);
}

// Runs for the close button and also when the whole window is destroyed, so the struct needs no
// other owner.
void on_row_destroyed(GtkWidget*, gpointer data) { delete static_cast<Row*>(data); }

Row* make_row(GtkWidget* bar, WebKitDownload* download) {
  auto* row = new Row;
  row->bar = bar;
  g_weak_ref_set(&row->download, download);
  row->row = gtk_info_bar_new();
  GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  row->label = gtk_label_new("");
  gtk_label_set_selectable(GTK_LABEL(row->label), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(row->label), TRUE);
  gtk_label_set_xalign(GTK_LABEL(row->label), 0);
  gtk_box_pack_start(GTK_BOX(line), row->label, TRUE, TRUE, 0);
  row->progress = gtk_progress_bar_new();
  gtk_widget_set_size_request(row->progress, kProgressWidth, -1);
  gtk_widget_set_valign(row->progress, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(line), row->progress, FALSE, FALSE, 0);
  row->cancel = gtk_button_new_with_mnemonic(std::string(kDownloadCancelLabel).c_str());
  gtk_widget_set_valign(row->cancel, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(line), row->cancel, FALSE, FALSE, 0);
  row->close = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_button_set_relief(GTK_BUTTON(row->close), GTK_RELIEF_NONE);
  gtk_widget_set_valign(row->close, GTK_ALIGN_CENTER);
  set_accessible_name(row->close, std::string(kNoticeCloseAccessibleName));
  gtk_box_pack_start(GTK_BOX(line), row->close, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(row->row))), line);
  g_signal_connect(row->cancel, "clicked", G_CALLBACK(on_cancel), row);
  g_signal_connect(row->close, "clicked", G_CALLBACK(on_close), row);
  // From here the widget owns the struct.
  g_signal_connect(row->row, "destroy", G_CALLBACK(on_row_destroyed), row);
  gtk_box_pack_start(GTK_BOX(bar), row->row, FALSE, FALSE, 0);
  // Shows every part for now; show_download_notice() then hides those that do not suit the notice.
  gtk_widget_show_all(row->row);
  // Stored without a destroy function: the pointer is borrowed, and on_row_destroyed() does the
  // freeing.
  g_object_set_data(G_OBJECT(row->row), kRowDataKey, row);
  g_object_set_data_full(G_OBJECT(download), kRowKey, new_weak_ref(row->row), free_weak_ref);
  return row;
}

}  // namespace

GtkWidget* download_bar_new(WebKitWebView* view) {
  GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // Shown with its first row, not with the window.
  gtk_widget_set_no_show_all(bar, TRUE);
  // A second bar for the same view replaces this reference, and new rows go to that bar.
  g_object_set_data_full(G_OBJECT(view), kBarKey, new_weak_ref(bar), free_weak_ref);
  return bar;
}

void show_download_notice(WebKitDownload* download, const DownloadNotice& notice) {
  Row* row = nullptr;
  if (auto* widget = static_cast<GtkWidget*>(weak_data(download, kRowKey))) {
    row = static_cast<Row*>(g_object_get_data(G_OBJECT(widget), kRowDataKey));
    // The bar's own reference keeps the widget, and with it `row`, alive after this one is
    // dropped.
    g_object_unref(widget);
  }
  if (row == nullptr) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    auto* bar = view != nullptr ? static_cast<GtkWidget*>(weak_data(view, kBarKey)) : nullptr;
    if (bar == nullptr) return;
    row = make_row(bar, download);
    // Needed because the bar is excluded from show_all; an explicit show still works.
    gtk_widget_show(bar);
    g_object_unref(bar);
  }
  // New text makes the label lay itself out again, which a repeated notice need not cause.
  if (g_strcmp0(gtk_label_get_text(GTK_LABEL(row->label)), notice.text.c_str()) != 0) {
    gtk_label_set_text(GTK_LABEL(row->label), notice.text.c_str());
  }
  gtk_info_bar_set_message_type(GTK_INFO_BAR(row->row),
                                notice.failed ? GTK_MESSAGE_WARNING : GTK_MESSAGE_INFO);
  // Cancel and close exclude each other: a running row cannot be closed, an ended one cannot be
  // cancelled.
  gtk_widget_set_visible(row->progress, notice.running);
  gtk_widget_set_visible(row->cancel, notice.running);
  gtk_widget_set_visible(row->close, !notice.running);
  if (notice.running) {
    set_accessible_name(row->cancel, download_cancel_accessible_name(notice.name));
    if (notice.fraction) {
      gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(row->progress), *notice.fraction);
    } else {
      // Each call moves the block one step, so with an unknown length the bar moves as notices
      // arrive. A known fraction of 0.25 fills a quarter instead.
      gtk_progress_bar_pulse(GTK_PROGRESS_BAR(row->progress));
    }
  }
}

}  // namespace lumex::backend::gtk
