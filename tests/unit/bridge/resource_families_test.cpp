// The image, resources and menu families as the page drives them, against the fake host.
#include <gtest/gtest.h>

#include <limits>

#include "bridge/errors.h"
#include "bridge/families/image_family.h"
#include "bridge/families/menu_family.h"
#include "bridge/families/resources_family.h"
#include "bridge/families/window_family.h"
#include "bridge/menu/menu_edits.h"
#include "bridge/resources.h"
#include "bridge_fakes.h"

namespace lumex::bridge {
namespace {

using testing::FakeHost;
using testing::Replies;

// What one command answered, flattened for comparison. At most one of `value` and `bytes` is set.
// After an error `value` is null, just as for a command that answers null, so only `text` tells
// the two apart.
struct Outcome {
  std::string text;  // "<ok>" or the error text
  Json value;
  Bytes bytes;
};

// Takes one command through the family and reads the reply as soon as `handle` returns, so it
// suits only commands that answer within the call. `handle` has to return true for refused
// arguments too; the error travels in the reply.
Outcome run(CommandFamily& family, FakeHost& host, const std::string& command, Json payload) {
  Replies replies;
  CommandCall call = family_call(family, host, command, std::move(payload), replies);
  EXPECT_TRUE(family.handle(call, host)) << command;
  Outcome out{replies.outcome(), {}, {}};
  if (out.text == "<ok>") {
    if (const auto* json = std::get_if<Json>(&replies.got[0]->value)) out.value = *json;
    if (const auto* bytes = std::get_if<Bytes>(&replies.got[0]->value)) out.bytes = *bytes;
  }
  return out;
}

// Counts bytes, not pixels: pixels(4) fits an image of 1 by 1, at four bytes per pixel.
Json pixels(std::size_t count, int value = 7) { return Json(std::vector<int>(count, value)); }

TEST(ImageFamily, RoundTripsBytesAndSize) {
  FakeHost host;
  auto image = make_image_family();
  Json rgba = Json::array();
  // 2 * 3 * 4 = 24 bytes with the values 0, 10, up to 230. They all differ and fit a byte, so a
  // swapped or lost one shows in the comparison.
  for (int i = 0; i < 2 * 3 * 4; ++i) rgba.push_back(i * 10);
  auto made = run(*image, host, "new", {{"rgba", rgba}, {"width", 2}, {"height", 3}});
  ASSERT_EQ(made.text, "<ok>");
  const Json rid = made.value;

  auto bytes = run(*image, host, "rgba", {{"rid", rid}});
  ASSERT_EQ(bytes.text, "<ok>");
  EXPECT_EQ(Json(bytes.bytes), rgba);
  EXPECT_EQ(run(*image, host, "size", {{"rid", rid}}).value, Json({{"width", 2}, {"height", 3}}));

  // Bytes from a typed array (a binary value) are taken as they are.
  const Bytes raw = rgba.get<Bytes>();
  // The same 24 bytes pass as 3 by 2, since only the product of the sides has to fit the length.
  // The three bytes further down fail, as 1 by 1 needs four.
  auto from_block =
      run(*image, host, "new", {{"rgba", Json::binary(Bytes(raw))}, {"width", 3}, {"height", 2}});
  ASSERT_EQ(from_block.text, "<ok>");
  EXPECT_EQ(run(*image, host, "rgba", {{"rid", from_block.value}}).bytes, raw);
  EXPECT_EQ(
      run(*image, host, "new", {{"rgba", Json::binary({1, 2, 3})}, {"width", 1}, {"height", 1}})
          .text,
      errors::image_length_mismatch(3, 1, 1));
}

TEST(ImageFamily, RefusesBadArguments) {
  FakeHost host;
  auto image = make_image_family();
  // 2 by 2 needs 16 bytes, so 15 and 17 miss it by one on either side. The empty image would match
  // its length, 0 * 2 * 4 = 0, and is refused for the zero side; 16385 is one past the largest
  // side.
  const std::vector<std::pair<Json, std::string>> cases = {
      {{{"rgba", pixels(15)}, {"width", 2}, {"height", 2}},
       errors::image_length_mismatch(15, 2, 2)},
      {{{"rgba", pixels(17)}, {"width", 2}, {"height", 2}},
       errors::image_length_mismatch(17, 2, 2)},
      {{{"rgba", pixels(0)}, {"width", 0}, {"height", 2}},
       errors::image_size_out_of_range(0, 2, 16384)},
      {{{"rgba", pixels(4)}, {"width", 16385}, {"height", 1}},
       errors::image_size_out_of_range(16385, 1, 16384)},
      // A size whose byte count overflows 32 bits is caught by the side limit, before any copy.
      {{{"rgba", pixels(4)}, {"width", 65536}, {"height", 65536}},
       errors::image_size_out_of_range(65536, 65536, 16384)},
  };
  for (const auto& [payload, error] : cases) {
    EXPECT_EQ(run(*image, host, "new", payload).text, error) << payload.dump();
  }
  // Missing and mistyped members get the invalid-args frame.
  EXPECT_EQ(run(*image, host, "new", {{"width", 1}, {"height", 1}}).text,
            errors::invalid_args("rgba", "new", errors::missing_key("new", "rgba")));
  // The arrays have the right length of four, so it is the last element that fails: over a byte,
  // below zero, or not whole. The string is no array at all. Only the start of the text is
  // compared, which names the argument and the command.
  for (const Json& bad :
       {Json("abcd"), Json({1, 2, 3, 256}), Json({1, 2, 3, -1}), Json({1, 2, 3, 1.5})}) {
    const auto text = run(*image, host, "new", {{"rgba", bad}, {"width", 1}, {"height", 1}}).text;
    EXPECT_TRUE(text.starts_with("invalid args `rgba` for command `new`")) << bad.dump() << text;
  }
  EXPECT_TRUE(run(*image, host, "new", {{"rgba", pixels(4)}, {"width", "1"}, {"height", 1}})
                  .text.starts_with("invalid args `width`"));
  EXPECT_EQ(host.main_page->resources().size(), 0u);
}

TEST(ImageFamily, DecodingIsNotSupported) {
  FakeHost host;
  auto image = make_image_family();
  EXPECT_EQ(run(*image, host, "from_bytes", {{"bytes", {1, 2}}}).text,
            errors::image_decoding_unsupported("from_bytes"));
  EXPECT_EQ(run(*image, host, "from_path", {{"path", "/x.png"}}).text,
            errors::image_decoding_unsupported("from_path"));
  // The checks above compare with what this same function returns, so this line alone pins part of
  // the wording.
  EXPECT_NE(errors::image_decoding_unsupported("from_path").find("PNG or ICO"), std::string::npos);
}

TEST(Resources, IdsArePerPageLoadAndNeverReused) {
  // The second table stands for another page load and never holds anything, so an id from the
  // first must mean nothing to it.
  ResourceTable table, other;
  const auto image = std::make_shared<backend::RgbaImage>(backend::RgbaImage{1, 1, {0, 0, 0, 0}});
  const ResourceId first = table.add(image);
  ASSERT_TRUE(table.close(first));
  const ResourceId second = table.add(image);
  // `first` was closed before this add, so its number was free; the table still has to move on to
  // a higher one, or a stale id held by the page would reach the wrong resource.
  EXPECT_GT(second, first);
  // Another page load neither sees nor closes this one's resources.
  EXPECT_EQ(other.get(second).error().message, errors::resource_not_found(second));
  EXPECT_EQ(other.close(second).error().message, errors::resource_not_found(second));
  EXPECT_TRUE(table.get(second));
  // Closed ids and released tables are gone for good; a released table keeps nothing new.
  EXPECT_EQ(table.close(first).error().message, errors::resource_not_found(first));
  // Only `second` is left to hand over. The returned collection dies with this statement and drops
  // its reference to the image.
  EXPECT_EQ(table.release().size(), 1u);
  EXPECT_FALSE(table.get(second));
  const ResourceId late = table.add(image);
  EXPECT_GT(late, second);
  EXPECT_FALSE(table.get(late));
  // Just the test's own pointer is left: close, release and the late add have each let go of
  // theirs.
  EXPECT_EQ(image.use_count(), 1);
}

TEST(Resources, CloseReleasesAndChecksKinds) {
  FakeHost host;
  auto image = make_image_family();
  auto resources = make_resources_family();
  auto menu = make_menu_family();
  const Json rid =
      run(*image, host, "new", {{"rgba", pixels(4)}, {"width", 1}, {"height", 1}}).value;
  // A menu answers `new` with the pair [rid, id], an image with the bare resource id, hence the
  // index here and none above.
  const Json menu_rid = run(*menu, host, "new", {{"kind", "Menu"}}).value[0];

  // Both families look ids up in the one table of the page, so a number from the other family is
  // found but has the wrong kind. The error names the kind found, then the kind wanted.
  EXPECT_EQ(run(*image, host, "size", {{"rid", menu_rid}}).text,
            errors::wrong_resource_kind(menu_rid.get<std::uint32_t>(), "Menu", "image"));
  EXPECT_EQ(run(*menu, host, "items", {{"rid", rid}, {"kind", "Menu"}}).text,
            errors::wrong_resource_kind(rid.get<std::uint32_t>(), "image", "menu or menu item"));

  EXPECT_EQ(run(*resources, host, "close", {{"rid", rid}}).text, "<ok>");
  EXPECT_EQ(run(*resources, host, "close", {{"rid", rid}}).text,
            errors::resource_not_found(rid.get<std::uint32_t>()));
  EXPECT_EQ(run(*image, host, "rgba", {{"rid", rid}}).text,
            errors::resource_not_found(rid.get<std::uint32_t>()));
  EXPECT_TRUE(
      run(*resources, host, "close", {{"rid", "x"}}).text.starts_with("invalid args `rid`"));
}

// Googletest builds a new fixture for each test, so resource ids, windows and menus do not carry
// over from one to the next.
class MenuFamilyTest : public ::testing::Test {
 protected:
  Outcome call(const std::string& command, Json payload) {
    return run(*menu_, host_, command, std::move(payload));
  }
  // [rid, id] of a new item.
  Json make(const std::string& kind, Json options) {
    auto made = call("new", {{"kind", kind}, {"options", std::move(options)}});
    EXPECT_EQ(made.text, "<ok>") << kind;
    return made.value;
  }
  FakeHost host_;
  std::unique_ptr<CommandFamily> menu_ = make_menu_family();
};

TEST_F(MenuFamilyTest, BuildsNestedMenusFromOptions) {
  const Json check = make("Check", {{"id", "dark"}, {"text", "Dark"}, {"checked", true}});
  // The shape of each entry picks its kind: options with `items` become a submenu, options with
  // `item` a predefined item, the options of "open" a plain item, and the pair [rid, kind] takes
  // in an item made earlier, here the check item.
  const Json menu =
      make("Menu", {{"items",
                     {{{"id", "file"},
                       {"text", "File"},
                       {"items",
                        {{{"id", "open"}, {"text", "&Open"}, {"accelerator", "CmdOrCtrl+O"}},
                         {{"item", "Separator"}},
                         Json::array({check[0], "Check"})}}},
                      {{"item", "Copy"}}}}});
  const Json rid = menu[0];

  // Lists the direct items as [rid, id, kind]: File and Copy, so two, although five items hang
  // below the menu in all.
  const Json items = call("items", {{"rid", rid}, {"kind", "Menu"}}).value;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0][1], "file");
  EXPECT_EQ(items[0][2], "Submenu");
  EXPECT_EQ(items[1][2], "Predefined");
  // Nested items get resource ids of their own, and `get` searches submenus.
  const Json open = call("get", {{"rid", rid}, {"kind", "Menu"}, {"id", "open"}}).value;
  EXPECT_EQ(open[1], "open");
  EXPECT_EQ(open[2], "MenuItem");
  // The ampersand of "&Open" is a marker and not part of the text that is read back.
  EXPECT_EQ(call("text", {{"rid", open[0]}, {"kind", "MenuItem"}}).value, "Open");
  // The check item keeps the resource id it got from `new`; being found through a menu must not
  // register it a second time.
  EXPECT_EQ(call("get", {{"rid", rid}, {"kind", "Menu"}, {"id", "dark"}}).value[0], check[0]);
  EXPECT_EQ(call("get", {{"rid", rid}, {"kind", "Menu"}, {"id", "none"}}).value, Json());
  EXPECT_EQ(call("text", {{"rid", items[1][0]}, {"kind", "Predefined"}}).value, "Copy");
  // Ids without options are made unique.
  EXPECT_NE(make("MenuItem", Json())[1], make("MenuItem", Json())[1]);
}

TEST_F(MenuFamilyTest, ItemCommands) {
  const Json check = make("Check", {{"text", "A"}});
  const Json item = make("MenuItem", {{"text", "B"}, {"enabled", false}});
  const auto ok = [&](const std::string& command, Json payload) {
    EXPECT_EQ(call(command, std::move(payload)).text, "<ok>") << command;
  };
  EXPECT_EQ(call("is_checked", {{"rid", check[0]}}).value, false);
  ok("set_checked", {{"rid", check[0]}, {"checked", true}});
  EXPECT_EQ(call("is_checked", {{"rid", check[0]}}).value, true);
  EXPECT_EQ(call("is_enabled", {{"rid", item[0]}, {"kind", "MenuItem"}}).value, false);
  ok("set_enabled", {{"rid", item[0]}, {"kind", "MenuItem"}, {"enabled", true}});
  EXPECT_EQ(call("is_enabled", {{"rid", item[0]}, {"kind", "MenuItem"}}).value, true);
  ok("set_text", {{"rid", item[0]}, {"kind", "MenuItem"}, {"text", "C"}});
  EXPECT_EQ(call("text", {{"rid", item[0]}, {"kind", "MenuItem"}}).value, "C");
  ok("set_accelerator", {{"rid", item[0]}, {"kind", "MenuItem"}, {"accelerator", "Shift+F5"}});
  ok("set_accelerator", {{"rid", item[0]}, {"kind", "MenuItem"}, {"accelerator", nullptr}});

  // Icons: an image rid, a path, or null.
  const Json icon = make("Icon", {{"text", "I"}});
  auto image = make_image_family();
  const Json image_rid =
      run(*image, host_, "new", {{"rgba", pixels(4)}, {"width", 1}, {"height", 1}}).value;
  ok("set_icon", {{"rid", icon[0]}, {"kind", "Icon"}, {"icon", image_rid}});
  ok("set_icon", {{"rid", icon[0]}, {"kind", "Icon"}, {"icon", "/usr/share/icons/x.png"}});
  ok("set_icon", {{"rid", icon[0]}, {"kind", "Icon"}, {"icon", nullptr}});

  // Errors: nothing changes.
  const std::vector<std::pair<std::pair<std::string, Json>, std::string>> errors_cases = {
      {{"is_checked", {{"rid", item[0]}}}, errors::menu_kind_lacks("MenuItem", "checked state")},
      {{"text", {{"rid", item[0]}, {"kind", "Check"}}},
       errors::menu_kind_mismatch(item[0].get<std::uint32_t>(), "MenuItem", "Check")},
      {{"set_icon", {{"rid", item[0]}, {"kind", "MenuItem"}, {"icon", nullptr}}},
       errors::menu_kind_lacks("MenuItem", "icon")},
      {{"set_icon", {{"rid", icon[0]}, {"kind", "Icon"}, {"icon", check[0]}}},
       errors::wrong_resource_kind(check[0].get<std::uint32_t>(), "Check", "image")},
      {{"set_accelerator", {{"rid", item[0]}, {"kind", "MenuItem"}, {"accelerator", "Ctrl+"}}},
       errors::invalid_accelerator("Ctrl+")},
      {{"append", {{"rid", item[0]}, {"kind", "MenuItem"}, {"items", Json::array()}}},
       errors::menu_not_container("MenuItem")},
      {{"text", {{"rid", 999999}, {"kind", "MenuItem"}}}, errors::resource_not_found(999999)},
  };
  // Each entry is a command with its payload, then the error expected. Where a payload names a
  // kind, it must be the item's real one, or the error is a mismatch; with the right kind, the
  // error says what that kind lacks for the command.
  for (const auto& [command, error] : errors_cases) {
    EXPECT_EQ(call(command.first, command.second).text, error) << command.first;
  }
  EXPECT_EQ(call("text", {{"rid", item[0]}, {"kind", "MenuItem"}}).value, "C");
  EXPECT_EQ(call("new", {{"kind", "Tray"}}).text, errors::unknown_menu_kind("Tray"));
  EXPECT_EQ(call("new", {{"kind", "Predefined"}, {"options", {{"item", "Explode"}}}}).text,
            errors::unknown_predefined_item("Explode"));
}

TEST_F(MenuFamilyTest, AppendInsertRemove) {
  const Json menu = make("Menu", Json());
  const Json sub = make("Submenu", {{"text", "S"}});
  const Json a = make("MenuItem", {{"id", "a"}});
  // The kind is given by the caller and not read from the item, so that a test can claim a wrong
  // one, as the "Check" for a further down does.
  const auto ref = [](const Json& made, const char* kind) { return Json::array({made[0], kind}); };
  const auto ids = [&] {
    std::string out;
    for (const Json& item : call("items", {{"rid", menu[0]}, {"kind", "Menu"}}).value) {
      out += item[1].get<std::string>() + ",";
    }
    return out;
  };
  EXPECT_EQ(
      call("append", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {ref(a, "MenuItem")}}}).text,
      "<ok>");
  // Items can also be given as options, and are then created on the spot: the menu goes from [a]
  // to [p, a], and the insert at 1 below makes it [p, sub, a].
  EXPECT_EQ(call("prepend", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {{{"id", "p"}}}}}).text,
            "<ok>");
  EXPECT_EQ(
      call("insert",
           {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {ref(sub, "Submenu")}}, {"position", 1}})
          .text,
      "<ok>");
  EXPECT_EQ(ids(), "p," + sub[1].get<std::string>() + ",a,");
  // The menu has three items, so 3 would still be the end and 4 is refused.
  EXPECT_EQ(call("insert",
                 {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {{{"id", "z"}}}}, {"position", 4}})
                .text,
            errors::menu_position_out_of_range(4, 3));
  // A submenu may not go into itself; a menu may not go into anything.
  EXPECT_EQ(
      call("append", {{"rid", sub[0]}, {"kind", "Submenu"}, {"items", {ref(sub, "Submenu")}}}).text,
      std::string(errors::kMenuContainsItself));
  EXPECT_EQ(
      call("append", {{"rid", sub[0]}, {"kind", "Submenu"}, {"items", {ref(menu, "Menu")}}}).text,
      std::string(errors::kMenuInMenu));
  // a is a plain item but is passed off as a check item. It also sits in `menu` already; the kind
  // is what gets reported.
  EXPECT_EQ(
      call("append", {{"rid", sub[0]}, {"kind", "Submenu"}, {"items", {ref(a, "Check")}}}).text,
      errors::menu_kind_mismatch(a[0].get<std::uint32_t>(), "MenuItem", "Check"));
  EXPECT_EQ(call("append", {{"rid", sub[0]}, {"kind", "Submenu"}, {"items", {"nonsense"}}}).text,
            std::string(errors::kMenuItemOptions));

  EXPECT_EQ(call("remove", {{"rid", menu[0]}, {"kind", "Menu"}, {"item", ref(a, "MenuItem")}}).text,
            "<ok>");
  // Removal takes the item out of the menu but does not close its resource: the id is still found,
  // and the error is about the place.
  EXPECT_EQ(call("remove", {{"rid", menu[0]}, {"kind", "Menu"}, {"item", ref(a, "MenuItem")}}).text,
            std::string(errors::kMenuItemNotInMenu));
  const Json removed =
      call("remove_at", {{"rid", menu[0]}, {"kind", "Menu"}, {"position", 0}}).value;
  EXPECT_EQ(removed[1], "p");
  EXPECT_EQ(removed[2], "MenuItem");
  EXPECT_EQ(call("remove_at", {{"rid", menu[0]}, {"kind", "Menu"}, {"position", 5}}).value, Json());
  EXPECT_EQ(ids(), sub[1].get<std::string>() + ",");
}

TEST_F(MenuFamilyTest, WindowMenuReplacesAndPutsBack) {
  auto& window = *host_.main_window;
  window.shown = host_.default_menu();  // what the back-end shows at start
  const auto default_tree = window.shown;
  const Json menu = make("Menu", {{"items", {{{"id", "x"}}}}});

  // The answer is the pair [rid, id] of the menu shown before, which is how the page gets hold of
  // a default menu it never made.
  const Json replaced = call("set_as_window_menu", {{"rid", menu[0]}, {"window", "main"}}).value;
  ASSERT_TRUE(replaced.is_array());
  EXPECT_EQ(replaced[1], default_tree->id);
  EXPECT_EQ(window.shown->id, menu[1]);
  // The default menu is now a resource the page can put back.
  const Json back = call("set_as_window_menu", {{"rid", replaced[0]}, {"window", nullptr}}).value;
  // The menu coming out of the window has the pair that `new` gave it, so its resource id outlasts
  // being shown. A null window meant the calling page's own, here main.
  EXPECT_EQ(back, menu);
  EXPECT_EQ(window.shown, default_tree);

  // A change to a shown menu renders the bar again.
  const int renders = window.menu_renders;
  // Fetches an item two levels down in the default menu, so the redraw below shows that a change
  // is traced up to the root.
  const Json copy = call("get", {{"rid", replaced[0]},
                                 {"kind", "Menu"},
                                 {"id", default_tree->items()[0]->items()[0]->id}})
                        .value;
  EXPECT_EQ(call("set_text", {{"rid", copy[0]}, {"kind", "Predefined"}, {"text", "Copy it"}}).text,
            "<ok>");
  EXPECT_EQ(window.menu_renders, renders + 1);

  EXPECT_EQ(call("set_as_window_menu", {{"rid", menu[0]}, {"window", "nope"}}).text,
            errors::window_not_found("nope"));
  const Json item = make("MenuItem", Json());
  EXPECT_EQ(call("set_as_window_menu", {{"rid", item[0]}, {"window", "main"}}).text,
            errors::menu_kind_mismatch(item[0].get<std::uint32_t>(), "MenuItem", "Menu"));
  EXPECT_EQ(call("set_as_help_menu_for_nsapp", {{"rid", menu[0]}}).value, Json());
  EXPECT_EQ(call("set_as_windows_menu_for_nsapp", {{"rid", menu[0]}}).value, Json());
  EXPECT_EQ(window.shown, default_tree);

  const Json made = call("create_default", Json::object()).value;
  EXPECT_EQ(call("items", {{"rid", made[0]}, {"kind", "Menu"}}).value.size(), 1u);
}

TEST_F(MenuFamilyTest, MenusStayTreesWithinTheirBounds) {
  // A submenu with `levels` levels of items below it, as nested options: the last an item, or
  // an empty submenu.
  const auto nested = [](std::size_t levels, Json options = {{"text", "bottom"}}) {
    // Wraps from the inside out: nested(2) gives a submenu s holding a submenu s holding the
    // bottom item, which is two levels below the outermost.
    for (std::size_t i = 0; i < levels; ++i) {
      options = {{"text", "s"}, {"items", Json::array({options})}};
    }
    return options;
  };
  const auto texts = [](std::size_t count) {
    Json items = Json::array();
    for (std::size_t i = 0; i < count; ++i) items.push_back({{"text", "i"}});
    return items;
  };
  // Depth is counted below the outermost submenu, so kMaxMenuDepth wraps are the most allowed and
  // one more is refused.
  EXPECT_EQ(call("new", {{"kind", "Submenu"}, {"options", nested(kMaxMenuDepth)}}).text, "<ok>");
  EXPECT_EQ(call("new", {{"kind", "Submenu"}, {"options", nested(kMaxMenuDepth + 1)}}).text,
            errors::kMenuTooDeep);
  const Json empty = {{"text", "empty"}, {"items", Json::array()}};
  // The empty submenu at the bottom takes up the last level just as an item would; it only has no
  // room for items of its own.
  EXPECT_EQ(call("new", {{"kind", "Submenu"}, {"options", nested(kMaxMenuDepth, empty)}}).text,
            "<ok>");
  EXPECT_EQ(call("new", {{"kind", "Menu"}, {"options", {{"items", texts(kMaxMenuItems)}}}}).text,
            "<ok>");
  EXPECT_EQ(
      call("new", {{"kind", "Menu"}, {"options", {{"items", texts(kMaxMenuItems + 1)}}}}).text,
      errors::kMenuTooLarge);

  // One parent: an item goes into a second menu only once it has left the first.
  const Json x = make("MenuItem", {{"text", "x"}});
  const Json ref = Json::array({x[0], "MenuItem"});
  const Json first = make("Submenu", {{"items", {ref}}});
  const Json shown = make("Menu", Json());
  EXPECT_EQ(call("new", {{"kind", "Submenu"}, {"options", {{"items", {ref, ref}}}}}).text,
            errors::kMenuItemHasParent);
  EXPECT_EQ(call("append", {{"rid", shown[0]}, {"kind", "Menu"}, {"items", {ref}}}).text,
            errors::kMenuItemHasParent);
  EXPECT_EQ(call("remove", {{"rid", first[0]}, {"kind", "Submenu"}, {"item", ref}}).text, "<ok>");
  EXPECT_EQ(call("append", {{"rid", shown[0]}, {"kind", "Menu"}, {"items", {ref}}}).text, "<ok>");

  // Only a change to the tree a window shows draws its bar again.
  auto& window = *host_.main_window;
  (void)call("set_as_window_menu", {{"rid", shown[0]}, {"window", "main"}});
  // Read after the menu was put up, so that drawing it for the first time is not counted.
  const int renders = window.menu_renders;
  (void)call("set_text", {{"rid", first[0]}, {"kind", "Submenu"}, {"text", "elsewhere"}});
  EXPECT_EQ(window.menu_renders, renders);
  (void)call("set_text", {{"rid", x[0]}, {"kind", "MenuItem"}, {"text", "shown"}});
  // x left `first` for the shown menu above, so it now counts as part of the window's tree, and
  // `first` does not.
  EXPECT_EQ(window.menu_renders, renders + 1);
}

TEST_F(MenuFamilyTest, PopupAtAPositionOrThePointer) {
  auto& window = *host_.main_window;
  const Json menu = make("Menu", Json());
  EXPECT_EQ(
      call(
          "popup",
          {{"rid", menu[0]}, {"kind", "Menu"}, {"window", nullptr}, {"at", {{"x", 10}, {"y", 20}}}})
          .text,
      "<ok>");
  EXPECT_EQ(call("popup", {{"rid", menu[0]},
                           {"kind", "Menu"},
                           {"window", "main"},
                           {"at", {{"Logical", {{"x", 10}, {"y", 20}}}}}})
                .text,
            "<ok>");
  EXPECT_EQ(
      call("popup", {{"rid", menu[0]}, {"kind", "Menu"}, {"window", "main"}, {"at", nullptr}}).text,
      "<ok>");
  ASSERT_EQ(window.popups.size(), 3u);
  EXPECT_EQ(window.popups[0].second->x, 10);
  EXPECT_EQ(window.popups[1].second->y, 40);  // logical pixels times the scale factor 2
  EXPECT_FALSE(window.popups[2].second);
  EXPECT_TRUE(call("popup", {{"rid", menu[0]}, {"kind", "Menu"}, {"at", "here"}})
                  .text.starts_with("invalid args `at`"));
  EXPECT_EQ(window.popups.size(), 3u);

  // Coordinates no int holds are clamped before they are converted (a page can send 1e300; a
  // logical one is multiplied by the scale first).
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A fraction is cut off towards zero, 7.9 to 7, and NaN becomes 0. The logical 1.5e9 fits an
  // int, but twice that, 3e9, does not, so the clamp has to follow the scaling. The last row puts
  // kMaxPixel at 16777216: -16777217.5 is past it and is clamped, while 16777215.5 is within and
  // loses just its half.
  const struct {
    Json at;
    int x, y;
  } far[] = {
      {{{"x", 1e300}, {"y", -1e300}}, kMaxPixel, -kMaxPixel},
      {{{"x", inf}, {"y", -inf}}, kMaxPixel, -kMaxPixel},
      {{{"x", nan}, {"y", 7.9}}, 0, 7},
      {{{"Logical", {{"x", 1.5e9}, {"y", -2147483648.0}}}}, kMaxPixel, -kMaxPixel},
      {{{"x", -16777217.5}, {"y", 16777215.5}}, -kMaxPixel, kMaxPixel - 1},
  };
  for (const auto& c : far) {
    window.popups.clear();
    ASSERT_EQ(call("popup", {{"rid", menu[0]}, {"kind", "Menu"}, {"at", c.at}}).text, "<ok>")
        << c.at;
    ASSERT_EQ(window.popups.size(), 1u);
    EXPECT_EQ(window.popups[0].second->x, c.x) << c.at;
    EXPECT_EQ(window.popups[0].second->y, c.y) << c.at;
  }
}

TEST_F(MenuFamilyTest, ActivationsGoToTheHandlerInOrder) {
  // The channel given next to the options serves the whole menu; a handler inside an entry serves
  // that entry. The `checked` member makes "two" a check item.
  auto made = call("new", {{"kind", "Menu"},
                           {"options",
                            {{"items",
                              {{{"id", "one"}},
                               {{"id", "two"}, {"checked", false}},
                               {{"id", "own"}, {"handler", "__CHANNEL__:88"}}}}}},
                           {"handler", "__CHANNEL__:77"}});
  ASSERT_EQ(made.text, "<ok>");
  auto root = host_.main_page->resources().menu(made.value[0].get<std::uint32_t>()).value();
  auto& scripts = host_.main_webview->scripts;
  scripts.clear();
  // Chosen against the order in the menu, so the scripts show the order of the activations and not
  // that of the items.
  backend::choose(*root->items()[1]);
  backend::choose(*root->items()[0]);
  EXPECT_TRUE(root->items()[1]->checked);
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_NE(scripts[0].find("\"two\""), std::string::npos) << scripts[0];
  EXPECT_NE(scripts[1].find("\"one\""), std::string::npos) << scripts[1];
  EXPECT_NE(scripts[0].find("77"), std::string::npos);
  // An item that names a channel of its own sends there.
  backend::choose(*root->items()[2]);
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_NE(scripts[2].find("88"), std::string::npos);
  // Its own channel replaces that of the menu; the activation is not sent to both.
  EXPECT_EQ(scripts[2].find("77"), std::string::npos);
}

}  // namespace
}  // namespace lumex::bridge
