#pragma once
// What assistive technologies hear of the application: its name, and a name for every button
// that shows only an icon.

#include <gtk/gtk.h>

namespace lumex::backend::gtk {

// Makes the accessibility tree's application object answer with the application name that GLib
// reports, instead of the program name (the identifier that names the window class). Call once,
// before the toolkit is initialised.
void name_application_accessible();

// Gives every button under `root` (the toolkit's own inner buttons included) that has no
// accessible name the one its icon has ("Close" for the close icon), and that text as its tooltip
// when it has none.
void name_icon_buttons(GtkWidget* root);

}  // namespace lumex::backend::gtk
