/*
 * Builds the one WebKit context that the process's web views can share and hands out the same one
 * on each call. Its website data manager is set up first, with the cookie file attached, and the
 * context is created on top of it; spelling, downloads and notifications are then connected before
 * the context is returned.
 */
#include "backend/gtk/web_context.h"

#include <enchant.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "backend/cookie_store.h"
#include "backend/gtk/download_client.h"
#include "backend/gtk/gobject_ptr.h"
#include "backend/gtk/notification_relay.h"
#include "backend/spelling.h"

namespace lumex::backend::gtk {

namespace {

// Called by Enchant once per dictionary; the tag is copied into the vector behind `data`.
void add_dictionary(const char* tag, const char*, const char*, const char*, void* data) {
  static_cast<std::vector<std::string>*>(data)->emplace_back(tag);
}

// The dictionaries the spelling library can load, by the names it knows them by.
std::vector<std::string> installed_dictionaries() {
  std::vector<std::string> names;
  EnchantBroker* broker = enchant_broker_init();
  if (broker == nullptr) return names;
  enchant_broker_list_dicts(broker, add_dictionary, &names);
  enchant_broker_free(broker);
  return names;
}

// An unset variable and an empty one both give an empty string.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

// Text fields are checked in the desktop's languages; the engine's context menu then offers the
// suggestions.
void set_up_spelling(WebKitWebContext* context) {
  const std::vector<std::string> languages = spelling_languages(
      {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG")},
      installed_dictionaries());
  // With no usable language, spell checking is left at the engine's default.
  if (languages.empty()) return;
  std::vector<const char*> list;
  for (const std::string& language : languages) list.push_back(language.c_str());
  // WebKit expects a null-terminated array. The pointers refer into `languages`, which must stay
  // unchanged until the call below.
  list.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, list.data());
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

WebKitWebContext* make_context(const Host& host) {
  const WebsiteDataFolders folders = host.website_data();
  // The start made the folders and checked that they can be used (shell/storage_check.h).
  if (auto said = set_aside_damaged_database(folders.cookies, std::time(nullptr))) {
    std::fputs(said->c_str(), stderr);
  }
  auto data = adopt(webkit_website_data_manager_new("base-data-directory", folders.data.c_str(),
                                                    "base-cache-directory", folders.cache.c_str(),
                                                    nullptr));
  // The manager belongs to the data manager and is not released here.
  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(data.get());
  webkit_cookie_manager_set_persistent_storage(cookies, folders.cookies.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data.get());
  set_up_spelling(context);
  connect_downloads(context, host.application_location());
  setup_notifications(context, host);
  return context;
}

}  // namespace

WebKitWebContext* web_context(const Host& host) {
  // Only the first call builds the context, so the host passed then decides the folders, and the
  // argument of later calls has no effect.
  static WebKitWebContext* context = make_context(host);  // lives as long as the process
  return context;
}

}  // namespace lumex::backend::gtk
