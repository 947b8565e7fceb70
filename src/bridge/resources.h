#pragma once
// Native objects a page holds by resource id: images, menus and menu items. Each page load has
// its own table (bridge/page_load.h); ids come from one process-wide counter, so an id is never
// reused while the process runs. The table is emptied when its page load ends: what the page
// made and nothing else holds is released then (a menu shown in a window is held by it).

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <variant>

#include "backend/menu_tree.h"
#include "base/result.h"

namespace lumex::bridge {

using ResourceId = std::uint32_t;
using Resource =
    std::variant<std::shared_ptr<backend::RgbaImage>, std::shared_ptr<backend::MenuNode>>;

class ResourceTable {
 public:
  // Adds a resource; once the table has been released, the resource is not kept (the id is
  // still fresh, and every later look-up fails with the not-found text).
  ResourceId add(Resource resource);
  // Fails with the not-found text for an id this table does not hold.
  Result<Resource> get(ResourceId rid) const;
  Result<std::shared_ptr<backend::RgbaImage>> image(ResourceId rid) const;
  Result<std::shared_ptr<backend::MenuNode>> menu(ResourceId rid) const;
  // The id under which this table holds `menu`, adding it when it holds it under none.
  ResourceId id_of(const std::shared_ptr<backend::MenuNode>& menu);
  Result<void> close(ResourceId rid);
  // Hands over everything held and keeps nothing from now on.
  std::map<ResourceId, Resource> release();
  std::size_t size() const;

 private:
  mutable std::mutex lock_;
  bool released_ = false;
  std::map<ResourceId, Resource> table_;
};

}  // namespace lumex::bridge
