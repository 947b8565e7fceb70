#pragma once
// Renders the menu model as a GtkMenuBar. Items with no Linux counterpart (Services, Hide Others)
// stay in the model and are left out here.

#include <gtk/gtk.h>

#include "shell/menu_model.h"

namespace lumex::shell::gtk {

using PerformAction = void (*)(gpointer target, StandardAction action);

// Command maps to Ctrl, Option to Alt and Control to Super (so Control-Command-F is Ctrl+Super+F).
GdkModifierType modifiers_of(const Shortcut& shortcut);

GtkWidget* build_menu_bar(const MenuModel& model, GtkAccelGroup* accelerators,
                          PerformAction perform, gpointer target);

}  // namespace lumex::shell::gtk
