/*
 * Puts the website-data paths for one identifier under the platform's data and cache directories,
 * falling back to the working directory when a lookup yields nothing.
 */
#include "shell/website_data.h"

#include <string>

#include "platform/dirs.h"

namespace lumex::shell {

backend::WebsiteDataFolders website_data_folders(std::string_view identifier) {
  using platform::Dir;
  backend::WebsiteDataFolders folders;
  const std::string data = platform::directory(Dir::AppData, identifier).value_or(".");
  folders.data = data + "/webkit";
  folders.cache = platform::directory(Dir::AppCache, identifier).value_or(".") + "/webkit";
  folders.cookies = folders.data + "/cookies.sqlite";
  // Beside the webkit folder, not in it.
  folders.permissions = data + "/permissions.json";
  return folders;
}

}  // namespace lumex::shell
