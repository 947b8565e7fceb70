#include "backend/gtk/menu_bar.h"

#include <string>
#include <utility>
#include <vector>

#include "backend/gtk/gobject_ptr.h"

namespace lumex::backend::gtk {

namespace {

constexpr int kIconSize = 16;

struct Render {
  ChooseStandard choose_standard;
  // Borrowed and handed back to `perform` unchanged, so it must outlive the items.
  gpointer target;
};

// What an item's "activate" handler needs; freed with the handler.
struct ItemAction {
  // Shared, so the node stays valid while its item exists, even if the tree has dropped it.
  std::shared_ptr<MenuNode> node;
  Render render;
};

void on_activate(GtkMenuItem*, gpointer data) {
  auto* item = static_cast<ItemAction*>(data);
  if (item->node->kind == MenuKind::Predefined) {
    item->render.choose_standard(item->render.target, item->node->action);
  } else {
    choose(*item->node);
  }
}

void free_item_action(gpointer data, GClosure*) { delete static_cast<ItemAction*>(data); }

// False for the actions without a Linux counterpart. Separators count as rendered here; fill()
// handles them itself.
bool rendered(const MenuNode& item) {
  if (item.kind != MenuKind::Predefined) return true;
  switch (item.action) {
    case StandardAction::Services:
    case StandardAction::HideOthers:
    case StandardAction::ShowAll:
    case StandardAction::BringAllToFront:
      return false;
    default:
      return true;
  }
}

GtkWidget* icon_image(const MenuIcon& icon) {
  GObjectPtr<GdkPixbuf> pixbuf;
  if (icon.image) {
    const RgbaImage& image = *icon.image;
    const GBytesPtr bytes(g_bytes_new(image.rgba.data(), image.rgba.size()));
    auto full = adopt(gdk_pixbuf_new_from_bytes(
        bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
        static_cast<int>(image.height), static_cast<int>(image.width * 4)));
    pixbuf = adopt(gdk_pixbuf_scale_simple(full.get(), kIconSize, kIconSize, GDK_INTERP_BILINEAR));
  } else if (!icon.path.empty()) {
    pixbuf =
        adopt(gdk_pixbuf_new_from_file_at_size(icon.path.c_str(), kIconSize, kIconSize, nullptr));
  }
  if (!pixbuf) return nullptr;
  return gtk_image_new_from_pixbuf(pixbuf.get());
}

// Shows the item's accelerator beside its label. Only shows it: the window acts on the keys
// itself, from the tree (backend/keys.h). A GTK accelerator group would tell every label that
// shows one of each accelerator added or removed, n² steps for a menu of n such items.
void show_accelerator(GtkWidget* item, const MenuNode& node) {
  const auto chord = accelerator(node);
  if (!chord) return;
  const guint key = gdk_keyval_from_name(chord->key.c_str());
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
  // GDK returns VoidSymbol for a key name it does not know; the item then shows no accelerator.
  if (key == GDK_KEY_VoidSymbol || !GTK_IS_ACCEL_LABEL(label)) return;
  gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers_of(*chord));
}

GtkWidget* labelled_item(const MenuNode& node) {
  const std::string text = display_text(node.shown.empty() ? node.text : node.shown);
  if (node.kind == MenuKind::Check) {
    GtkWidget* item = gtk_check_menu_item_new_with_label(text.c_str());
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node.checked);
    show_accelerator(item, node);
    return item;
  }
  GtkWidget* item = gtk_menu_item_new_with_label(text.c_str());
  show_accelerator(item, node);
  if ((node.kind == MenuKind::Icon || node.kind == MenuKind::Submenu) && node.icon) {
    if (GtkWidget* image = icon_image(*node.icon)) {
      // An image before the label, in a box that takes the label's place.
      // Held while it moves from the item into the box.
      const auto label = adopt(GTK_WIDGET(g_object_ref(gtk_bin_get_child(GTK_BIN(item)))));
      gtk_container_remove(GTK_CONTAINER(item), label.get());
      GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(box), label.get(), FALSE, FALSE, 0);
      gtk_container_add(GTK_CONTAINER(item), box);
    }
  }
  return item;
}

GtkWidget* build_item(const std::shared_ptr<MenuNode>& node, const Render& render) {
  GtkWidget* item = labelled_item(*node);
  // A submenu's item just opens its menu, so it has no action to report.
  if (node->kind != MenuKind::Submenu) {
    g_signal_connect_data(item, "activate", G_CALLBACK(on_activate), new ItemAction{node, render},
                          free_item_action, GConnectFlags{});
  }
  // Predefined items stay sensitive whatever their `enabled` says.
  if (node->kind != MenuKind::Predefined) gtk_widget_set_sensitive(item, node->enabled);
  return item;
}

// Renders the items below `menu` into `top`, submenus as nested menus, in one walk.
void fill(GtkMenuShell* top, const MenuNode& menu, const Render& render) {
  struct Level {
    GtkMenuShell* shell;
    bool last_was_separator;  // no separator at the top of a menu or twice in a row
  };
  std::vector<Level> levels{{top, true}};  // levels[n - 1] takes the items of level n
  walk_items(menu, [&](const std::shared_ptr<MenuNode>& node, std::size_t level) {
    // Levels count from 1. After a submenu's items at level 2, the next node at level 1 cuts the
    // stack back to the outer menu.
    levels.resize(level);
    Level& into = levels.back();
    // Leaves the separator flag alone, so separator, Services, separator comes out as a single
    // separator.
    if (!rendered(*node)) return Walk::Skip;
    if (node->kind == MenuKind::Predefined && node->action == StandardAction::Separator) {
      if (!into.last_was_separator)
        gtk_menu_shell_append(into.shell, gtk_separator_menu_item_new());
      into.last_was_separator = true;
      return Walk::Skip;
    }
    GtkWidget* item = build_item(node, render);
    gtk_menu_shell_append(into.shell, item);
    into.last_was_separator = false;
    if (node->kind != MenuKind::Submenu) return Walk::Skip;
    GtkWidget* submenu = gtk_menu_new();
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
    // May reallocate the vector, so `into` must not be used after this.
    levels.push_back({GTK_MENU_SHELL(submenu), true});
    return Walk::Enter;
  });
}

}  // namespace

GdkModifierType modifiers_of(const KeyChord& chord) {
  // The masks are single bits, combined by or: Ctrl+Shift is 4 | 1 = 5, and a chord without
  // modifiers gives 0.
  unsigned mods = 0;
  if (chord.ctrl) mods |= GDK_CONTROL_MASK;
  if (chord.shift) mods |= GDK_SHIFT_MASK;
  if (chord.alt) mods |= GDK_MOD1_MASK;
  if (chord.super) mods |= GDK_SUPER_MASK;
  return static_cast<GdkModifierType>(mods);
}

void fill_menu_bar(GtkWidget* bar, const std::shared_ptr<MenuNode>& menu,
                   ChooseStandard choose_standard, gpointer target) {
  gtk_container_foreach(
      GTK_CONTAINER(bar), [](GtkWidget* item, gpointer) { gtk_widget_destroy(item); }, nullptr);
  fill(GTK_MENU_SHELL(bar), *menu, Render{choose_standard, target});
}

GtkWidget* build_menu(const std::shared_ptr<MenuNode>& menu, ChooseStandard choose_standard,
                      gpointer target) {
  GtkWidget* shell = gtk_menu_new();
  fill(GTK_MENU_SHELL(shell), *menu, Render{choose_standard, target});
  return shell;
}

}  // namespace lumex::backend::gtk
