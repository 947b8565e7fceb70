/*
 * Keeps shared ownership of images and menu nodes under numeric ids. Each table guards its map
 * with its own lock, while the id counter is shared by all tables and needs none. The typed
 * look-ups go through get(), which hands out a copy of the shared pointer, so an object found
 * stays alive even if another thread closes its id meanwhile.
 */
#include "bridge/resources.h"

#include <atomic>

#include "bridge/errors.h"
#include "bridge/menu/menu_edits.h"

namespace lumex::bridge {

namespace {

// Counting starts at 1, so the first table entry does not get id 0.
std::atomic<ResourceId> next_id{1};

std::string_view kind_of(const Resource& resource) {
  if (std::holds_alternative<std::shared_ptr<backend::RgbaImage>>(resource)) return "image";
  return kind_name(std::get<std::shared_ptr<backend::MenuNode>>(resource)->kind);
}

}  // namespace

ResourceId ResourceTable::add(Resource resource) {
  const ResourceId rid = next_id.fetch_add(1);
  std::lock_guard guard(lock_);
  // A released table still uses up an id but drops the resource.
  if (!released_) table_.emplace(rid, std::move(resource));
  return rid;
}

Result<Resource> ResourceTable::get(ResourceId rid) const {
  std::lock_guard guard(lock_);
  if (const auto found = table_.find(rid); found != table_.end()) return found->second;
  return Error{errors::resource_not_found(rid)};
}

Result<std::shared_ptr<backend::RgbaImage>> ResourceTable::image(ResourceId rid) const {
  auto resource = get(rid);
  if (!resource) return resource.error();
  if (auto* image = std::get_if<std::shared_ptr<backend::RgbaImage>>(&*resource)) return *image;
  return Error{errors::wrong_resource_kind(rid, kind_of(*resource), "image")};
}

Result<std::shared_ptr<backend::MenuNode>> ResourceTable::menu(ResourceId rid) const {
  auto resource = get(rid);
  if (!resource) return resource.error();
  if (auto* menu = std::get_if<std::shared_ptr<backend::MenuNode>>(&*resource)) return *menu;
  // A resource that is no menu node must be an image, the variant's only other alternative.
  return Error{errors::wrong_resource_kind(rid, "image", "menu or menu item")};
}

ResourceId ResourceTable::id_of(const std::shared_ptr<backend::MenuNode>& menu) {
  {
    // Compares pointers, not menu contents. The inner scope ends before add(), which takes the
    // same non-recursive lock and would otherwise deadlock.
    std::lock_guard guard(lock_);
    for (const auto& [rid, resource] : table_) {
      const auto* held = std::get_if<std::shared_ptr<backend::MenuNode>>(&resource);
      if (held != nullptr && *held == menu) return rid;
    }
  }
  return add(menu);
}

Result<void> ResourceTable::close(ResourceId rid) {
  Resource released;  // released after the lock: a menu may hold a channel that sends its end
  {
    std::lock_guard guard(lock_);
    const auto found = table_.find(rid);
    if (found == table_.end()) return Error{errors::resource_not_found(rid)};
    released = std::move(found->second);
    table_.erase(found);
  }
  return {};
}

std::map<ResourceId, Resource> ResourceTable::release() {
  std::lock_guard guard(lock_);
  released_ = true;
  // The map moves out under the lock; its objects are destroyed later, by the caller, with the
  // lock free.
  return std::exchange(table_, {});
}

std::size_t ResourceTable::size() const {
  std::lock_guard guard(lock_);
  return table_.size();
}

}  // namespace lumex::bridge
