#include "shell/website_data.h"

#include <glib.h>

namespace lumex::shell {

WebsiteDataFolders website_data_folders(std::string_view identifier) {
  const std::string id(identifier);
  WebsiteDataFolders folders;
  folders.data = std::string(g_get_user_data_dir()) + "/" + id + "/webkit";
  folders.cache = std::string(g_get_user_cache_dir()) + "/" + id + "/webkit";
  folders.cookies = folders.data + "/cookies.sqlite";
  return folders;
}

}  // namespace lumex::shell
