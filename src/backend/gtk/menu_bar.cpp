#include "backend/gtk/menu_bar.h"

#include <string>
#include <utility>

#include "backend/gtk/gobject_ptr.h"

namespace lumex::backend::gtk {

namespace {

constexpr int kIconSize = 16;

struct Render {
  GtkAccelGroup* accelerators;
  PerformAction perform;
  gpointer target;
};

// What an item's "activate" handler needs; freed with the handler.
struct ItemAction {
  std::shared_ptr<MenuNode> node;
  Render render;
};

void on_activate(GtkMenuItem*, gpointer data) {
  auto* item = static_cast<ItemAction*>(data);
  if (item->node->kind == MenuKind::Predefined) {
    item->render.perform(item->render.target, item->node->action);
  } else {
    activate(*item->node);
  }
}

void free_item_action(gpointer data, GClosure*) { delete static_cast<ItemAction*>(data); }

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
    auto bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
    auto full = adopt(gdk_pixbuf_new_from_bytes(
        bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
        static_cast<int>(image.height), static_cast<int>(image.width * 4)));
    g_bytes_unref(bytes);
    pixbuf = adopt(gdk_pixbuf_scale_simple(full.get(), kIconSize, kIconSize, GDK_INTERP_BILINEAR));
  } else if (!icon.path.empty()) {
    pixbuf =
        adopt(gdk_pixbuf_new_from_file_at_size(icon.path.c_str(), kIconSize, kIconSize, nullptr));
  }
  if (!pixbuf) return nullptr;
  return gtk_image_new_from_pixbuf(pixbuf.get());
}

GtkWidget* labelled_item(const MenuNode& node) {
  const std::string text = display_text(node.text);
  if (node.kind == MenuKind::Check) {
    GtkWidget* item = gtk_check_menu_item_new_with_label(text.c_str());
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node.checked);
    return item;
  }
  GtkWidget* item = gtk_menu_item_new_with_label(text.c_str());
  if ((node.kind == MenuKind::Icon || node.kind == MenuKind::Submenu) && node.icon) {
    if (GtkWidget* image = icon_image(*node.icon)) {
      // An image before the label, in a box that takes the label's place.
      GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
      g_object_ref(label);
      gtk_container_remove(GTK_CONTAINER(item), label);
      GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
      g_object_unref(label);
      gtk_container_add(GTK_CONTAINER(item), box);
    }
  }
  return item;
}

void fill(GtkMenuShell* shell, const MenuNode& menu, const Render& render);

GtkWidget* build_item(const std::shared_ptr<MenuNode>& node, const Render& render) {
  GtkWidget* item = labelled_item(*node);
  if (node->kind == MenuKind::Submenu) {
    GtkWidget* submenu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(submenu), render.accelerators);
    fill(GTK_MENU_SHELL(submenu), *node, render);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
  } else {
    g_signal_connect_data(item, "activate", G_CALLBACK(on_activate), new ItemAction{node, render},
                          free_item_action, GConnectFlags{});
    if (const auto chord = accelerator(*node)) {
      if (const guint key = gdk_keyval_from_name(chord->key.c_str()); key != GDK_KEY_VoidSymbol) {
        gtk_widget_add_accelerator(item, "activate", render.accelerators, key, modifiers_of(*chord),
                                   GTK_ACCEL_VISIBLE);
      }
    }
  }
  if (node->kind != MenuKind::Predefined) gtk_widget_set_sensitive(item, node->enabled);
  return item;
}

void fill(GtkMenuShell* shell, const MenuNode& menu, const Render& render) {
  bool last_was_separator = true;  // no separator at the top or twice in a row
  for (const auto& node : menu.items) {
    if (!rendered(*node)) continue;
    if (node->kind == MenuKind::Predefined && node->action == StandardAction::Separator) {
      if (last_was_separator) continue;
      gtk_menu_shell_append(shell, gtk_separator_menu_item_new());
      last_was_separator = true;
      continue;
    }
    gtk_menu_shell_append(shell, build_item(node, render));
    last_was_separator = false;
  }
}

}  // namespace

GdkModifierType modifiers_of(const KeyChord& chord) {
  unsigned mods = 0;
  if (chord.ctrl) mods |= GDK_CONTROL_MASK;
  if (chord.shift) mods |= GDK_SHIFT_MASK;
  if (chord.alt) mods |= GDK_MOD1_MASK;
  if (chord.super) mods |= GDK_SUPER_MASK;
  return static_cast<GdkModifierType>(mods);
}

GtkWidget* build_menu_bar(const std::shared_ptr<MenuNode>& menu, GtkAccelGroup* accelerators,
                          PerformAction perform, gpointer target) {
  GtkWidget* bar = gtk_menu_bar_new();
  fill(GTK_MENU_SHELL(bar), *menu, Render{accelerators, perform, target});
  return bar;
}

GtkWidget* build_menu(const std::shared_ptr<MenuNode>& menu, GtkAccelGroup* accelerators,
                      PerformAction perform, gpointer target) {
  GtkWidget* shell = gtk_menu_new();
  gtk_menu_set_accel_group(GTK_MENU(shell), accelerators);
  fill(GTK_MENU_SHELL(shell), *menu, Render{accelerators, perform, target});
  return shell;
}

}  // namespace lumex::backend::gtk
