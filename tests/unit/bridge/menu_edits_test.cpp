/*
 * Exercises the accelerator parser and the functions that change a menu tree, on bare nodes with
 * no window or page around them. The larger tree tests are tables: each case gets a fresh fixture,
 * runs one lambda on it, and the loop below the table compares the error text, empty for success,
 * and what the tree holds afterwards. A tree is owned from the top through shared pointers, so a
 * test keeps its root alive while it uses raw references into it.
 */
#include "bridge/menu/menu_edits.h"

#include <gtest/gtest.h>

#include <functional>

#include "bridge/errors.h"

namespace lumex::bridge {
namespace {

std::shared_ptr<backend::MenuNode> node(backend::MenuKind kind, std::string id) {
  auto n = std::make_shared<backend::MenuNode>();
  n->kind = kind;
  n->id = std::move(id);
  return n;
}

// Joins the ids of the direct items only, so a submenu needs a call of its own: m = [a, s] with s
// = [b] gives "a,s" for m and "b" for s. An empty menu gives the empty string.
std::string ids(const backend::MenuNode& menu) {
  std::string out;
  for (const auto& item : menu.items()) out += (out.empty() ? "" : ",") + item->id;
  return out;
}

TEST(Accelerator, ReadsModifiersAndKeys) {
  // After the key come four flags which, as the cases show, stand for CmdOrCtrl or Super, then
  // Shift, then Alt or Option, then plain Ctrl. The letter Q comes back in lower case, and
  // "pageup" as "PageUp"; in "Ctrl++" the second plus is the key.
  const std::vector<std::pair<std::string, backend::Shortcut>> cases = {
      {"CmdOrCtrl+Q", {"q", true, false, false, false}},
      {"CommandOrControl+Shift+z", {"z", true, true, false, false}},
      {"Ctrl+Alt+Delete", {"Delete", false, false, true, true}},
      {"option+F12", {"F12", false, false, true, false}},
      {"Super+Space", {"Space", true, false, false, false}},
      {"Ctrl++", {"+", false, false, false, true}},
      {"Shift+pageup", {"PageUp", false, true, false, false}},
      {"7", {"7", false, false, false, false}},
  };
  for (const auto& [text, expected] : cases) {
    auto parsed = parse_accelerator(text);
    ASSERT_TRUE(parsed) << text << ": " << parsed.error().message;
    EXPECT_EQ(*parsed, expected) << text;
  }
}

TEST(Accelerator, RefusesMalformedTexts) {
  // In turn: nothing at all, no key after the plus, a modifier alone, two keys, an unknown
  // modifier, an unknown function key, text after the plus key, an unknown key name, and a key
  // outside ASCII.
  for (const char* text : {"", "Ctrl+", "Ctrl", "Ctrl+Q+W", "Hyper+Q", "Ctrl+F25", "Ctrl++Q",
                           "Ctrl+Foo", "Ctrl+\xc3\xa9"}) {
    auto parsed = parse_accelerator(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error().message, errors::invalid_accelerator(text));
  }
}

// Each case starts from menu M = [a, s], submenu s = [b]; it applies one change and states the
// items of M and s afterwards, or the error (after which both are unchanged).
TEST(MenuEdits, ChangesAreCheckedAndAtomic) {
  struct Case {
    std::string name;
    std::function<Result<void>(backend::MenuNode& m, backend::MenuNode& s,
                               const std::vector<std::shared_ptr<backend::MenuNode>>& all)>
        change;
    std::string m_after, s_after, error;
  };
  const std::vector<Case> cases = {
      {"insert at the end",
       [](backend::MenuNode& m, backend::MenuNode&, auto& all) {
         return insert_items(m, 2, {all[3]});
       },
       "a,s,c", "b", ""},
      {"insert at the front, several in order",
       [](backend::MenuNode& m, backend::MenuNode&, auto& all) {
         return insert_items(m, 0, {all[3], all[4]});
       },
       "c,d,a,s", "b", ""},
      {"insert past the end",
       [](backend::MenuNode& m, backend::MenuNode&, auto& all) {
         return insert_items(m, 3, {all[3]});
       },
       "a,s", "b", errors::menu_position_out_of_range(3, 2)},
      {"menu into itself",
       [](backend::MenuNode& m, backend::MenuNode&, auto& all) {
         return insert_items(m, 0, {all[0]});
       },
       "a,s", "b", std::string(errors::kMenuInMenu)},
      {"submenu into itself",
       [](backend::MenuNode&, backend::MenuNode& s, auto& all) {
         return insert_items(s, 0, {all[2]});
       },
       "a,s", "b", std::string(errors::kMenuContainsItself)},
      {"submenu into its own descendant",
       [](backend::MenuNode&, backend::MenuNode&, auto& all) {
         // t first goes into s behind b, which makes s an ancestor of t; putting s into t would
         // then close a loop. That first insert stands, hence "b,t" afterwards. s already has m as
         // its parent, so the cycle must be reported ahead of that.
         auto inner = all[5];
         (void)insert_items(*all[2], 1, {inner});
         return insert_items(*inner, 0, {all[2]});
       },
       "a,s", "b,t", std::string(errors::kMenuContainsItself)},
      {"a valid item after a bad one changes nothing",
       [](backend::MenuNode&, backend::MenuNode& s, auto& all) {
         // c alone would go in. Since s must still read "b", a refusal has to leave out the good
         // items listed before the bad one too.
         return insert_items(s, 0, {all[3], all[2]});
       },
       "a,s", "b", std::string(errors::kMenuContainsItself)},
      {"into a plain item",
       [](backend::MenuNode&, backend::MenuNode&, auto& all) {
         return insert_items(*all[1], 0, {all[3]});
       },
       "a,s", "b", errors::menu_not_container("MenuItem")},
      {"remove",
       [](backend::MenuNode& m, backend::MenuNode&, auto& all) { return remove_item(m, *all[1]); },
       "s", "b", ""},
      {"remove an item of a submenu from the menu",
       [](backend::MenuNode& m, backend::MenuNode&, auto& all) { return remove_item(m, *all[6]); },
       "a,s", "b", std::string(errors::kMenuItemNotInMenu)},
  };
  for (const Case& c : cases) {
    auto m = node(backend::MenuKind::Menu, "m");
    auto a = node(backend::MenuKind::MenuItem, "a");
    auto s = node(backend::MenuKind::Submenu, "s");
    auto b = node(backend::MenuKind::Check, "b");
    m->insert(0, {a, s});
    s->append(b);
    // The cases pick nodes by index, so the order matters: 0 is m, 1 a, 2 s, 3 and 4 the loose
    // items c and d, 5 the loose submenu t, 6 b.
    const std::vector<std::shared_ptr<backend::MenuNode>> all = {
        m,
        a,
        s,
        node(backend::MenuKind::MenuItem, "c"),
        node(backend::MenuKind::Icon, "d"),
        node(backend::MenuKind::Submenu, "t"),
        b};
    auto result = c.change(*m, *s, all);
    EXPECT_EQ(result ? std::string() : result.error().message, c.error) << c.name;
    EXPECT_EQ(ids(*m), c.m_after) << c.name;
    EXPECT_EQ(ids(*s), c.s_after) << c.name;
  }
}

TEST(MenuEdits, RemoveAtAndFind) {
  auto m = node(backend::MenuKind::Menu, "m");
  auto s = node(backend::MenuKind::Submenu, "s");
  auto deep = node(backend::MenuKind::Submenu, "deep");
  deep->append(node(backend::MenuKind::MenuItem, "x"));
  s->append(deep);
  m->insert(0, {node(backend::MenuKind::MenuItem, "a"), s});

  // Compares pointers: the search must return the node in the tree, here from two submenus down,
  // and not a copy of it.
  EXPECT_EQ(find_item(*m, "x"), deep->items()[0]);
  EXPECT_EQ(find_item(*m, "s"), s);
  EXPECT_EQ(find_item(*m, "m"), nullptr);  // the menu itself is not one of its items
  EXPECT_EQ(find_item(*m, "nope"), nullptr);

  EXPECT_EQ(remove_item_at(*m, 2), nullptr);
  EXPECT_EQ(remove_item_at(*m, 0)->id, "a");
  EXPECT_EQ(ids(*m), "s");
}

TEST(MenuEdits, ActivationFlipsACheckItem) {
  auto check = node(backend::MenuKind::Check, "c");
  backend::choose(*check);
  EXPECT_TRUE(check->checked);
  backend::choose(*check);
  EXPECT_FALSE(check->checked);
  auto plain = node(backend::MenuKind::MenuItem, "p");
  backend::choose(*plain);
  EXPECT_FALSE(plain->checked);
}

// A submenu with `levels` submenus nested below it, each inside the one before; the last is empty.
std::shared_ptr<backend::MenuNode> chain(std::size_t levels) {
  auto top = node(backend::MenuKind::Submenu, "chain");
  // Each `next` leaves scope at the end of its round, but the items of the node above own it by
  // then, so the raw pointer `at` stays valid as long as `top` lives. chain(0) is one empty
  // submenu, chain(4) five nested ones.
  backend::MenuNode* at = top.get();
  for (std::size_t level = 1; level <= levels; ++level) {
    auto next = node(backend::MenuKind::Submenu, "chain-" + std::to_string(level));
    at->append(next);
    at = next.get();
  }
  return top;
}

// The deepest submenu of a tree built by chain().
backend::MenuNode& bottom(backend::MenuNode& top) {
  // Follows the last item down until a node has no items. Call it before adding a plain item at
  // the end, which it would return instead.
  backend::MenuNode* at = &top;
  while (!at->items().empty()) at = at->items().back().get();
  return *at;
}

std::size_t count_below(const backend::MenuNode& menu) {
  std::size_t count = 0;
  backend::walk_items(menu, [&](const auto&, std::size_t) {
    ++count;
    // Enter sends the walk on into the items of a submenu, so the count takes in the whole tree;
    // the menu it starts from is not counted.
    return backend::Walk::Enter;
  });
  return count;
}

void fill(backend::MenuNode& menu, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) menu.append(node(backend::MenuKind::MenuItem, "f"));
}

// The shape and size bounds. Each case starts from an empty menu M and a plain item x, builds
// its fixture, and makes one last change: refused with the error (M's tree then unchanged in
// size), or made.
TEST(MenuEdits, TreesAreBoundedAndEveryItemHasOneParent) {
  struct Case {
    std::string name;
    std::function<Result<void>(backend::MenuNode& m, const std::shared_ptr<backend::MenuNode>& x)>
        change;
    std::string_view error;
  };
  const auto in_submenu = [](backend::MenuNode& m) {
    auto s = node(backend::MenuKind::Submenu, "s");
    m.append(s);
    return s;
  };
  const std::vector<Case> cases = {
      // One parent.
      {"an item already in another menu",
       [&](backend::MenuNode& m, auto& x) {
         in_submenu(m)->append(x);
         return insert_items(m, 0, {x});
       },
       errors::kMenuItemHasParent},
      {"an item already in this menu",
       [](backend::MenuNode& m, auto& x) {
         m.append(x);
         return insert_items(m, 0, {x});
       },
       errors::kMenuItemHasParent},
      {"the same item twice in one change",
       [](backend::MenuNode& m, auto& x) {
         return insert_items(m, 0, {x, x});
       },
       errors::kMenuItemHasParent},
      {"an item taken out may go elsewhere",
       [&](backend::MenuNode& m, auto& x) {
         auto s = in_submenu(m);
         (void)insert_items(*s, 0, {x});
         (void)remove_item(*s, *x);
         return insert_items(m, 0, {x});
       },
       ""},
      {"an item whose menu is gone may go elsewhere",
       [](backend::MenuNode& m, auto& x) {
         chain(3)->items()[0]->items()[0]->append(x);  // the chain is released at once
         // The chain is gone, but x lives on through the test's own pointer. Its old parent no
         // longer counts.
         return insert_items(m, 0, {x});
       },
       ""},
      // No cycles.
      {"a submenu into a submenu deep inside it",
       [&](backend::MenuNode&, auto&) {
         auto top = chain(4);
         return insert_items(bottom(*top), 0, {top});
       },
       errors::kMenuContainsItself},
      // Depth.
      {"a tree of exactly the deepest nesting",
       [](backend::MenuNode& m, auto&) { return insert_items(m, 0, {chain(kMaxMenuDepth - 1)}); },
       ""},
      {"a subtree one level too deep",
       [](backend::MenuNode& m, auto&) { return insert_items(m, 0, {chain(kMaxMenuDepth)}); },
       errors::kMenuTooDeep},
      {"an item below the deepest submenu",
       [](backend::MenuNode& m, auto& x) {
         // This chain has kMaxMenuDepth submenus and fills levels 1 to kMaxMenuDepth under m, so x
         // would land one level below the limit. The next case uses a chain shorter by one, and x
         // takes the last level.
         auto top = chain(kMaxMenuDepth - 1);
         m.append(top);
         return insert_items(bottom(*top), 0, {x});
       },
       errors::kMenuTooDeep},
      {"an item at the deepest level",
       [](backend::MenuNode& m, auto& x) {
         auto top = chain(kMaxMenuDepth - 2);
         m.append(top);
         return insert_items(bottom(*top), 0, {x});
       },
       ""},
      // Items, counted over the whole tree.
      {"the last item that fits",
       [](backend::MenuNode& m, auto& x) {
         fill(m, kMaxMenuItems - 1);
         return insert_items(m, 0, {x});
       },
       ""},
      {"one item more",
       [](backend::MenuNode& m, auto& x) {
         fill(m, kMaxMenuItems);
         return insert_items(m, 0, {x});
       },
       errors::kMenuTooLarge},
      {"one item more, into a submenu of the full menu",
       [&](backend::MenuNode& m, auto& x) {
         // s counts as an item as well: with kMaxMenuItems - 1 in it the tree is full, although s
         // by itself holds one fewer. The count has to start from the root and not from the menu
         // being changed.
         auto s = in_submenu(m);
         fill(*s, kMaxMenuItems - 1);
         return insert_items(*s, 0, {x});
       },
       errors::kMenuTooLarge},
      {"a submenu whose items take the menu past the bound",
       [](backend::MenuNode& m, auto&) {
         // Room for nine is left, and s brings ten: kMaxMenuItems - 9 + 10 is one over.
         fill(m, kMaxMenuItems - 9);
         auto s = node(backend::MenuKind::Submenu, "s");
         fill(*s, 9);  // with s itself, 10 items: one too many
         return insert_items(m, 0, {s});
       },
       errors::kMenuTooLarge},
  };
  for (const Case& c : cases) {
    auto m = node(backend::MenuKind::Menu, "m");
    auto x = node(backend::MenuKind::MenuItem, "x");
    auto result = c.change(*m, x);
    EXPECT_EQ(result ? std::string() : result.error().message, c.error) << c.name;
    EXPECT_LE(count_below(*m), kMaxMenuItems) << c.name;
  }
}

}  // namespace
}  // namespace lumex::bridge
