#include "backend/gtk/accessibility.h"

#include <gtk/gtk-a11y.h>

#include "backend/gtk/gobject_ptr.h"

namespace lumex::backend::gtk {

namespace {

const gchar* application_accessible_name(AtkObject*) { return g_get_application_name(); }

bool has_text(const gchar* text) { return text != nullptr && *text != '\0'; }

void name_if_icon_button(GtkWidget* widget, gpointer) {
  if (GTK_IS_BUTTON(widget)) {
    AtkObject* button = gtk_widget_get_accessible(widget);
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
    if (!has_text(atk_object_get_name(button)) && child != nullptr && GTK_IS_IMAGE(child)) {
      const gchar* meaning = atk_object_get_name(gtk_widget_get_accessible(child));
      if (has_text(meaning)) {
        atk_object_set_name(button, meaning);
        const GCharPtr tooltip(gtk_widget_get_tooltip_text(widget));
        if (!tooltip) gtk_widget_set_tooltip_text(widget, meaning);
      }
    }
  }
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), name_if_icon_button, nullptr);
  }
}

}  // namespace

void name_application_accessible() {
  // The toolkit's application object reports the program name, which here is the identifier
  // "app.lumex" (it must stay the program name: docks and the window class go by it).
  auto* klass = static_cast<AtkObjectClass*>(g_type_class_ref(GTK_TYPE_TOPLEVEL_ACCESSIBLE));
  klass->get_name = application_accessible_name;
  // The class stays referenced: the override lasts as long as the process.
}

void name_icon_buttons(GtkWidget* root) { name_if_icon_button(root, nullptr); }

}  // namespace lumex::backend::gtk
