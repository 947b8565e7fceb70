#include "backend/menu_tree.h"

namespace lumex::backend {

MenuNode::~MenuNode() {
  // Items that go with this node are taken apart here one at a time rather than by nested
  // destructors; an item still held elsewhere (by the page, by a rendering) stays whole and only
  // loses its parent.
  std::vector<std::shared_ptr<MenuNode>> pending = std::move(items_);
  for (const auto& item : pending) item->parent_ = nullptr;
  while (!pending.empty()) {
    std::shared_ptr<MenuNode> item = std::move(pending.back());
    pending.pop_back();
    if (item.use_count() != 1) continue;
    for (auto& child : item->items_) {
      child->parent_ = nullptr;
      pending.push_back(std::move(child));
    }
    item->items_.clear();
  }
}

void MenuNode::insert(std::size_t position, const std::vector<std::shared_ptr<MenuNode>>& items) {
  for (const auto& item : items) item->parent_ = this;
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), items.begin(), items.end());
}

void MenuNode::append(std::shared_ptr<MenuNode> item) {
  item->parent_ = this;
  items_.push_back(std::move(item));
}

std::shared_ptr<MenuNode> MenuNode::remove_at(std::size_t position) {
  auto removed = std::move(items_[position]);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
  removed->parent_ = nullptr;
  return removed;
}

void choose(MenuNode& item) {
  if (item.kind == MenuKind::Check) item.checked = !item.checked;
  if (item.on_activate) item.on_activate(item.id);
}

std::string display_text(std::string_view stored) {
  std::string text(stored);
  if (const auto marker = text.find('&'); marker != std::string::npos) text.erase(marker, 1);
  return text;
}

}  // namespace lumex::backend
