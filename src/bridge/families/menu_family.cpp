/*
 * Serves menu commands on trees of shared nodes that the page names by resource id. New trees come
 * from nested options objects, read by three mutually recursive functions that pass along a
 * builder holding the handler, the depth and a running item count. Edits look up a node, check
 * that its kind allows the change, alter it in place and set the menu again on windows whose menu
 * is the node's root. Putting a menu on windows answers with the one it replaced.
 */
#include "bridge/families/menu_family.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "backend/backend.h"
#include "backend/menu_translation.h"
#include "bridge/args.h"
#include "bridge/errors.h"
#include "bridge/events/channel.h"
#include "bridge/families/window_family.h"
#include "bridge/menu/menu_edits.h"
#include "bridge/page_load.h"
#include "bridge/resources.h"
#include "bridge/shell_services.h"
#include "config/app_context.h"

namespace lumex::bridge {

namespace {

// The top-level Menu kind has no label of its own; submenus and predefined items do.
bool has_text(backend::MenuKind kind) { return kind != backend::MenuKind::Menu; }
// Submenus pass this test too, so a whole branch can be enabled or disabled.
bool has_enabled(backend::MenuKind kind) {
  return kind != backend::MenuKind::Menu && kind != backend::MenuKind::Predefined;
}
bool has_accelerator(backend::MenuKind kind) {
  return kind == backend::MenuKind::MenuItem || kind == backend::MenuKind::Check ||
         kind == backend::MenuKind::Icon;
}

// What a `new` call or a nested options object builds from.
struct ItemBuilder {
  // The builder borrows the host and the table, so it must not outlive the call it serves.
  ShellServices& host;
  ResourceTable& table;  // the calling page load's
  std::shared_ptr<PageLoad> page;
  // Sends an activated item's id to the page's channel; items nested or added later share it.
  std::function<void(const std::string& id)> handler;
  // The level of the options being read below the call's own item, and the items the call has
  // read so far: no call reads more levels or items than one menu may hold.
  std::size_t level = 0;
  // Copies of the builder share this counter, so siblings and nested lists add to one total.
  // `level` is copied by value instead and falls back when a nested list ends.
  std::shared_ptr<std::size_t> items_read = std::make_shared<std::size_t>(0);
};

// The handler that sends an item's id to `channel`, in the order the items are activated.
std::function<void(const std::string&)> send_to(Channel channel) {
  // The closure owns the channel, so it lasts as long as a node or builder holds the handler.
  // `mutable` lets `send_json` change the held channel.
  return [channel = std::move(channel)](const std::string& id) mutable {
    (void)channel.send_json(Json(id));
  };
}

// Declared early because `build_node`, `read_items` and `read_item` call one another.
Result<std::shared_ptr<backend::MenuNode>> build_node(ItemBuilder& build, backend::MenuKind kind,
                                                      const Json& options);

// Null means no icon, a string is stored as given without a check, and a number must be the rid of
// an image in the table. The node then shares that image.
Result<std::optional<backend::MenuIcon>> read_icon(ItemBuilder& build, const Json& value) {
  if (value.is_null()) return std::optional<backend::MenuIcon>{};
  if (value.is_string())
    return std::optional<backend::MenuIcon>{backend::MenuIcon{nullptr, value.get<std::string>()}};
  auto rid = to_u32(value);
  if (!rid)
    return Error{errors::invalid_type(describe_value(value), "an image rid, a path or null")};
  auto image = build.table.image(*rid);
  if (!image) return image.error();
  return std::optional<backend::MenuIcon>{backend::MenuIcon{*image, {}}};
}

// One element of an `items` list: a [rid, kind] reference to an item the page holds, or an
// options object for a new item.
Result<std::shared_ptr<backend::MenuNode>> read_item(ItemBuilder& build, const Json& value) {
  // Yields the existing node itself, not a copy, so a later insert places the very item the page
  // already holds. A list of another shape falls through to the options error below.
  if (value.is_array() && value.size() == 2 && value[1].is_string()) {
    auto rid = to_u32(value[0]);
    if (!rid) return Error{std::string(errors::kMenuItemOptions)};
    auto node = build.table.menu(*rid);
    if (!node) return node.error();
    const auto named = kind_from_name(value[1].get<std::string>());
    // A name that is no kind at all is reported as the same mismatch as a wrong but valid one.
    if (!named || *named != (*node)->kind) {
      return Error{
          errors::menu_kind_mismatch(*rid, kind_name((*node)->kind), value[1].get<std::string>())};
    }
    return *node;
  }
  if (!value.is_object()) return Error{std::string(errors::kMenuItemOptions)};
  backend::MenuKind kind = backend::MenuKind::MenuItem;
  // The order settles objects with several of these members: `items` with `icon` is a submenu that
  // has an icon, and `checked` with `icon` is a check item. Presence alone counts, so `checked:
  // null` still selects a check item.
  if (value.contains("items")) {
    kind = backend::MenuKind::Submenu;
  } else if (value.contains("item")) {
    kind = backend::MenuKind::Predefined;
  } else if (value.contains("checked")) {
    kind = backend::MenuKind::Check;
  } else if (value.contains("icon")) {
    kind = backend::MenuKind::Icon;
  }
  return build_node(build, kind, value);
}

Result<std::vector<std::shared_ptr<backend::MenuNode>>> read_items(ItemBuilder& build,
                                                                   const Json& list) {
  if (!list.is_array()) return Error{errors::invalid_type(describe_value(list), expect::kSequence)};
  // Works on a copy, so the deeper level applies to this list and not to the caller's siblings.
  ItemBuilder inner = build;
  ++inner.level;
  std::vector<std::shared_ptr<backend::MenuNode>> items;
  for (const Json& value : list) {
    // Tested per element, so an empty list one level too deep is still accepted.
    if (inner.level > kMaxMenuDepth) return Error{std::string(errors::kMenuTooDeep)};
    // Counts before comparing: exactly `kMaxMenuItems` items pass and the next one is refused.
    if (++*inner.items_read > kMaxMenuItems) return Error{std::string(errors::kMenuTooLarge)};
    auto item = read_item(inner, value);
    if (!item) return item.error();
    items.push_back(std::move(*item));
  }
  return items;
}

Result<void> read_predefined(ItemBuilder& build, backend::MenuNode& node, const Json& item) {
  // A name ("Copy") or an object with one member named after the item ({"About": {...}}).
  std::string name;
  if (item.is_string()) {
    name = item.get<std::string>();
  } else if (item.is_object() && item.size() == 1) {
    // Just the member's name is used; the value beside it is not read.
    name = item.begin().key();
  } else {
    return Error{errors::unknown_predefined_item(describe_value(item))};
  }
  for (const backend::PredefinedItem& known : backend::predefined_items()) {
    if (known.name != name) continue;
    node.action = known.action;
    node.text = std::string(known.text);
    // A trailing space marks a text that the application name completes: "About " with a package
    // called Notes becomes "About Notes". This must precede the translation below, which works on
    // the completed text.
    if (known.text.ends_with(' ')) node.text += build.host.context().package.name;
    node.shown = backend::translated_menu_text(node.text);
    node.accelerator = known.shortcut;
    return {};
  }
  return Error{errors::unknown_predefined_item(name)};
}

// Copies one optional member into `out`. An absent or null member leaves the default in place, and
// a conversion error is prefixed with the key, as in "enabled: ...".
template <class T>
Result<void> read_member(const Json& options, std::string_view key, T& out,
                         Result<T> (*convert)(const Json&)) {
  const auto found = options.find(key);
  if (found == options.end() || found->is_null()) return {};
  auto value = convert(*found);
  if (!value) return Error{std::string(key) + ": " + value.error().message};
  out = std::move(*value);
  return {};
}

// Gives `read_member` a function with exactly the signature its pointer parameter requires.
Result<std::string> to_text(const Json& v) { return to_string(v); }

// Builds one node and, through `read_items`, what lies below it. The stock values of a predefined
// item are filled in first and the general options are read afterwards, so the page's `text` and
// `accelerator` override them. The node is returned without being put in the resource table.
Result<std::shared_ptr<backend::MenuNode>> build_node(ItemBuilder& build, backend::MenuKind kind,
                                                      const Json& options) {
  if (!options.is_null() && !options.is_object()) {
    return Error{errors::invalid_type(describe_value(options), expect::kMap)};
  }
  // The conditional yields a temporary, a copy of `options` or an empty object, which this
  // reference keeps alive to the end of the function. Null options therefore build a node with
  // defaults.
  const Json& o = options.is_object() ? options : Json::object();
  // An options object may name a channel of its own; its nested items then use that one.
  ItemBuilder own = build;
  if (const auto handler = o.find("handler"); handler != o.end() && !handler->is_null()) {
    auto channel = Channel::from_arg(*handler, build.page);
    if (!channel) return Error{"handler: " + channel.error().message};
    own.handler = send_to(std::move(*channel));
  }
  auto node = std::make_shared<backend::MenuNode>();
  node->kind = kind;
  // Uses `own`, so a channel named in these options already applies to this node and not just to
  // the items below it.
  node->on_activate = own.handler;
  if (auto read = read_member(o, "id", node->id, &to_text); !read) return read.error();
  // An empty id counts as none: both a missing `id` and "" get a generated one.
  if (node->id.empty()) node->id = next_menu_item_id();
  if (kind == backend::MenuKind::Predefined) {
    const auto item = o.find("item");
    // Reached when the kind was given by the call and the options lack `item`; nested objects
    // become predefined only by having that member.
    if (item == o.end()) return Error{errors::unknown_predefined_item("null")};
    if (auto read = read_predefined(own, *node, *item); !read) return read.error();
  }
  if (auto read = read_member(o, "text", node->text, &to_text); !read) return read.error();
  // `shown` holds the translated stock label, which no longer fits once the page gives its own
  // text.
  if (const auto text = o.find("text"); text != o.end() && !text->is_null()) node->shown.clear();
  if (auto read = read_member(o, "enabled", node->enabled, &to_bool); !read) return read.error();
  if (auto read = read_member(o, "checked", node->checked, &to_bool); !read) return read.error();
  // Absent or null keeps what the node has, which for a predefined item is its stock shortcut.
  if (const auto accel = o.find("accelerator"); accel != o.end() && !accel->is_null()) {
    auto text = to_string(*accel);
    if (!text) return Error{"accelerator: " + text.error().message};
    auto shortcut = parse_accelerator(*text);
    if (!shortcut) return shortcut.error();
    node->accelerator = std::move(*shortcut);
  }
  if (const auto icon = o.find("icon"); icon != o.end()) {
    auto read = read_icon(own, *icon);
    if (!read) return read.error();
    node->icon = std::move(*read);
  }
  // `items` on a kind that cannot hold children is ignored, not refused.
  if (const auto items = o.find("items"); items != o.end() && node->is_container()) {
    auto read = read_items(own, *items);
    if (!read) return read.error();
    // The node is new and empty, so position 0 keeps the list's order. Inserting can still fail,
    // and then the node is dropped.
    if (auto inserted = insert_items(*node, 0, *read); !inserted) return inserted.error();
  }
  return node;
}

// The rid and the kind name are the two parts of the reference that `read_item` accepts, so the
// page can pass an answered item back in a later call.
Json item_answer(ResourceTable& table, const std::shared_ptr<backend::MenuNode>& node) {
  return Json::array({table.id_of(node), node->id, kind_name(node->kind)});
}

// Apart from a weak pointer to the last application-wide menu, the family keeps no state; nodes
// live in the page's resource table and in the trees that hold them.
class MenuFamily final : public CommandFamily {
 public:
  std::string_view name() const override { return "menu"; }

  bool handle(CommandCall& call, ShellServices& host) override {
    const std::string& command = call.command;
    const Args args(call);
    ResourceTable& table = resources_of(call.page);

    if (command == "new") return make_new(call, host, args, table);
    if (command == "create_default") {
      auto menu = host.default_menu();
      const ResourceId rid = table.add(menu);
      return resolve(call, Json::array({rid, menu->id}));
    }
    if (command == "set_as_windows_menu_for_nsapp" || command == "set_as_help_menu_for_nsapp") {
      // No such system menus here: the menu is checked and nothing else happens.
      auto menu = node_of(table, args, false);
      if (!menu) return reject(call, menu.error());
      return resolve(call, Json());
    }
    if (command == "set_as_window_menu" || command == "set_as_app_menu") {
      return set_as_menu(call, host, args, table, command == "set_as_app_menu");
    }

    static constexpr std::array<std::string_view, 16> kItemCommands = {
        "append",     "prepend",     "insert",   "remove",         "remove_at",  "items",
        "get",        "popup",       "text",     "set_text",       "is_enabled", "set_enabled",
        "is_checked", "set_checked", "set_icon", "set_accelerator"};
    // Has to come before `node_of`, whose failure would reject a call that is not meant for this
    // family. A command added to the list also needs its own branch below, because whatever
    // matches none is treated as `set_icon`.
    if (std::find(kItemCommands.begin(), kItemCommands.end(), command) == kItemCommands.end()) {
      return false;
    }
    // is_checked and set_checked carry no kind: only a check item has the state.
    const bool kind_given = command != "is_checked" && command != "set_checked";
    auto node = node_of(table, args, kind_given);
    if (!node) return reject(call, node.error());
    // A plain reference is enough, since `node` keeps the item alive until the call returns.
    backend::MenuNode& item = **node;
    const std::string_view kind = kind_name(item.kind);

    if (command == "append" || command == "prepend" || command == "insert") {
      if (!item.is_container()) return reject(call, Error{errors::menu_not_container(kind)});
      // With three children, `append` starts at 3 and `prepend` at 0; `insert` replaces the value
      // with the page's own position.
      std::size_t position = command == "prepend" ? 0 : item.items().size();
      if (command == "insert") {
        auto at = args.u64("position");
        if (!at) return reject(call, at.error());
        position = *at;
      }
      auto list = args.required("items");
      if (!list) return reject(call, list.error());
      // Passing the container's handler makes new items report to the same channel, unless their
      // options name another.
      ItemBuilder build{host, table, call.page, item.on_activate};
      auto items = read_items(build, **list);
      if (!items) return reject(call, items.error());
      // The whole list has been read by now, so a bad element leaves this container as it was.
      if (auto inserted = insert_items(item, position, *items); !inserted) {
        return reject(call, inserted.error());
      }
      return changed(call, host, item);
    }
    if (command == "remove") {
      if (!item.is_container()) return reject(call, Error{errors::menu_not_container(kind)});
      auto ref = args.json("item");
      if (!ref) return reject(call, ref.error());
      // An options object would make `read_item` build a fresh node, which could not be a child of
      // this container; only a reference to an existing item makes sense here.
      if (!ref->is_array()) return reject(call, Error{std::string(errors::kMenuItemOptions)});
      ItemBuilder build{host, table, call.page, nullptr};
      auto target = read_item(build, *ref);
      if (!target) return reject(call, target.error());
      if (auto removed = remove_item(item, **target); !removed) {
        return reject(call, removed.error());
      }
      return changed(call, host, item);
    }
    if (command == "remove_at") {
      if (!item.is_container()) return reject(call, Error{errors::menu_not_container(kind)});
      auto at = args.u64("position");
      if (!at) return reject(call, at.error());
      auto removed = remove_item_at(item, *at);
      // Without an item at that position the call still succeeds, with null. The shared pointer
      // keeps a removed item alive while its answer is built.
      Json answer = removed ? item_answer(table, removed) : Json();
      // Not `changed`, because that would answer null instead of the removed item.
      refresh_windows(host, item);
      return resolve(call, std::move(answer));
    }
    if (command == "items") {
      if (!item.is_container()) return reject(call, Error{errors::menu_not_container(kind)});
      Json list = Json::array();
      // Children are answered in tree order, each with a rid, so the page can address items it
      // made only as nested options.
      for (const auto& child : item.items()) list.push_back(item_answer(table, child));
      return resolve(call, std::move(list));
    }
    if (command == "get") {
      if (!item.is_container()) return reject(call, Error{errors::menu_not_container(kind)});
      auto id = args.string("id");
      if (!id) return reject(call, id.error());
      auto found = find_item(item, *id);
      // An id that is not found gives null, not a rejection.
      return resolve(call, found ? item_answer(table, found) : Json());
    }
    if (command == "popup") return popup(call, host, args, *node);
    if (command == "text") {
      if (!has_text(item.kind)) return reject(call, Error{errors::menu_kind_lacks(kind, "text")});
      return resolve(call, Json(backend::display_text(item.text)));
    }
    if (command == "set_text") {
      if (!has_text(item.kind)) return reject(call, Error{errors::menu_kind_lacks(kind, "text")});
      auto text = args.string("text");
      if (!text) return reject(call, text.error());
      item.text = std::move(*text);
      // Drops the translated label so that it does not outlast the text it came from.
      item.shown.clear();
      return changed(call, host, item);
    }
    if (command == "is_enabled" || command == "set_enabled") {
      if (!has_enabled(item.kind)) {
        return reject(call, Error{errors::menu_kind_lacks(kind, "enabled state")});
      }
      // The getter shares the kind check but leaves before `enabled` is read, as it takes no such
      // argument.
      if (command == "is_enabled") return resolve(call, Json(item.enabled));
      auto enabled = args.boolean("enabled");
      if (!enabled) return reject(call, enabled.error());
      item.enabled = *enabled;
      return changed(call, host, item);
    }
    if (command == "is_checked" || command == "set_checked") {
      if (item.kind != backend::MenuKind::Check) {
        return reject(call, Error{errors::menu_kind_lacks(kind, "checked state")});
      }
      if (command == "is_checked") return resolve(call, Json(item.checked));
      auto checked = args.boolean("checked");
      if (!checked) return reject(call, checked.error());
      item.checked = *checked;
      return changed(call, host, item);
    }
    if (command == "set_accelerator") {
      if (!has_accelerator(item.kind)) {
        return reject(call, Error{errors::menu_kind_lacks(kind, "accelerator")});
      }
      auto text = args.optional_string("accelerator");
      if (!text) return reject(call, text.error());
      // Stays empty when the argument is absent or null, which clears the shortcut. A text that
      // does not parse is rejected before the item is touched.
      std::optional<backend::Shortcut> shortcut;
      if (*text) {
        auto parsed = parse_accelerator(**text);
        if (!parsed) return reject(call, parsed.error());
        shortcut = std::move(*parsed);
      }
      item.accelerator = std::move(shortcut);
      return changed(call, host, item);
    }
    // set_icon: icon items and submenus show one
    if (item.kind != backend::MenuKind::Icon && item.kind != backend::MenuKind::Submenu) {
      return reject(call, Error{errors::menu_kind_lacks(kind, "icon")});
    }
    auto icon = args.optional("icon");
    if (!icon) return reject(call, icon.error());
    ItemBuilder build{host, table, call.page, nullptr};
    // A missing `icon` is read as null, so calling `set_icon` without one removes the icon.
    auto read = read_icon(build, *icon ? **icon : Json());
    if (!read) return reject(call, read.error());
    item.icon = std::move(*read);
    return changed(call, host, item);
  }

 private:
  // Returns true like `reject` below, so that each branch of `handle` can answer and report the
  // call as handled in one statement.
  static bool resolve(CommandCall& call, Json value) {
    std::move(call.answer).resolve(std::move(value));
    return true;
  }
  static bool reject(CommandCall& call, const Error& error) {
    std::move(call.answer).reject(error.message);
    return true;
  }

  // The menu node behind `rid`; with `kind_given`, the call's `kind` must name its kind.
  static Result<std::shared_ptr<backend::MenuNode>> node_of(ResourceTable& table, const Args& args,
                                                            bool kind_given) {
    auto rid = args.u32("rid");
    if (!rid) return rid.error();
    std::optional<std::string> kind;
    if (kind_given) {
      auto named = args.optional_string("kind");
      if (!named) return named.error();
      kind = std::move(*named);
    }
    auto node = table.menu(*rid);
    if (!node) return node.error();
    // A call that leaves `kind` out skips the check. An unknown name converts to an empty
    // optional, which equals no kind and so counts as a mismatch.
    if (kind && kind_from_name(*kind) != (*node)->kind) {
      return Error{errors::menu_kind_mismatch(*rid, kind_name((*node)->kind), *kind)};
    }
    return node;
  }

  // Here the call states the kind outright, whereas nested objects have theirs deduced from their
  // members.
  bool make_new(CommandCall& call, ShellServices& host, const Args& args, ResourceTable& table) {
    auto kind_text = args.string("kind");
    if (!kind_text) return reject(call, kind_text.error());
    const auto kind = kind_from_name(*kind_text);
    if (!kind) return reject(call, Error{errors::unknown_menu_kind(*kind_text)});
    auto options = args.optional("options");
    if (!options) return reject(call, options.error());
    auto handler_arg = args.optional("handler");
    if (!handler_arg) return reject(call, handler_arg.error());
    std::function<void(const std::string&)> handler;
    if (*handler_arg) {
      auto channel = Channel::from_arg(**handler_arg, call.page);
      // This channel serves the whole new tree, except where an options object brings its own
      // `handler`.
      if (!channel) return reject(call, args.error("handler", channel.error().message));
      handler = send_to(std::move(*channel));
    }
    ItemBuilder build{host, table, call.page, std::move(handler)};
    auto node = build_node(build, *kind, *options ? **options : Json());
    if (!node) return reject(call, node.error());
    // Just the top node is added here, after the build has succeeded; nested items are given to
    // the page later through `item_answer`.
    const ResourceId rid = table.add(*node);
    return resolve(call, Json::array({rid, (*node)->id}));
  }

  bool set_as_menu(CommandCall& call, ShellServices& host, const Args& args, ResourceTable& table,
                   bool every_window) {
    auto menu = node_of(table, args, false);
    if (!menu) return reject(call, menu.error());
    if ((*menu)->kind != backend::MenuKind::Menu) {
      // Reading `rid` again cannot fail, because `node_of` has already read it successfully.
      return reject(call, Error{errors::menu_kind_mismatch(args.u32("rid").value(),
                                                           kind_name((*menu)->kind), "Menu")});
    }
    std::vector<std::shared_ptr<backend::WindowPort>> windows;
    // A call that comes from no web view has no window of its own; `caller` is then null.
    std::shared_ptr<backend::WindowPort> caller = call.webview ? call.webview->window() : nullptr;
    if (every_window) {
      for (const auto& view : host.webviews()) {
        if (auto window = view->window()) windows.push_back(std::move(window));
      }
    } else {
      auto label = args.optional_string("window");
      if (!label) return reject(call, label.error());
      // A label that matches no window does not fall back to the calling window; the call is
      // rejected.
      auto window = *label ? host.window(**label) : caller;
      if (!window) return reject(call, Error{errors::window_not_found(label->value_or(""))});
      windows.push_back(window);
      // From here on `caller` means the window being changed, so the answer describes that
      // window's former menu.
      caller = window;
    }
    // The answer is the menu the calling (or named) window showed; a window showing the default
    // menu hands out its tree as a new resource, so the page can put it back later.
    std::shared_ptr<backend::MenuNode> replaced = caller ? caller->menu() : nullptr;
    // For the whole application, the previous application-wide menu takes precedence over what the
    // calling window shows, provided it still exists. Both are looked up before the loop, since
    // `set_menu` changes what a window reports.
    if (auto app_menu = app_menu_.lock(); every_window && app_menu) replaced = app_menu;
    for (const auto& window : windows) {
      window->set_menu(*menu);
      // The menu goes with the page that set it: its windows show the default menu again then.
      if (call.page) call.page->showed_menu(ShownMenu{window, *menu});
    }
    if (every_window) app_menu_ = *menu;
    // Setting the menu that is already in place answers null, so the page is not told that a menu
    // replaced itself.
    if (!replaced || replaced == *menu) return resolve(call, Json());
    return resolve(call, Json::array({table.id_of(replaced), replaced->id}));
  }

  static bool popup(CommandCall& call, ShellServices& host, const Args& args,
                    const std::shared_ptr<backend::MenuNode>& menu) {
    if (!menu->is_container()) {
      return reject(call, Error{errors::menu_not_container(kind_name(menu->kind))});
    }
    auto label = args.optional_string("window");
    if (!label) return reject(call, label.error());
    // Without a label the menu opens on the calling window; with neither, the call is rejected.
    auto window = *label ? host.window(**label) : (call.webview ? call.webview->window() : nullptr);
    if (!window) return reject(call, Error{errors::window_not_found(label->value_or(""))});
    auto at = args.optional("at");
    if (!at) return reject(call, at.error());
    std::optional<backend::PhysicalPosition> position;
    if (*at) {
      // Uses the scale of the window that shows the menu, which may differ from the calling
      // window's.
      auto read = read_position(**at, window->scale_factor());
      if (!read) return reject(call, args.error("at", read.error().message));
      position = *read;
    }
    window->popup_menu(menu, position);
    return resolve(call, Json());
  }

  // {x, y} in physical pixels, or {"Physical": {x, y}} / {"Logical": {x, y}}.
  static Result<backend::PhysicalPosition> read_position(const Json& value, double scale) {
    const Json* point = &value;
    double factor = 1;
    // A bare {x, y} has two members, so a single member can only be a wrapper. One with another
    // name leaves `point` on the outer object, which the check below refuses.
    if (value.is_object() && value.size() == 1) {
      if (value.contains("Physical")) point = &value["Physical"];
      if (value.contains("Logical")) {
        point = &value["Logical"];
        factor = scale;
      }
    }
    // Both members must be known to exist before they are indexed below, because indexing a const
    // JSON object with a missing key is undefined.
    if (!point->is_object() || !point->contains("x") || !point->contains("y")) {
      return Error{"expected a position {x, y}"};
    }
    auto x = to_f64((*point)["x"]);
    if (!x) return x.error();
    auto y = to_f64((*point)["y"]);
    if (!y) return y.error();
    // The factor is applied before rounding to pixels: Logical (10, 20) at scale 1.5 passes 15 and
    // 30 to `to_pixel`.
    return backend::PhysicalPosition{to_pixel(*x * factor), to_pixel(*y * factor)};
  }

  // A changed tree is shown anew in every window whose menu bar holds it.
  static bool changed(CommandCall& call, ShellServices& host, const backend::MenuNode& item) {
    refresh_windows(host, item);
    return resolve(call, Json());
  }
  static void refresh_windows(ShellServices& host, const backend::MenuNode& item) {
    // Windows hold whole trees, so a change deep in a submenu must be traced up to its root to
    // find them.
    const backend::MenuNode& tree = root_of(item);
    for (const auto& view : host.webviews()) {
      auto window = view->window();
      if (!window) continue;
      // Compares addresses, so windows showing another tree are left alone, and a node outside the
      // shown trees refreshes nothing.
      if (auto shown = window->menu(); shown.get() == &tree) window->set_menu(shown);
    }
  }

  // Not owned: the menu goes when the page that set it does.
  std::weak_ptr<backend::MenuNode> app_menu_;
};

}  // namespace

std::unique_ptr<CommandFamily> make_menu_family() { return std::make_unique<MenuFamily>(); }

}  // namespace lumex::bridge
