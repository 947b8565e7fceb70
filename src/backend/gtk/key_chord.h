#pragma once
// A GDK key event as the neutral key decisions see it (backend/keys.h).

#include <gtk/gtk.h>

#include "backend/keys.h"

namespace lumex::backend::gtk {

inline KeyChord chord_of(const GdkEventKey* event) {
  const auto mods =
      static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
  const char* name = gdk_keyval_name(gdk_keyval_to_lower(event->keyval));
  return KeyChord{name != nullptr ? name : "", (mods & GDK_CONTROL_MASK) != 0,
                  (mods & GDK_SHIFT_MASK) != 0, (mods & GDK_MOD1_MASK) != 0,
                  (mods & (GDK_SUPER_MASK | GDK_MOD4_MASK)) != 0};
}

}  // namespace lumex::backend::gtk
