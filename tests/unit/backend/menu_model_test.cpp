/*
 * Checks the default menu as data, the tree built from it, the label text shown to the user and
 * the table of predefined items. default_menu() yields a MenuModel of submenus and items, and
 * menu_tree() turns that into MenuNodes, drawing ids from a callback the caller supplies. Stored
 * labels keep their ampersand markers in both forms; display_text() is what removes them.
 */
#include "backend/menu_model.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace lumex::backend {
namespace {

using Kind = MenuItem::Kind;
using A = StandardAction;

// One item flattened together with its submenu's title, so the whole menu compares as a single
// ordered list.
struct Row {
  std::string submenu;
  Kind kind;
  std::string text;
  std::optional<Shortcut> shortcut;
  A action;
};

// A shortcut with only the first modifier flag set; the other three are Shift, Alt and Control.
Shortcut cmd(std::string key) { return Shortcut{std::move(key), true, false, false, false}; }

TEST(DefaultMenu, HasTheSixSubmenusWithTheirItemsInOrder) {
  // The package name and the running application's name differ on purpose: "PAVIN" must become the
  // submenu title and "lumex" the name in the About, Hide and Quit items.
  const MenuModel model = default_menu("PAVIN", "0.1.0", "lumex", std::nullopt);
  const std::vector<Row> expected = {
      {"PAVIN", Kind::Standard, "About lumex", std::nullopt, A::About},
      {"PAVIN", Kind::Separator, "", std::nullopt, A::About},
      {"PAVIN", Kind::Services, "Services", std::nullopt, A::Services},
      {"PAVIN", Kind::Separator, "", std::nullopt, A::About},
      {"PAVIN", Kind::Standard, "Hide lumex", cmd("h"), A::Hide},
      {"PAVIN", Kind::Standard, "Hide Others", Shortcut{"h", true, false, true, false},
       A::HideOthers},
      {"PAVIN", Kind::Separator, "", std::nullopt, A::About},
      {"PAVIN", Kind::Standard, "Quit lumex", cmd("q"), A::Quit},
      {"File", Kind::Standard, "C&lose Window", cmd("w"), A::CloseWindow},
      {"Edit", Kind::Standard, "Undo", cmd("z"), A::Undo},
      {"Edit", Kind::Standard, "Redo", Shortcut{"z", true, true, false, false}, A::Redo},
      {"Edit", Kind::Separator, "", std::nullopt, A::About},
      {"Edit", Kind::Standard, "Cu&t", cmd("x"), A::Cut},
      {"Edit", Kind::Standard, "&Copy", cmd("c"), A::Copy},
      {"Edit", Kind::Standard, "&Paste", cmd("v"), A::Paste},
      {"Edit", Kind::Standard, "Select &All", cmd("a"), A::SelectAll},
      {"View", Kind::Standard, "Toggle Full Screen", Shortcut{"f", true, false, false, true},
       A::ToggleFullScreen},
      {"Window", Kind::Standard, "&Minimize", cmd("m"), A::Minimize},
      {"Window", Kind::Standard, "Zoom", std::nullopt, A::Zoom},
      {"Window", Kind::Separator, "", std::nullopt, A::About},
      {"Window", Kind::Standard, "C&lose Window", cmd("w"), A::CloseWindow},
  };

  std::vector<std::string> titles;
  std::vector<Row> rows;
  for (const Submenu& submenu : model.submenus) {
    titles.push_back(submenu.title);
    for (const MenuItem& item : submenu.items) {
      // A separator's own action is not checked. It is replaced by About, the filler that the
      // expected separator rows carry.
      rows.push_back({submenu.title, item.kind, item.text, item.shortcut,
                      item.kind == Kind::Separator ? A::About : item.action});
    }
  }
  // Help has no items and so leaves no row; only this list of titles shows that it exists and
  // comes last.
  EXPECT_EQ(titles, (std::vector<std::string>{"PAVIN", "File", "Edit", "View", "Window", "Help"}));
  // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i) + " " + expected[i].text);
    EXPECT_EQ(rows[i].submenu, expected[i].submenu);
    EXPECT_EQ(rows[i].kind, expected[i].kind);
    EXPECT_EQ(rows[i].text, expected[i].text);
    EXPECT_EQ(rows[i].shortcut, expected[i].shortcut);
    EXPECT_EQ(rows[i].action, expected[i].action);
  }
  EXPECT_EQ(model.window_menu_id, "window");
  EXPECT_EQ(model.help_menu_id, "help");
}

TEST(DefaultMenu, AboutDataComesFromThePackageAndTheNameTextsFromTheRunningApplication) {
  // The label is joined first and trimmed afterwards. "About", a space and "  Other Name \n" give
  // three inner spaces, which stay, while the space and newline at the end go. With an empty name
  // the joining space is itself at the end and is trimmed too.
  const MenuModel model = default_menu("PAVIN", "0.1.0", "  Other Name \n", "(c) someone");
  EXPECT_EQ(model.about.name, "PAVIN");
  EXPECT_EQ(model.about.version, "0.1.0");
  EXPECT_EQ(model.about.copyright, "(c) someone");
  // Positions count separators: About is 0, Hide is 4 and Quit is 7.
  const auto& app = model.submenus.front().items;
  EXPECT_EQ(app[0].text, "About   Other Name");  // trimmed as a whole, inner spaces kept
  EXPECT_EQ(app[4].text, "Hide   Other Name");
  EXPECT_EQ(app[7].text, "Quit   Other Name");
  // An empty name leaves no trailing space.
  EXPECT_EQ(default_menu("PAVIN", "0.1.0", "", std::nullopt).submenus[0].items[0].text, "About");
}

// The first "&" before a letter is the marker; "&&" is a literal "&"; any other "&" is shown.
TEST(DisplayText, DropsTheMarkerAndShowsEveryOtherAmpersand) {
  // Reading goes from left to right, and a pair is consumed before a marker is looked for. In
  // "&&&File" the first two give a literal "&" and the third, before F, is the marker, leaving
  // "&File". In "&&&" the third has no letter after it and is shown, leaving "&&". A pair does not
  // use up the one marker, so "Tom && &Jerry" still drops the one before J.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C&lose Window", "Close Window"},
      {"&Copy", "Copy"},
      {"Select &All", "Select All"},
      {"Undo", "Undo"},
      {"", ""},
      {"&Éditer", "Éditer"},  // a letter of another script
      {"A&", "A&"},           // at the end
      {"a & b", "a & b"},
      {"&1 First", "&1 First"},  // a digit is no letter
      {"Save &...", "Save &..."},
      {"&—x", "&—x"},      // punctuation beyond ASCII is no letter either
      {"&\xff", "&\xff"},  // not UTF-8
      {"R&&D", "R&D"},
      {"&&", "&"},
      {"&&&", "&&"},
      {"&&File", "&File"},
      {"&&&File", "&File"},
      {"Tom && &Jerry", "Tom & Jerry"},
      {"&Find &Next", "Find &Next"},  // one marker only
      {"&", "&"},
  };
  for (const auto& [stored, shown] : cases) EXPECT_EQ(display_text(stored), shown) << stored;
}

TEST(MenuModel, TreeHoldsEveryItemAsAPredefinedItem) {
  const MenuModel model = default_menu("PAVIN", "0.1.0", "PAVIN", std::nullopt);
  int next = 0;
  // The counter is captured by reference, so afterwards next holds how many ids were drawn.
  const auto tree = menu_tree(model, [&] { return "id" + std::to_string(next++); });
  ASSERT_EQ(tree->kind, MenuKind::Menu);
  ASSERT_EQ(tree->items().size(), model.submenus.size());
  // Starts with the root's id and gains one for each submenu and item. A shared id, or one drawn
  // but given to no node, would leave the set smaller than next.
  std::set<std::string> ids{tree->id};
  for (std::size_t s = 0; s < model.submenus.size(); ++s) {
    const auto& submenu = *tree->items()[s];
    EXPECT_EQ(submenu.kind, MenuKind::Submenu);
    EXPECT_EQ(submenu.text, model.submenus[s].title);
    ids.insert(submenu.id);
    ASSERT_EQ(submenu.items().size(), model.submenus[s].items.size());
    for (std::size_t i = 0; i < submenu.items().size(); ++i) {
      const auto& node = *submenu.items()[i];
      const MenuItem& item = model.submenus[s].items[i];
      EXPECT_EQ(node.kind, MenuKind::Predefined);
      EXPECT_EQ(node.text, item.text);
      EXPECT_EQ(node.accelerator, item.shortcut);
      // The model marks a separator by its kind, the tree by its action, so the expected value is
      // translated here.
      const auto action =
          item.kind == MenuItem::Kind::Separator ? StandardAction::Separator : item.action;
      EXPECT_EQ(node.action, action) << item.text;
      ids.insert(node.id);
    }
  }
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(next));  // every id distinct
}

}  // namespace
// The one table the default menu and the page's predefined items read: every action has one row
// of its own, under a name of its own.
TEST(PredefinedItems, EveryActionHasOneRowUnderItsOwnName) {
  std::set<std::string_view> names;
  std::set<StandardAction> actions;
  for (const PredefinedItem& known : predefined_items()) {
    EXPECT_TRUE(names.insert(known.name).second) << known.name;
    EXPECT_TRUE(actions.insert(known.action).second) << known.name;
    // Compares addresses, not contents: predefined_item() must return a reference to the row in
    // this same table, not to a copy.
    EXPECT_EQ(&predefined_item(known.action), &known) << known.name;
  }
  // Relies on the actions being numbered from 0 without gaps and on Separator being the last. A
  // new action placed before it without a table row makes the count fall short; one placed after
  // it would not be expected here.
  EXPECT_EQ(actions.size(), static_cast<std::size_t>(StandardAction::Separator) + 1);
}

}  // namespace lumex::backend
