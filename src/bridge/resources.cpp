#include "bridge/resources.h"

#include <atomic>

#include "bridge/errors.h"
#include "bridge/menu/menu_tree.h"

namespace lumex::bridge {

namespace {

std::atomic<ResourceId> next_id{1};

std::string_view kind_of(const Resource& resource) {
  if (std::holds_alternative<std::shared_ptr<RgbaImage>>(resource)) return "image";
  return kind_name(std::get<std::shared_ptr<MenuNode>>(resource)->kind);
}

}  // namespace

ResourceId ResourceStore::add(std::string_view webview, Resource resource) {
  const ResourceId rid = next_id.fetch_add(1);
  std::lock_guard guard(lock_);
  auto table = tables_.find(webview);
  if (table == tables_.end())
    table = tables_.emplace(std::string(webview), std::map<ResourceId, Resource>{}).first;
  table->second.emplace(rid, std::move(resource));
  return rid;
}

Result<Resource> ResourceStore::get(std::string_view webview, ResourceId rid) const {
  std::lock_guard guard(lock_);
  const auto table = tables_.find(webview);
  if (table != tables_.end()) {
    if (const auto found = table->second.find(rid); found != table->second.end()) {
      return found->second;
    }
  }
  return Error{errors::resource_not_found(rid)};
}

Result<std::shared_ptr<RgbaImage>> ResourceStore::image(std::string_view webview,
                                                        ResourceId rid) const {
  auto resource = get(webview, rid);
  if (!resource) return resource.error();
  if (auto* image = std::get_if<std::shared_ptr<RgbaImage>>(&*resource)) return *image;
  return Error{errors::wrong_resource_kind(rid, kind_of(*resource), "image")};
}

Result<std::shared_ptr<MenuNode>> ResourceStore::menu(std::string_view webview,
                                                      ResourceId rid) const {
  auto resource = get(webview, rid);
  if (!resource) return resource.error();
  if (auto* menu = std::get_if<std::shared_ptr<MenuNode>>(&*resource)) return *menu;
  return Error{errors::wrong_resource_kind(rid, "image", "menu or menu item")};
}

ResourceId ResourceStore::id_of(std::string_view webview, const std::shared_ptr<MenuNode>& menu) {
  {
    std::lock_guard guard(lock_);
    if (const auto table = tables_.find(webview); table != tables_.end()) {
      for (const auto& [rid, resource] : table->second) {
        const auto* held = std::get_if<std::shared_ptr<MenuNode>>(&resource);
        if (held != nullptr && *held == menu) return rid;
      }
    }
  }
  return add(webview, menu);
}

Result<void> ResourceStore::close(std::string_view webview, ResourceId rid) {
  Resource released;  // released after the lock: a menu may hold a channel that sends its end
  {
    std::lock_guard guard(lock_);
    const auto table = tables_.find(webview);
    if (table == tables_.end()) return Error{errors::resource_not_found(rid)};
    const auto found = table->second.find(rid);
    if (found == table->second.end()) return Error{errors::resource_not_found(rid)};
    released = std::move(found->second);
    table->second.erase(found);
  }
  return {};
}

void ResourceStore::clear(std::string_view webview) {
  std::map<ResourceId, Resource> released;
  {
    std::lock_guard guard(lock_);
    const auto table = tables_.find(webview);
    if (table == tables_.end()) return;
    released = std::move(table->second);
    tables_.erase(table);
  }
}

std::size_t ResourceStore::size(std::string_view webview) const {
  std::lock_guard guard(lock_);
  const auto table = tables_.find(webview);
  return table == tables_.end() ? 0 : table->second.size();
}

}  // namespace lumex::bridge
