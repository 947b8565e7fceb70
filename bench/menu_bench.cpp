// What a menu call costs at the bounds of one menu tree (kMaxMenuDepth levels, kMaxMenuItems
// items): the checks of a change, the walks that look an item up by id or by accelerator, and the
// rendering of the whole tree as a GTK menu bar, which every change to a shown menu redoes. The
// rendering needs a display (run under xvfb-run); without one it is skipped.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "backend/gtk/menu_bar.h"
#include "backend/keys.h"
#include "bridge/menu/menu_edits.h"

namespace {

using namespace lumex;
using backend::MenuKind;
using backend::MenuNode;
using bridge::kMaxMenuDepth;
using bridge::kMaxMenuItems;

std::shared_ptr<MenuNode> node(MenuKind kind, std::string id) {
  auto made = std::make_shared<MenuNode>();
  made->kind = kind;
  made->id = std::move(id);
  made->text = "Item";
  return made;
}

std::shared_ptr<MenuNode> leaf(std::size_t n, bool accelerator) {
  auto item = node(MenuKind::MenuItem, "leaf-" + std::to_string(n));
  if (accelerator) {
    item->accelerator = backend::Shortcut{std::string(1, static_cast<char>('a' + n % 26)), true,
                                          n % 2 == 1, n % 3 == 1, false};
  }
  return item;
}

struct MaxTree {
  std::shared_ptr<MenuNode> menu;
  MenuNode* deepest = nullptr;  // the submenu at the last level that may hold items
};

// A menu at both bounds less `room` items: a chain of submenus kMaxMenuDepth levels deep, and
// submenus of 20 items beside it. Every item has an accelerator when `accelerators` is set.
MaxTree max_tree(bool accelerators, std::size_t room = 0) {
  MaxTree tree{node(MenuKind::Menu, "menu")};
  std::size_t count = 0;
  MenuNode* at = tree.menu.get();
  for (std::size_t level = 1; level < kMaxMenuDepth; ++level, ++count) {
    auto next = node(MenuKind::Submenu, "chain-" + std::to_string(level));
    at->append(next);
    at = next.get();
  }
  tree.deepest = at;
  while (count < kMaxMenuItems - room) {
    auto submenu = node(MenuKind::Submenu, "sub-" + std::to_string(count++));
    for (int i = 0; i < 20 && count < kMaxMenuItems - room; ++i) {
      submenu->append(leaf(count++, accelerators));
    }
    tree.menu->append(std::move(submenu));
  }
  return tree;
}

// The costliest accepted change: one item into the deepest submenu of a tree one item short of
// the bound (every level and item checked), then taken out again.
void BM_MenuInsertAtBounds(benchmark::State& state) {
  MaxTree tree = max_tree(false, 1);
  const std::vector<std::shared_ptr<MenuNode>> item = {leaf(0, false)};
  for (auto _ : state) {
    if (!bridge::insert_items(*tree.deepest, 0, item)) state.SkipWithError("refused");
    bridge::remove_item_at(*tree.deepest, 0);
  }
}
BENCHMARK(BM_MenuInsertAtBounds)->Unit(benchmark::kMicrosecond);

// A change refused at the item bound, after the same walk.
void BM_MenuRefusedAtBounds(benchmark::State& state) {
  MaxTree tree = max_tree(false);
  const std::vector<std::shared_ptr<MenuNode>> item = {leaf(0, false)};
  for (auto _ : state) {
    if (bridge::insert_items(*tree.menu, 0, item)) state.SkipWithError("accepted");
  }
}
BENCHMARK(BM_MenuRefusedAtBounds)->Unit(benchmark::kMicrosecond);

// What a `new` call with the whole tree as options does after reading its JSON: every item made,
// each submenu filled, and the submenus put into the menu in one checked change.
void BM_MenuBuildAtBounds(benchmark::State& state) {
  for (auto _ : state) {
    auto menu = node(MenuKind::Menu, "menu");
    std::vector<std::shared_ptr<MenuNode>> submenus;
    std::size_t count = 0;
    while (count < kMaxMenuItems) {
      auto submenu = node(MenuKind::Submenu, "sub");
      ++count;
      std::vector<std::shared_ptr<MenuNode>> items;
      for (int i = 0; i < 20 && count < kMaxMenuItems; ++i) items.push_back(leaf(count++, true));
      (void)bridge::insert_items(*submenu, 0, items);
      submenus.push_back(std::move(submenu));
    }
    if (!bridge::insert_items(*menu, 0, submenus)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(menu);
  }
}
BENCHMARK(BM_MenuBuildAtBounds)->Unit(benchmark::kMicrosecond);

// `get` with an id no item has, and a key press no accelerator matches: whole-tree walks.
void BM_MenuFindMissAtBounds(benchmark::State& state) {
  MaxTree tree = max_tree(true);
  for (auto _ : state) benchmark::DoNotOptimize(bridge::find_item(*tree.menu, "none"));
}
BENCHMARK(BM_MenuFindMissAtBounds)->Unit(benchmark::kMicrosecond);

void BM_MenuAcceleratorMissAtBounds(benchmark::State& state) {
  MaxTree tree = max_tree(true);
  const backend::KeyChord pressed{"F12", true, true, true, true};
  for (auto _ : state) benchmark::DoNotOptimize(backend::accelerated_item(*tree.menu, pressed));
}
BENCHMARK(BM_MenuAcceleratorMissAtBounds)->Unit(benchmark::kMicrosecond);

// The menu bar filled anew with the whole tree, as a change to a shown menu does; with (1) and
// without (0) an accelerator on every item.
void BM_MenuRenderAtBounds(benchmark::State& state) {
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  MaxTree tree = max_tree(state.range(0) != 0);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* bar = gtk_menu_bar_new();
  gtk_container_add(GTK_CONTAINER(window), bar);
  for (auto _ : state) {
    backend::gtk::fill_menu_bar(
        bar, tree.menu, [](gpointer, backend::StandardAction) {}, nullptr);
    gtk_widget_show_all(bar);
  }
  gtk_widget_destroy(window);
}
BENCHMARK(BM_MenuRenderAtBounds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
