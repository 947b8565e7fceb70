#pragma once
// Native objects a page holds by resource id: images, menus and menu items. Each web view has
// its own table; ids come from one process-wide counter, so an id is never reused while the
// process runs. A table is emptied when its web view shows a new page or goes away: what the old
// page made and nothing else holds is released then (a menu shown in a window is held by it).

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "backend/menu_tree.h"
#include "base/result.h"

namespace lumex::bridge {

using backend::MenuNode;
using backend::RgbaImage;

using ResourceId = std::uint32_t;
using Resource = std::variant<std::shared_ptr<RgbaImage>, std::shared_ptr<MenuNode>>;

class ResourceStore {
 public:
  ResourceId add(std::string_view webview, Resource resource);
  // Fails with the not-found text for an id this web view does not hold.
  Result<Resource> get(std::string_view webview, ResourceId rid) const;
  Result<std::shared_ptr<RgbaImage>> image(std::string_view webview, ResourceId rid) const;
  Result<std::shared_ptr<MenuNode>> menu(std::string_view webview, ResourceId rid) const;
  // The id under which this web view holds `menu`, adding it when it holds it under none.
  ResourceId id_of(std::string_view webview, const std::shared_ptr<MenuNode>& menu);
  Result<void> close(std::string_view webview, ResourceId rid);
  // Releases everything the web view holds.
  void clear(std::string_view webview);
  std::size_t size(std::string_view webview) const;

 private:
  mutable std::mutex lock_;
  std::map<std::string, std::map<ResourceId, Resource>, std::less<>> tables_;
};

}  // namespace lumex::bridge
