/*
 * Holds the command names and default set of each permission family and builds the permission
 * catalogue from them. For every command `compiled_catalogue` derives an allow and a deny
 * permission, writes their identifiers into one shared buffer, and sorts each family's permissions
 * so that the lookups can use binary search. The command and default lists are viewed in place in
 * the static arrays, while the derived identifiers are views into the buffer, which the catalogue
 * therefore has to keep. The opener family gets one extra permission that carries URLs instead of
 * a command.
 */
#include "access/catalogue.h"

#include <algorithm>
#include <array>

namespace lumex::access {

namespace {

// ---- commands per family (byte order) ----

constexpr std::array<std::string_view, 14> kAppCommands = {
    "app_hide",
    "app_show",
    "bundle_type",
    "default_window_icon",
    "fetch_data_store_identifiers",
    "identifier",
    "name",
    "register_listener",
    "remove_data_store",
    "remove_listener",
    "set_app_theme",
    "set_dock_visibility",
    "shell_version",
    "version",
};
// The declared array sizes must equal the number of names. Too small a size does not compile, but
// too large a one leaves empty names at the end, and each of these would become a pair of
// permissions called `allow-` and `deny-`.
constexpr std::array<std::string_view, 4> kEventCommands = {"emit", "emit_to", "listen",
                                                            "unlisten"};
constexpr std::array<std::string_view, 5> kImageCommands = {"from_bytes", "from_path", "new",
                                                            "rgba", "size"};
constexpr std::array<std::string_view, 22> kMenuCommands = {
    "append",
    "create_default",
    "get",
    "insert",
    "is_checked",
    "is_enabled",
    "items",
    "new",
    "popup",
    "prepend",
    "remove",
    "remove_at",
    "set_accelerator",
    "set_as_app_menu",
    "set_as_help_menu_for_nsapp",
    "set_as_window_menu",
    "set_as_windows_menu_for_nsapp",
    "set_checked",
    "set_enabled",
    "set_icon",
    "set_text",
    "text",
};
constexpr std::array<std::string_view, 8> kPathCommands = {
    "basename", "dirname",   "extname", "is_absolute",
    "join",     "normalize", "resolve", "resolve_directory",
};
// Names are unique only within a family: `close` is also a window command, so a permission is
// identified by family and identifier together.
constexpr std::array<std::string_view, 1> kResourcesCommands = {"close"};
constexpr std::array<std::string_view, 11> kTrayCommands = {
    "get_by_id",
    "new",
    "remove_by_id",
    "set_icon",
    "set_icon_as_template",
    "set_menu",
    "set_show_menu_on_left_click",
    "set_temp_dir_path",
    "set_title",
    "set_tooltip",
    "set_visible",
};
// Being listed here only makes a command known to the catalogue. Of these 18 commands the default
// set allows four.
constexpr std::array<std::string_view, 18> kWebviewCommands = {
    "clear_all_browsing_data",
    "create_webview",
    "create_webview_window",
    "get_all_webviews",
    "internal_toggle_devtools",
    "print",
    "reparent",
    "set_webview_auto_resize",
    "set_webview_background_color",
    "set_webview_focus",
    "set_webview_position",
    "set_webview_size",
    "set_webview_zoom",
    "webview_close",
    "webview_hide",
    "webview_position",
    "webview_show",
    "webview_size",
};
constexpr std::array<std::string_view, 76> kWindowCommands = {
    "available_monitors",
    "center",
    "close",
    "create",
    "current_monitor",
    "cursor_position",
    "destroy",
    "get_all_windows",
    "hide",
    "inner_position",
    "inner_size",
    "internal_toggle_maximize",
    "is_always_on_top",
    "is_closable",
    "is_decorated",
    "is_enabled",
    "is_focused",
    "is_fullscreen",
    "is_maximizable",
    "is_maximized",
    "is_minimizable",
    "is_minimized",
    "is_resizable",
    "is_visible",
    "maximize",
    "minimize",
    "monitor_from_point",
    "outer_position",
    "outer_size",
    "primary_monitor",
    "request_user_attention",
    "scale_factor",
    "set_always_on_bottom",
    "set_always_on_top",
    "set_background_color",
    "set_badge_count",
    "set_badge_label",
    "set_closable",
    "set_content_protected",
    "set_cursor_grab",
    "set_cursor_icon",
    "set_cursor_position",
    "set_cursor_visible",
    "set_decorations",
    "set_effects",
    "set_enabled",
    "set_focus",
    "set_focusable",
    "set_fullscreen",
    "set_icon",
    "set_ignore_cursor_events",
    "set_max_size",
    "set_maximizable",
    "set_min_size",
    "set_minimizable",
    "set_overlay_icon",
    "set_position",
    "set_progress_bar",
    "set_resizable",
    "set_shadow",
    "set_simple_fullscreen",
    "set_size",
    "set_size_constraints",
    "set_skip_taskbar",
    "set_theme",
    "set_title",
    "set_title_bar_style",
    "set_visible_on_all_workspaces",
    "show",
    "start_dragging",
    "start_resize_dragging",
    "theme",
    "title",
    "toggle_maximize",
    "unmaximize",
    "unminimize",
};
constexpr std::array<std::string_view, 3> kOpenerCommands = {"open_path", "open_url",
                                                             "reveal_item_in_dir"};
// The default set allows `open` alone; the other four have permissions too, but none that a
// default set names.
constexpr std::array<std::string_view, 5> kShellCommands = {"execute", "kill", "open", "spawn",
                                                            "stdin_write"};

// ---- `default` set members, in stored order ----

constexpr std::array<std::string_view, 9> kCoreDefault = {
    "core:path:default",      "core:event:default", "core:window:default",
    "core:webview:default",   "core:app:default",   "core:image:default",
    "core:resources:default", "core:menu:default",  "core:tray:default",
};
// Members are permission identifiers, so they use hyphens where the command has underscores:
// `shell_version` is allowed by `allow-shell-version`. Nothing here checks the spelling against
// the derived identifiers.
constexpr std::array<std::string_view, 7> kAppDefault = {
    "allow-version",         "allow-name",        "allow-shell-version",
    "allow-identifier",      "allow-bundle-type", "allow-register-listener",
    "allow-remove-listener",
};
constexpr std::array<std::string_view, 4> kEventDefault = {"allow-listen", "allow-unlisten",
                                                           "allow-emit", "allow-emit-to"};
constexpr std::array<std::string_view, 5> kImageDefault = {
    "allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"};
constexpr std::array<std::string_view, 22> kMenuDefault = {
    "allow-new",
    "allow-append",
    "allow-prepend",
    "allow-insert",
    "allow-remove",
    "allow-remove-at",
    "allow-items",
    "allow-get",
    "allow-popup",
    "allow-create-default",
    "allow-set-as-app-menu",
    "allow-set-as-window-menu",
    "allow-text",
    "allow-set-text",
    "allow-is-enabled",
    "allow-set-enabled",
    "allow-set-accelerator",
    "allow-set-as-windows-menu-for-nsapp",
    "allow-set-as-help-menu-for-nsapp",
    "allow-is-checked",
    "allow-set-checked",
    "allow-set-icon",
};
constexpr std::array<std::string_view, 8> kPathDefault = {
    "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
    "allow-dirname",           "allow-extname", "allow-basename",  "allow-is-absolute",
};
constexpr std::array<std::string_view, 1> kResourcesDefault = {"allow-close"};
constexpr std::array<std::string_view, 11> kTrayDefault = {
    "allow-new",
    "allow-get-by-id",
    "allow-remove-by-id",
    "allow-set-icon",
    "allow-set-menu",
    "allow-set-tooltip",
    "allow-set-title",
    "allow-set-visible",
    "allow-set-temp-dir-path",
    "allow-set-icon-as-template",
    "allow-set-show-menu-on-left-click",
};
constexpr std::array<std::string_view, 4> kWebviewDefault = {
    "allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
    "allow-internal-toggle-devtools"};
constexpr std::array<std::string_view, 26> kWindowDefault = {
    "allow-get-all-windows",    "allow-scale-factor",
    "allow-inner-position",     "allow-outer-position",
    "allow-inner-size",         "allow-outer-size",
    "allow-is-fullscreen",      "allow-is-minimized",
    "allow-is-maximized",       "allow-is-focused",
    "allow-is-decorated",       "allow-is-resizable",
    "allow-is-maximizable",     "allow-is-minimizable",
    "allow-is-closable",        "allow-is-visible",
    "allow-is-enabled",         "allow-title",
    "allow-current-monitor",    "allow-primary-monitor",
    "allow-monitor-from-point", "allow-available-monitors",
    "allow-cursor-position",    "allow-theme",
    "allow-is-always-on-top",   "allow-internal-toggle-maximize",
};
// The first two members each allow a command. The third allows none and contributes the URL scope
// instead. `open_path` is left out of the set.
constexpr std::array<std::string_view, 3> kOpenerDefault = {
    "allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"};
constexpr std::array<std::string_view, 1> kShellDefault = {"allow-open"};

// One row of source data. Both lists are views, so they must refer to arrays that live as long as
// the program, as the constants above do.
struct FamilyData {
  std::string_view key;
  Names commands;
  Names default_members;
};

// `core` has no commands and hence no permissions of its own; its default set names the default
// sets of the nine `core:` families. The row order also fixes the order of identifiers in the
// shared buffer.
constexpr std::array<FamilyData, 12> kFamilies = {{
    {"core", {}, kCoreDefault},
    {"core:app", kAppCommands, kAppDefault},
    {"core:event", kEventCommands, kEventDefault},
    {"core:image", kImageCommands, kImageDefault},
    {"core:menu", kMenuCommands, kMenuDefault},
    {"core:path", kPathCommands, kPathDefault},
    {"core:resources", kResourcesCommands, kResourcesDefault},
    {"core:tray", kTrayCommands, kTrayDefault},
    {"core:webview", kWebviewCommands, kWebviewDefault},
    {"core:window", kWindowCommands, kWindowDefault},
    {"opener", kOpenerCommands, kOpenerDefault},
    {"shell", kShellCommands, kShellDefault},
}};

// The one permission outside the naming rule: the opener's default URL scope.
constexpr std::string_view kDefaultUrlsFamily = "opener";
// Has the same form as a derived identifier, so a command named `default_urls` in the opener
// family would produce a second permission with this identifier.
constexpr std::string_view kDefaultUrlsId = "allow-default-urls";
// Each pattern becomes its own JSON object in `default_url_scope`. Adding one here widens both the
// catalogue's permission and the opener's global scope.
constexpr std::array<std::string_view, 4> kDefaultUrls = {"mailto:*", "tel:*", "http://*",
                                                          "https://*"};

// Swaps characters one for one, so the result is exactly as long as prefix plus command. The
// buffer size and the offsets in `compiled_catalogue` rely on that. For example `is_always_on_top`
// with `allow-` gives `allow-is-always-on-top`.
void append_hyphenated(std::string& out, std::string_view prefix, std::string_view command) {
  out.append(prefix);
  for (char c : command) out.push_back(c == '_' ? '-' : c);
}

std::string hyphenated(std::string_view prefix, std::string_view command) {
  std::string id;
  id.reserve(prefix.size() + command.size());
  append_hyphenated(id, prefix, command);
  return id;
}

// Requires `items` sorted by identifier in byte order; on an unsorted vector the search may miss
// an element that is there. The pointer refers into the vector and lasts only until that vector is
// changed or destroyed.
template <class Item>
const Item* find_by_identifier(const std::vector<Item>& items, std::string_view identifier) {
  auto it = std::ranges::lower_bound(items, identifier, {}, &Item::identifier);
  // The search stops at the first identifier not less than the one asked for, so equality still
  // has to be checked. In the opener family `allow-open` lands on `allow-open-path` and must give
  // null.
  return it != items.end() && it->identifier == identifier ? &*it : nullptr;
}

}  // namespace

std::string allow_permission_id(std::string_view command) { return hyphenated("allow-", command); }
std::string deny_permission_id(std::string_view command) { return hyphenated("deny-", command); }

// Returns new objects on every call, so the catalogue and the global scope each own their copy.
std::vector<Json> default_url_scope() {
  std::vector<Json> urls;
  urls.reserve(kDefaultUrls.size());
  for (std::string_view url : kDefaultUrls) urls.push_back(Json{{"url", url}});
  return urls;
}

const Permission* PermissionFamily::permission(std::string_view identifier) const {
  return find_by_identifier(permissions, identifier);
}

// The set named `default` is stored apart, in `default_set`, and this search does not cover it.
const PermissionSet* PermissionFamily::permission_set(std::string_view identifier) const {
  return find_by_identifier(permission_sets, identifier);
}

const PermissionFamily* Catalogue::family(std::string_view key) const {
  auto it = families.find(key);
  return it == families.end() ? nullptr : &it->second;
}

// Null covers both an unknown family and an identifier the family lacks; call `family` first to
// tell them apart.
const Permission* Catalogue::permission(std::string_view family_key,
                                        std::string_view identifier) const {
  const PermissionFamily* f = family(family_key);
  return f == nullptr ? nullptr : f->permission(identifier);
}

// Counts per family, so a name such as `new`, found in image, menu and tray, counts three times.
// The compiled-in catalogue gives 167.
std::size_t Catalogue::command_count() const {
  std::size_t n = 0;
  for (const auto& [key, f] : families) n += f.commands.size();
  return n;
}

// For the compiled-in catalogue this is 335: two for each of the 167 commands, plus the opener's
// URL permission.
std::size_t Catalogue::permission_count() const {
  std::size_t n = 0;
  for (const auto& [key, f] : families) n += f.permissions.size();
  return n;
}

Catalogue compiled_catalogue() {
  // Every derived identifier goes into one buffer, sized first so that views into it stay put.
  std::size_t size = 0;
  for (const FamilyData& data : kFamilies) {
    // The 11 is the length of `allow-` (6) plus `deny-` (5). For `close` that makes 2 * 5 + 11 =
    // 21, the length of `allow-close` and `deny-close` together.
    for (std::string_view command : data.commands) size += 2 * command.size() + 11;
  }
  auto ids = std::make_shared<std::string>();
  ids->reserve(size);
  // Identifiers are laid end to end without separators, so only this order and the lengths tell
  // where one ends. The loop that cuts them out below must visit families and commands in the same
  // order, allow before deny.
  for (const FamilyData& data : kFamilies) {
    for (std::string_view command : data.commands) {
      append_hyphenated(*ids, "allow-", command);
      append_hyphenated(*ids, "deny-", command);
    }
  }

  Catalogue catalogue;
  std::size_t offset = 0;
  // Cuts the next `length` characters off the buffer. The first command, `app_hide`, takes 14
  // characters at offset 0 for allow and 13 at offset 14 for deny, so `app_show` starts at 27. One
  // wrong length would shift every later identifier.
  auto next_id = [&](std::size_t length) {
    std::string_view id(ids->data() + offset, length);
    offset += length;
    return id;
  };
  for (const FamilyData& data : kFamilies) {
    PermissionFamily family;
    family.default_set = PermissionSet{"default", "", data.default_members};
    family.commands = data.commands;
    // The extra place is for the URL permission, which only the opener family uses.
    family.permissions.reserve(2 * data.commands.size() + 1);
    for (std::size_t i = 0; i < data.commands.size(); ++i) {
      // A one-element view into the static command array, so the permission refers to the name
      // with underscores, while its identifier has hyphens.
      const Names command = data.commands.subspan(i, 1);
      Permission allow;
      allow.identifier = next_id(command[0].size() + 6);
      allow.commands_allowed = command;
      Permission deny;
      deny.identifier = next_id(command[0].size() + 5);
      deny.commands_denied = command;
      family.permissions.push_back(std::move(allow));
      family.permissions.push_back(std::move(deny));
    }
    // This identifier is a constant and not in the buffer, so it must not go through `next_id`,
    // which would move the offset.
    if (data.key == kDefaultUrlsFamily) {
      Permission urls;
      urls.identifier = kDefaultUrlsId;
      urls.scope_allow = default_url_scope();
      family.permissions.push_back(std::move(urls));
    }
    // Permissions were added as allow and deny pairs, with the URL permission last; the binary
    // search needs them in identifier order. In the opener family `allow-default-urls` moves from
    // last place to first.
    std::ranges::sort(family.permissions, {}, &Permission::identifier);
    catalogue.families.emplace(data.key, std::move(family));
  }
  // Without this the buffer would be freed on return and every derived identifier would dangle.
  // Moving the pointer leaves the string where it is, so the views stay valid.
  catalogue.derived_ids = std::move(ids);
  return catalogue;
}

}  // namespace lumex::access
