/*
 * Checks how key presses and mouse buttons turn into actions: menu accelerators, page navigation
 * and the find bar. The menu tests build a MenuNode tree, from default_menu through menu_tree or
 * by hand, and go both ways: accelerator() takes an item to its KeyChord, accelerated_item() takes
 * a chord back to its item. The other tests ask lookup functions that answer nullopt when the key
 * is not theirs. A KeyChord lists the key, then Ctrl, Shift and Alt, and flags left out are false.
 */
#include "backend/keys.h"

#include <optional>
#include <string>

#include "backend/menu_model.h"
#include "gtest/gtest.h"

namespace lumex::backend {
namespace {

std::shared_ptr<MenuNode> default_tree() {
  int next = 0;
  // Ids run item-0, item-1 and so on as menu_tree asks for them. The tests on this tree look at
  // actions and chords, not at ids.
  return menu_tree(default_menu("PAVIN", "0.1.0", "lumex", std::nullopt),
                   [&next] { return "item-" + std::to_string(next++); });
}

// Searches just two levels, the submenus and their direct items, and returns the first match:
// CloseWindow stands under both File and Window, so File's item answers. A missing action records
// a failure, because the nullopt returned alone would pass for an item that has no chord.
std::optional<KeyChord> accelerator_of(const MenuNode& menu, StandardAction action) {
  for (const auto& submenu : menu.items()) {
    for (const auto& item : submenu->items()) {
      if (item->action == action) return accelerator(*item);
    }
  }
  ADD_FAILURE() << "no item for the action";
  return std::nullopt;
}

TEST(Keys, MenuAcceleratorsFollowLinuxConventions) {
  const auto tree = default_tree();
  using A = StandardAction;
  // These chords are not always the shortcut the node stores. The default menu gives Hide
  // Command+H and full screen Control+Command+F, yet here Hide has no chord and full screen is
  // F11.
  const struct {
    A action;
    std::optional<KeyChord> chord;
  } rows[] = {
      {A::Quit, KeyChord{"q", true}},
      {A::CloseWindow, KeyChord{"w", true}},
      {A::Undo, KeyChord{"z", true}},
      {A::Redo, KeyChord{"z", true, true}},
      {A::Cut, KeyChord{"x", true}},
      {A::Copy, KeyChord{"c", true}},
      {A::Paste, KeyChord{"v", true}},
      {A::SelectAll, KeyChord{"a", true}},
      {A::ToggleFullScreen, KeyChord{"F11"}},
      // No Linux meaning: left to the page (Ctrl+H, Ctrl+M) and the window manager.
      {A::Hide, std::nullopt},
      {A::HideOthers, std::nullopt},
      {A::Minimize, std::nullopt},
      {A::About, std::nullopt},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(accelerator_of(*tree, row.action), row.chord) << static_cast<int>(row.action);
  }
}

TEST(Keys, AcceleratorsFindTheirMenuItem) {
  const auto tree = default_tree();
  // Gives nullopt when no item answers to the chord, so a miss compares like any other result.
  const auto action_of = [&](const KeyChord& chord) -> std::optional<StandardAction> {
    auto item = accelerated_item(*tree, chord);
    if (!item) return std::nullopt;
    return item->action;
  };
  EXPECT_EQ(action_of({"z", true, true}), StandardAction::Redo);
  EXPECT_EQ(action_of({"w", true}), StandardAction::CloseWindow);
  EXPECT_EQ(action_of({"F11"}), StandardAction::ToggleFullScreen);
  // Ctrl+H finds nothing, since Hide gives up its chord on Linux. A bare q finds nothing either,
  // because the modifiers must match as well as the key.
  EXPECT_EQ(action_of({"h", true}), std::nullopt);
  EXPECT_EQ(action_of({"q"}), std::nullopt);
}

// A page-built item's shortcut (as read from its accelerator text), as the window matches it on
// Linux: Command and Control are both Ctrl, Option is Alt, characters become X key names.
TEST(Keys, PageShortcutsBecomeLinuxChords) {
  // A Shortcut lists the key, then Command-or-Control, Shift, Alt and Control. The first and last
  // flags both land in the chord's Ctrl, so the s and o rows give the same kind of chord.
  const struct {
    Shortcut shortcut;
    KeyChord chord;
  } rows[] = {
      {{"s", true}, {"s", true}},                       // CmdOrCtrl+S
      {{"o", false, false, false, true}, {"o", true}},  // Ctrl+O: Ctrl here too, not Super
      {{"1", false, true, true}, {"1", false, true, true}},
      {{"+", true}, {"plus", true}},
      {{"=", false, false, false, true}, {"equal", true}},
      {{"?", false, false, false, true}, {"question", true}},
      {{"PageDown", false, true}, {"Page_Down", false, true}},
      {{"Enter"}, {"Return"}},
      {{"F5"}, {"F5"}},
  };
  for (const auto& row : rows) {
    // Only the accelerator is set; kind and action keep their defaults, so the result comes from
    // the stored shortcut.
    MenuNode item;
    item.accelerator = row.shortcut;
    EXPECT_EQ(accelerator(item), row.chord) << row.shortcut.key;
  }
}

TEST(Keys, PageMenusAreSearchedThroughEnabledSubmenus) {
  const auto node = [](MenuKind kind, const char* id, std::optional<Shortcut> shortcut = {}) {
    auto item = std::make_shared<MenuNode>();
    item->kind = kind;
    item->id = id;
    item->accelerator = std::move(shortcut);
    return item;
  };
  using K = MenuKind;
  auto menu = node(K::Menu, "menu");
  auto file = node(K::Submenu, "file");
  auto deep = node(K::Submenu, "deep");
  auto off = node(K::Submenu, "off");
  // Two submenus down, so finding it takes a search that descends past the first level.
  deep->append(node(K::Check, "wrap", Shortcut{"z", false, false, true}));
  auto disabled = node(K::MenuItem, "save-as", Shortcut{"s", false, true, false, true});
  disabled->enabled = false;
  file->insert(
      0, {node(K::MenuItem, "save", Shortcut{"s", false, false, false, true}), disabled, deep});
  off->enabled = false;
  // The item itself is enabled. Only its parent is off, which must be enough to keep Ctrl+H from
  // reaching it.
  off->append(node(K::MenuItem, "hidden", Shortcut{"h", false, false, false, true}));
  menu->insert(0, {file, off});

  const auto id_of = [&](const KeyChord& chord) {
    auto item = accelerated_item(*menu, chord);
    return item ? item->id : std::string("none");
  };
  EXPECT_EQ(id_of({"s", true}), "save");
  EXPECT_EQ(id_of({"z", false, false, true}), "wrap");
  EXPECT_EQ(id_of({"s", true, true}), "none");  // a disabled item
  EXPECT_EQ(id_of({"h", true}), "none");        // inside a disabled submenu
}

TEST(Keys, NavigationKeysAndButtons) {
  EXPECT_EQ(navigation_key({"F5"}), NavigationAction::Reload);
  EXPECT_EQ(navigation_key({"r", true}), NavigationAction::Reload);
  EXPECT_EQ(navigation_key({"r"}), std::nullopt);  // typing belongs to the page
  // An extra modifier makes it another chord: Ctrl+R reloads, Ctrl+Shift+R does not.
  EXPECT_EQ(navigation_key({"r", true, true}), std::nullopt);
  EXPECT_EQ(navigation_button(8), NavigationAction::Back);
  EXPECT_EQ(navigation_button(9), NavigationAction::Forward);
  EXPECT_EQ(navigation_button(1), std::nullopt);
}

}  // namespace
TEST(Keys, FindKeysInTheViewAndInTheFindBar) {
  using F = FindAction;
  // in_view is the answer for find_key(chord, false), in_bar for find_key(chord, true). They
  // differ only for Return, Shift+Return and KP_Enter.
  const struct {
    KeyChord chord;
    std::optional<F> in_view, in_bar;
  } rows[] = {
      {{"f", true}, F::Open, F::Open},
      {{"F3"}, F::Next, F::Next},
      {{"F3", false, true}, F::Previous, F::Previous},
      {{"g", true}, F::Next, F::Next},
      {{"g", true, true}, F::Previous, F::Previous},
      {{"Escape"}, F::Close, F::Close},
      // Return types into the page; only in the bar's entry does it step.
      {{"Return"}, std::nullopt, F::Next},
      {{"KP_Enter"}, std::nullopt, F::Next},
      {{"Return", false, true}, std::nullopt, F::Previous},
      // Other chords on the same keys are not the find keys.
      {{"f"}, std::nullopt, std::nullopt},
      {{"f", true, true}, std::nullopt, std::nullopt},
      {{"f", true, false, true}, std::nullopt, std::nullopt},
      {{"g"}, std::nullopt, std::nullopt},
      {{"F3", false, false, true}, std::nullopt, std::nullopt},
      {{"Escape", false, true}, std::nullopt, std::nullopt},
      {{"Return", true}, std::nullopt, std::nullopt},
  };
  for (const auto& row : rows) {
    // Names the failing row by its chord, for example "F3 shift", since both expectations below
    // compare only actions.
    SCOPED_TRACE(row.chord.key + (row.chord.ctrl ? " ctrl" : "") +
                 (row.chord.shift ? " shift" : "") + (row.chord.alt ? " alt" : ""));
    EXPECT_EQ(find_key(row.chord, false), row.in_view);
    EXPECT_EQ(find_key(row.chord, true), row.in_bar);
  }
}

}  // namespace lumex::backend
