#pragma once
// Renders menu trees as GTK menus: a window's menu bar and context menus. A chosen item goes back
// to the tree (choose), which sends its id to the page; a predefined item does its standard
// action through `choose_standard`. Items with no Linux counterpart (Services, Hide
// Others, Show All, Bring All to Front) stay in the tree and are left out here. The accelerators
// shown are the Linux ones (backend/keys.h); the window acts on them itself, from the tree, and
// only after the page has declined the key.

#include <gtk/gtk.h>

#include <memory>

#include "backend/keys.h"
#include "backend/menu_tree.h"

namespace lumex::backend::gtk {

using ChooseStandard = void (*)(gpointer target, StandardAction action);

// The GDK modifiers of a key chord.
GdkModifierType modifiers_of(const KeyChord& chord);

// Fills a menu bar with a Menu, in place of what it held: its submenus become titles, its other
// items sit in the bar itself. The bar stays, so the window around it keeps its layout.
void fill_menu_bar(GtkWidget* bar, const std::shared_ptr<MenuNode>& menu,
                   ChooseStandard choose_standard, gpointer target);
// A context menu for a Menu or Submenu.
GtkWidget* build_menu(const std::shared_ptr<MenuNode>& menu, ChooseStandard choose_standard,
                      gpointer target);

}  // namespace lumex::backend::gtk
