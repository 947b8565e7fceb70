#pragma once
// Where the web view keeps website data, so that a login, local storage, IndexedDB and the cache
// survive a restart: under the XDG data and cache folders, joined with the application's
// identifier.

#include <string>
#include <string_view>

namespace lumex::shell {

struct WebsiteDataFolders {
  std::string data;     // $XDG_DATA_HOME/<identifier>/webkit: local storage, IndexedDB, ...
  std::string cache;    // $XDG_CACHE_HOME/<identifier>/webkit
  std::string cookies;  // an SQLite file in the data folder
};

WebsiteDataFolders website_data_folders(std::string_view identifier);

}  // namespace lumex::shell
