#pragma once
// Where the web view keeps website data, so that a login, local storage, IndexedDB and the cache
// survive a restart: in the application's data and cache folders, under "webkit".

#include <string_view>

#include "backend/backend.h"

namespace lumex::shell {

backend::WebsiteDataFolders website_data_folders(std::string_view identifier);

}  // namespace lumex::shell
