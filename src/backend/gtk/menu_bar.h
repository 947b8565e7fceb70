#pragma once
// Renders the menu model as a GtkMenuBar. Items with no Linux counterpart (Services, Hide Others)
// stay in the model and are left out here. The accelerators are the Linux ones (shell/keys.h); the
// window hands them a key only after the page has declined it.

#include <gtk/gtk.h>

#include "backend/keys.h"
#include "backend/menu_model.h"

namespace lumex::backend::gtk {

using PerformAction = void (*)(gpointer target, StandardAction action);

// The GDK modifiers of a key chord.
GdkModifierType modifiers_of(const KeyChord& chord);

GtkWidget* build_menu_bar(const MenuModel& model, GtkAccelGroup* accelerators,
                          PerformAction perform, gpointer target);

}  // namespace lumex::backend::gtk
