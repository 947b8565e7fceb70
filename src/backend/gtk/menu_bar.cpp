#include "backend/gtk/menu_bar.h"

namespace lumex::backend::gtk {

namespace {

struct ItemAction {
  PerformAction perform;
  gpointer target;
  StandardAction action;
};

void on_activate(GtkMenuItem*, gpointer data) {
  const auto* item = static_cast<const ItemAction*>(data);
  item->perform(item->target, item->action);
}

void free_item_action(gpointer data, GClosure*) { delete static_cast<ItemAction*>(data); }

bool rendered(const MenuItem& item) {
  return item.kind != MenuItem::Kind::Services && item.action != StandardAction::HideOthers;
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

GtkWidget* build_menu_bar(const MenuModel& model, GtkAccelGroup* accelerators,
                          PerformAction perform, gpointer target) {
  GtkWidget* bar = gtk_menu_bar_new();
  for (const Submenu& submenu : model.submenus) {
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu), accelerators);
    bool last_was_separator = true;  // no separator at the top or twice in a row
    for (const MenuItem& item : submenu.items) {
      if (!rendered(item)) continue;
      if (item.kind == MenuItem::Kind::Separator) {
        if (last_was_separator) continue;
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
        last_was_separator = true;
        continue;
      }
      const std::string text = display_text(item.text);
      GtkWidget* entry = gtk_menu_item_new_with_label(text.c_str());
      g_signal_connect_data(entry, "activate", G_CALLBACK(on_activate),
                            new ItemAction{perform, target, item.action}, free_item_action,
                            GConnectFlags{});
      if (const auto chord = accelerator(item)) {
        gtk_widget_add_accelerator(entry, "activate", accelerators,
                                   gdk_keyval_from_name(chord->key.c_str()), modifiers_of(*chord),
                                   GTK_ACCEL_VISIBLE);
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
      last_was_separator = false;
    }
    GtkWidget* title = gtk_menu_item_new_with_label(submenu.title.c_str());
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), title);
  }
  return bar;
}

}  // namespace lumex::backend::gtk
