#include "backend/gtk/download_client.h"

#include <glib/gstdio.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "backend/download_limit.h"
#include "backend/download_policy.h"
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
// Failed, cancelled or refused, and said so where it had to be: no other notice follows.
constexpr const char* kEndedKey = "lumex-download-ended";
constexpr const char* kSiteKey = "lumex-download-site";  // the site of the page that started it
constexpr const char* kIdKey = "lumex-download-id";      // its number for the download limit

// The engine's file beside the destination while it writes: the destination's name with
// ".wkdownload" added. A name leaves room for it.
constexpr std::size_t kEngineSpare = sizeof(".wkdownload") - 1;

// A download that waits for the user's answer (one a site at most), and the name it will be
// saved under.
struct Held {
  GObjectPtr<WebKitDownload> download;
  std::string name;
};

struct Downloads {
  DownloadLimit limit;
  std::map<std::uint64_t, Held> held;
  std::uint64_t next_id = 1;

  explicit Downloads(std::optional<Url> app_location) : limit(std::move(app_location)) {}
};
// Made once, with the web context, and kept for the process's life as the context is.
Downloads* g_downloads = nullptr;

void set_text(WebKitDownload* download, const char* key, const std::string& text) {
  g_object_set_data_full(G_OBJECT(download), key, new std::string(text),
                         [](gpointer data) { delete static_cast<std::string*>(data); });
}

const std::string* text_of(WebKitDownload* download, const char* key) {
  return static_cast<const std::string*>(g_object_get_data(G_OBJECT(download), key));
}

const char* path_of(WebKitDownload* download) {
  const std::string* path = text_of(download, kPathKey);
  return path != nullptr ? path->c_str() : nullptr;
}

std::uint64_t id_of(WebKitDownload* download) {
  auto* id = static_cast<std::uint64_t*>(g_object_get_data(G_OBJECT(download), kIdKey));
  return id != nullptr ? *id : 0;
}

void mark_ended(WebKitDownload* download) {
  g_object_set_data(G_OBJECT(download), kEndedKey, GINT_TO_POINTER(1));
}

bool ended(WebKitDownload* download) {
  return g_object_get_data(G_OBJECT(download), kEndedKey) != nullptr;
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

// Saves the download under a free name in the download folder, or says why it cannot.
void save_in_folder(WebKitDownload* download, const std::string& name) {
  auto folder = download_folder();
  auto path =
      folder ? reserve_download(*folder, name, kEngineSpare) : Result<std::string>(folder.error());
  if (!path) {
    mark_ended(download);
    report(download,
           ending(download_failed_notice(name, DownloadFault::Other, path.error().message), true),
           true);
    webkit_download_cancel(download);
    return;
  }
  set_text(download, kPathKey, *path);
  g_object_set_data(G_OBJECT(download), kReservedKey, GINT_TO_POINTER(1));
  // The file is the empty one just created for this download: writing over it replaces nothing.
  webkit_download_set_allow_overwrite(download, TRUE);
  GCharPtr uri(g_filename_to_uri(path->c_str(), nullptr, nullptr));
  webkit_download_set_destination(download, uri.get());
}

// A download the limit refused, or the user denied: it goes without a word.
void drop(WebKitDownload* download) {
  mark_ended(download);
  webkit_download_cancel(download);
}

void hold(WebKitDownload* download, const std::string& name) {
  g_downloads->held[id_of(download)] = {
      GObjectPtr<WebKitDownload>(WEBKIT_DOWNLOAD(g_object_ref(download))), name};
}

// The user's answer for `site`: the download held for it goes on or goes.
void answered(const std::string& site, bool allow) {
  g_message("%s downloads of %s", allow ? "Allowed" : "Denied", site.c_str());
  const auto id = g_downloads->limit.answer(site, allow);
  const auto found = id ? g_downloads->held.find(*id) : g_downloads->held.end();
  if (found == g_downloads->held.end()) return;
  Held held = std::move(found->second);
  g_downloads->held.erase(found);
  if (allow) {
    save_in_folder(held.download.get(), held.name);
  } else {
    drop(held.download.get());
  }
}

void ask(WebKitDownload* download, const std::string& site) {
  const std::string question = download_question(site);
  g_message("%s", question.c_str());
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (view == nullptr ||
      !ask_in_download_bar(view, question, [site](bool allow) { answered(site, allow); })) {
    answered(site, false);  // no one to ask
  }
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer) {
  const bool save_as = is_save_as(download);
  const auto destination = download_destination(
      save_as ? DownloadStart::SaveAs : DownloadStart::Page, suggested != nullptr ? suggested : "");
  if (save_as) {
    auto folder = download_folder();
    if (folder) {
      choose_destination(download, *folder, destination.name);
    } else {
      save_in_folder(download, destination.name);  // says why it cannot
    }
    return TRUE;
  }
  const std::string* site = text_of(download, kSiteKey);
  const std::string site_name = site != nullptr ? *site : std::string();
  switch (g_downloads->limit.download(site_name, id_of(download), DownloadLimit::Clock::now())) {
    case DownloadVerdict::Start:
      save_in_folder(download, destination.name);
      break;
    case DownloadVerdict::Ask:
      hold(download, destination.name);
      ask(download, site_name);
      break;
    case DownloadVerdict::Refuse:
      drop(download);
      break;
  }
  return TRUE;
}

// The destination is set (a reserved name, or the user's choice) and the file is there.
void on_created_destination(WebKitDownload* download, const char* uri, gpointer) {
  if (path_of(download) == nullptr) {
    GCharPtr path(g_filename_from_uri(uri, nullptr, nullptr));
    if (path == nullptr) return;
    set_text(download, kPathKey, path.get());
  }
  show_progress(download, true);
}

void on_received(WebKitDownload* download, guint64, gpointer) { show_progress(download, false); }

// Why the engine could not write the file at `path`. The engine says only that the destination
// failed, in words of its own: the folder itself tells a full disk or a folder that may not be
// written from other faults.
DownloadFault destination_fault(const char* path, const GError* error) {
  if (path != nullptr) {
    GCharPtr folder(g_path_get_dirname(path));
    struct statvfs space {};
    if (statvfs(folder.get(), &space) == 0 && space.f_bavail == 0) return DownloadFault::DiskFull;
    if (access(folder.get(), W_OK) != 0) return fault_of_errno(errno);
  }
  // The engine's words carry the system's text for the fault (in the same language as ours).
  if (g_strstr_len(error->message, -1, g_strerror(ENOSPC)) != nullptr) {
    return DownloadFault::DiskFull;
  }
  if (g_strstr_len(error->message, -1, g_strerror(ENAMETOOLONG)) != nullptr) {
    return DownloadFault::NameTooLong;
  }
  return DownloadFault::Destination;
}

DownloadFault fault_of(const GError* error, const char* path) {
  if (error->domain == WEBKIT_DOWNLOAD_ERROR) {
    return error->code == WEBKIT_DOWNLOAD_ERROR_NETWORK ? DownloadFault::Network
                                                        : destination_fault(path, error);
  }
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_NO_SPACE:
        return DownloadFault::DiskFull;
      case G_IO_ERROR_PERMISSION_DENIED:
      case G_IO_ERROR_READ_ONLY:
        return DownloadFault::NoPermission;
      case G_IO_ERROR_FILENAME_TOO_LONG:
        return DownloadFault::NameTooLong;
      default:
        break;
    }
  }
  if (error->domain == WEBKIT_NETWORK_ERROR || error->domain == G_RESOLVER_ERROR) {
    return DownloadFault::Network;
  }
  return DownloadFault::Other;
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
  if (const auto found = g_downloads->held.find(id_of(download));
      found != g_downloads->held.end()) {
    g_downloads->limit.forget(found->first);
    g_downloads->held.erase(found);
    return;
  }
  if (ended(download)) return;  // already reported, or nothing to report
  mark_ended(download);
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
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    report(download, ending(download_cancelled_notice(name), true), true);
    return;
  }
  report(download,
         ending(download_failed_notice(name, fault_of(error, path), error->message), true), true);
}

void on_finished(WebKitDownload* download, gpointer) {
  if (ended(download)) return;
  if (const char* path = path_of(download); path != nullptr) {
    report(download, ending(download_finished_notice(path), false), true);
  }
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  // The page that started it, as it is now: by the time the name is known the view may show
  // another.
  WebKitWebView* view = webkit_download_get_web_view(download);
  const char* page = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
  set_text(download, kSiteKey, g_downloads->limit.site_of(page != nullptr ? page : ""));
  g_object_set_data_full(G_OBJECT(download), kIdKey, new std::uint64_t(g_downloads->next_id++),
                         [](gpointer data) { delete static_cast<std::uint64_t*>(data); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "created-destination", G_CALLBACK(on_created_destination), nullptr);
  g_signal_connect(download, "received-data", G_CALLBACK(on_received), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

}  // namespace

void connect_downloads(WebKitWebContext* context, std::optional<Url> app_location) {
  if (g_downloads == nullptr) g_downloads = new Downloads(std::move(app_location));
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

void note_user_action(WebKitWebView* view) {
  const char* page = webkit_web_view_get_uri(view);
  if (g_downloads != nullptr && page != nullptr) {
    g_downloads->limit.user_acted(g_downloads->limit.site_of(page));
  }
}

}  // namespace lumex::backend::gtk
