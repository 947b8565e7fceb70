#pragma once
// The main window's size, place and state, kept from one start to the next
// (backend/window_state.h decides; this reads the window's geometry and applies it).

#include <gtk/gtk.h>

#include "backend/backend.h"

namespace lumex::backend::gtk {

// Gives `window` (not shown yet) its first size, place and state: those kept in
// `WindowSpec::state_file` where they still fit the monitors, else the configured ones, the
// content area below `menu_bar` being the configured size. While `state_file` is set, they are
// saved there whenever they change: half a second after the last change, and at once when the
// window goes or the event loop ends (save_window_state_now()).
void place_window(GtkWindow* window, GtkWidget* menu_bar, const WindowSpec& spec);

// Saves a change not saved yet: the program ends as soon as the event loop does.
void save_window_state_now();

}  // namespace lumex::backend::gtk
