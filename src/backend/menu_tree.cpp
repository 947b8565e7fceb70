#include "backend/menu_tree.h"

#include <glib.h>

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

namespace {

// Whether `text` starts with a letter of any script; text that is not UTF-8 holds none.
bool starts_with_letter(std::string_view text) {
  if (text.empty()) return false;
  const gunichar c = g_utf8_get_char_validated(text.data(), static_cast<gssize>(text.size()));
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return false;
  return g_unichar_isalpha(c) != FALSE;
}

}  // namespace

std::string display_text(std::string_view stored) {
  std::string text;
  text.reserve(stored.size());
  bool marked = false;
  for (std::size_t at = 0; at < stored.size(); ++at) {
    if (stored[at] != '&') {
      text += stored[at];
    } else if (at + 1 < stored.size() && stored[at + 1] == '&') {
      text += '&';
      ++at;
    } else if (!marked && starts_with_letter(stored.substr(at + 1))) {
      marked = true;  // the marker: dropped
    } else {
      text += '&';
    }
  }
  return text;
}

}  // namespace lumex::backend
