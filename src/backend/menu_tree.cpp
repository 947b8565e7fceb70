#include "backend/menu_tree.h"

namespace lumex::backend {

void activate(MenuNode& item) {
  if (item.kind == MenuKind::Check) item.checked = !item.checked;
  if (item.on_activate) item.on_activate(item.id);
}

std::string display_text(std::string_view stored) {
  std::string text(stored);
  if (const auto marker = text.find('&'); marker != std::string::npos) text.erase(marker, 1);
  return text;
}

}  // namespace lumex::backend
