#include "backend/gtk/web_context.h"

#include <glib/gstdio.h>

#include <string>

#include "backend/downloads.h"
#include "backend/gtk/gobject_ptr.h"
#include "backend/gtk/web_window.h"

namespace lumex::backend::gtk {

namespace {

constexpr const char* kReservedPath = "lumex-download-path";

void notify(WebKitDownload* download, const std::string& text) {
  g_message("%s", text.c_str());
  if (WebKitWebView* view = webkit_download_get_web_view(download); view != nullptr) {
    show_notice(view, text);
  }
}

const char* reserved_path(WebKitDownload* download) {
  return static_cast<const char*>(g_object_get_data(G_OBJECT(download), kReservedPath));
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer) {
  const std::string name = suggested != nullptr ? suggested : "";
  auto folder = download_folder();
  auto path = folder ? reserve_download(*folder, name) : Result<std::string>(folder.error());
  if (!path) {
    notify(download, download_failed_notice(name) + ": " + path.error().message);
    webkit_download_cancel(download);
    return TRUE;
  }
  g_object_set_data_full(G_OBJECT(download), kReservedPath, g_strdup(path->c_str()), g_free);
  // The file is the empty one just created for this download: writing over it replaces nothing.
  webkit_download_set_allow_overwrite(download, TRUE);
  gchar* uri = g_filename_to_uri(path->c_str(), nullptr, nullptr);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
  g_object_set_data(G_OBJECT(download), "lumex-download-failed", GINT_TO_POINTER(1));
  const char* path = reserved_path(download);
  if (path != nullptr) {
    // Drop the reserved file if nothing was written into it.
    GStatBuf info;
    if (g_stat(path, &info) == 0 && info.st_size == 0) g_unlink(path);
  }
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER) &&
      path == nullptr) {
    return;  // already reported when no name could be reserved
  }
  WebKitURIResponse* response = webkit_download_get_response(download);
  const char* suggested =
      response != nullptr ? webkit_uri_response_get_suggested_filename(response) : nullptr;
  notify(download, download_failed_notice(path != nullptr        ? path
                                          : suggested != nullptr ? suggested
                                                                 : ""));
}

void on_finished(WebKitDownload* download, gpointer) {
  if (g_object_get_data(G_OBJECT(download), "lumex-download-failed") != nullptr) return;
  if (const char* path = reserved_path(download); path != nullptr) {
    notify(download, download_finished_notice(path));
  }
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

WebKitWebContext* make_context(const Host& host) {
  const WebsiteDataFolders folders = host.website_data();
  g_mkdir_with_parents(folders.data.c_str(), 0700);
  auto data = adopt(webkit_website_data_manager_new("base-data-directory", folders.data.c_str(),
                                                    "base-cache-directory", folders.cache.c_str(),
                                                    nullptr));
  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(data.get());
  webkit_cookie_manager_set_persistent_storage(cookies, folders.cookies.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data.get());
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
  return context;
}

}  // namespace

WebKitWebContext* web_context(const Host& host) {
  static WebKitWebContext* context = make_context(host);  // lives as long as the process
  return context;
}

}  // namespace lumex::backend::gtk
