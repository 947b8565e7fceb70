#include "backend/gtk/downloads.h"

#include <glib/gstdio.h>

#include <optional>
#include <string>
#include <utility>

#include "backend/downloads.h"
#include "backend/gtk/download_bar.h"
#include "backend/gtk/gobject_ptr.h"
#include "backend/gtk/save_as.h"

namespace lumex::backend::gtk {

namespace {

constexpr const char* kPathKey = "lumex-download-path";  // where it is being saved
// Set when the file at the path is the empty one made to reserve the name: it goes if the
// download does not finish. (The engine writes into a file of its own beside it, and moves that
// over this one only when the download is complete.)
constexpr const char* kReservedKey = "lumex-download-reserved";
constexpr const char* kEndedKey = "lumex-download-ended";  // failed or cancelled: no "finished"

const char* path_of(WebKitDownload* download) {
  return static_cast<const char*>(g_object_get_data(G_OBJECT(download), kPathKey));
}

void set_path(WebKitDownload* download, const std::string& path) {
  g_object_set_data_full(G_OBJECT(download), kPathKey, g_strdup(path.c_str()), g_free);
}

std::optional<std::uint64_t> expected_length(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  const guint64 length = response != nullptr ? webkit_uri_response_get_content_length(response) : 0;
  if (length == 0) return std::nullopt;
  return length;
}

// The bar's row, and a line on standard error for the notices that end a download and the one
// that starts it.
void report(WebKitDownload* download, const DownloadNotice& notice, bool log) {
  if (log) g_message("%s", notice.text.c_str());
  show_download_notice(download, notice);
}

// The notice that ends a download: the row keeps it until the user closes it.
DownloadNotice ending(std::string text, bool failed) {
  DownloadNotice notice;
  notice.text = std::move(text);
  notice.failed = failed;
  return notice;
}

void show_progress(WebKitDownload* download, bool first) {
  const char* path = path_of(download);
  if (path == nullptr) return;
  const std::uint64_t received = webkit_download_get_received_data_length(download);
  const auto total = expected_length(download);
  report(download,
         {download_progress_notice(path, received, total), true, false,
          download_fraction(received, total), path},
         first);
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer) {
  const auto destination =
      download_destination(is_save_as(download) ? DownloadStart::SaveAs : DownloadStart::Page,
                           suggested != nullptr ? suggested : "");
  auto folder = download_folder();
  if (folder && destination.ask) {
    choose_destination(download, *folder, destination.name);
    return TRUE;
  }
  auto path =
      folder ? reserve_download(*folder, destination.name) : Result<std::string>(folder.error());
  if (!path) {
    g_object_set_data(G_OBJECT(download), kEndedKey, GINT_TO_POINTER(1));
    report(download,
           ending(download_failed_notice(destination.name) + ": " + path.error().message, true),
           true);
    webkit_download_cancel(download);
    return TRUE;
  }
  set_path(download, *path);
  g_object_set_data(G_OBJECT(download), kReservedKey, GINT_TO_POINTER(1));
  // The file is the empty one just created for this download: writing over it replaces nothing.
  webkit_download_set_allow_overwrite(download, TRUE);
  GCharPtr uri(g_filename_to_uri(path->c_str(), nullptr, nullptr));
  webkit_download_set_destination(download, uri.get());
  return TRUE;
}

// The destination is set (a reserved name, or the user's choice) and the file is there.
void on_created_destination(WebKitDownload* download, const char* uri, gpointer) {
  if (path_of(download) == nullptr) {
    GCharPtr path(g_filename_from_uri(uri, nullptr, nullptr));
    if (path == nullptr) return;
    set_path(download, path.get());
  }
  show_progress(download, true);
}

void on_received(WebKitDownload* download, guint64, gpointer) { show_progress(download, false); }

void on_failed(WebKitDownload* download, GError* error, gpointer) {
  if (g_object_get_data(G_OBJECT(download), kEndedKey) != nullptr) return;  // already reported
  g_object_set_data(G_OBJECT(download), kEndedKey, GINT_TO_POINTER(1));
  if (save_declined(download)) return;
  const char* path = path_of(download);
  // Nothing stays under the final name. A file the user chose to replace stays as it was.
  if (path != nullptr && g_object_get_data(G_OBJECT(download), kReservedKey) != nullptr) {
    g_unlink(path);
  }
  WebKitURIResponse* response = webkit_download_get_response(download);
  const char* suggested =
      response != nullptr ? webkit_uri_response_get_suggested_filename(response) : nullptr;
  const std::string name = path != nullptr ? path : suggested != nullptr ? suggested : "";
  const bool cancelled =
      g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
  report(download,
         ending(cancelled ? download_cancelled_notice(name) : download_failed_notice(name), true),
         true);
}

void on_finished(WebKitDownload* download, gpointer) {
  if (g_object_get_data(G_OBJECT(download), kEndedKey) != nullptr) return;
  if (const char* path = path_of(download); path != nullptr) {
    report(download, ending(download_finished_notice(path), false), true);
  }
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "created-destination", G_CALLBACK(on_created_destination), nullptr);
  g_signal_connect(download, "received-data", G_CALLBACK(on_received), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

}  // namespace

void connect_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace lumex::backend::gtk
