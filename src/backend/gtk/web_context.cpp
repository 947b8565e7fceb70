#include "backend/gtk/web_context.h"

#include <glib/gstdio.h>

#include "backend/gtk/download_client.h"
#include "backend/gtk/gobject_ptr.h"
#include "backend/gtk/notifications.h"

namespace lumex::backend::gtk {

namespace {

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
  connect_downloads(context, host.application_location());
  setup_notification_permissions(context, host);
  return context;
}

}  // namespace

WebKitWebContext* web_context(const Host& host) {
  static WebKitWebContext* context = make_context(host);  // lives as long as the process
  return context;
}

}  // namespace lumex::backend::gtk
