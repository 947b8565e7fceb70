/*
 * Searches the text of a web view from a bar with an entry, a match count and stepping buttons.
 * Typed text goes through `search` to WebKit's find controller, whose answers come back later as
 * signals that update the stored matches and the label. Calls from outside start at the view and
 * reach the bar through a weak reference kept on it, while the signal handlers carry the bar and
 * look its state up there. `find_bar_new` must therefore have run for a view before the two entry
 * points at the end do anything.
 */
#include "backend/gtk/find_bar.h"

#include <string>

#include "backend/find_matches.h"
#include "backend/gtk/gobject_ptr.h"
#include "backend/gtk/key_chord.h"
#include "platform/translation.h"

namespace lumex::backend::gtk {

namespace {

constexpr const char* kBarKey = "lumex-find-bar";  // on the view: a weak reference to its bar
constexpr const char* kStateKey = "lumex-find";    // on the bar: its FindBar
// Shared by the count and the search, so that the number shown is for the same matches the user
// steps through.
constexpr auto kOptions = static_cast<guint32>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE) |
                          static_cast<guint32>(WEBKIT_FIND_OPTIONS_WRAP_AROUND);
// N_ just marks the text for translation; `show_count` translates it when it is used.
constexpr const char* kUnsearched = N_("Match count");  // the count's name before any search

// Owned by the bar widget and deleted with it. The pointers hold no references of their own.
struct FindBar {
  WebKitWebView* view = nullptr;
  GtkWidget* bar = nullptr;  // the GtkSearchBar
  GtkWidget* entry = nullptr;
  GtkWidget* count = nullptr;
  FindMatches matches;
  bool searching = false;  // the entry holds text the page was searched for
};

FindBar* of_bar(gpointer bar) {
  return static_cast<FindBar*>(g_object_get_data(G_OBJECT(bar), kStateKey));
}

WebKitFindController* finder(const FindBar* self) {
  return webkit_web_view_get_find_controller(self->view);
}

// Screen readers get a name of its own for the label, because the visible text is empty while
// nothing is searched.
void show_count(FindBar* self) {
  const std::string text = self->searching ? match_count_text(self->matches) : "";
  const std::string spoken =
      self->searching ? match_count_spoken(self->matches) : platform::tr(kUnsearched);
  gtk_label_set_text(GTK_LABEL(self->count), text.c_str());
  atk_object_set_name(gtk_widget_get_accessible(self->count), spoken.c_str());
}

// Starts over from the entry's text. The old matches are dropped first, so the label doesn't show
// the last text's count while the new answer is pending; `on_counted` or `on_not_found` fills it
// in later. An empty entry ends the search, which also removes the highlights.
void search(FindBar* self) {
  const char* text = gtk_entry_get_text(GTK_ENTRY(self->entry));
  self->matches = {};
  self->searching = text != nullptr && *text != '\0';
  if (!self->searching) {
    webkit_find_controller_search_finish(finder(self));
  } else {
    webkit_find_controller_count_matches(finder(self), text, kOptions, kMostCountedMatches);
    webkit_find_controller_search(finder(self), text, kOptions, kMostCountedMatches);
  }
  show_count(self);
}

void step(FindBar* self, bool forward) {
  if (!self->searching) return;
  if (forward) {
    webkit_find_controller_search_next(finder(self));
  } else {
    webkit_find_controller_search_previous(finder(self));
  }
  // The new position is worked out here from the old one, without counting the page again.
  self->matches = stepped(self->matches, forward);
  show_count(self);
}

// The widget itself holds the open state, so there is no second flag to keep in step with it.
bool is_open(const FindBar* self) {
  return gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(self->bar)) != FALSE;
}

// Shows the bar with the focus in its entry, its text selected so that typing replaces it, and
// the page searched again for that text (it may have changed since).
void open(FindBar* self) {
  // Read before the mode is set, or it would be true every time. A bar that is already open keeps
  // its search and its place among the matches.
  const bool was_open = is_open(self);
  gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(self->bar), TRUE);
  gtk_widget_grab_focus(self->entry);
  gtk_editable_select_region(GTK_EDITABLE(self->entry), 0, -1);
  if (!was_open) search(self);
}

// False when the bar was closed already. The entry's text and `searching` are left as they are, so
// `searching` alone doesn't mean that the bar is open: check `is_open` too.
bool close(FindBar* self) {
  if (!is_open(self)) return false;
  webkit_find_controller_search_finish(finder(self));
  gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(self->bar), FALSE);
  gtk_widget_grab_focus(GTK_WIDGET(self->view));
  return true;
}

void act(FindBar* self, FindAction action) {
  switch (action) {
    case FindAction::Open:
      open(self);
      break;
    case FindAction::Next:
    case FindAction::Previous:
      // With the bar closed or nothing to look for, the key opens the bar.
      if (!is_open(self) || !self->searching) {
        open(self);
      } else {
        step(self, action == FindAction::Next);
      }
      break;
    case FindAction::Close:
      close(self);
      break;
  }
}

// GtkSearchEntry delays this signal briefly after a keystroke, so fast typing leads to one search
// instead of one per letter.
void on_search_changed(GtkSearchEntry*, gpointer bar) {
  if (FindBar* self = of_bar(bar)) search(self);
}

// TRUE keeps the key from the entry; FALSE lets it through as ordinary typing. Open just selects
// the text again, since the bar is already showing.
gboolean on_entry_key(GtkWidget*, GdkEventKey* event, gpointer bar) {
  FindBar* self = of_bar(bar);
  if (self == nullptr) return FALSE;
  const auto action = find_key(chord_of(event), /*in_find_bar=*/true);
  if (!action) return FALSE;
  if (*action == FindAction::Open) {
    gtk_editable_select_region(GTK_EDITABLE(self->entry), 0, -1);
  } else {
    act(self, *action);
  }
  return TRUE;
}

void on_previous(GtkButton*, gpointer bar) {
  if (FindBar* self = of_bar(bar)) step(self, false);
}
void on_next(GtkButton*, gpointer bar) {
  if (FindBar* self = of_bar(bar)) step(self, true);
}
void on_close(GtkButton*, gpointer bar) {
  if (FindBar* self = of_bar(bar)) close(self);
}

void on_counted(WebKitFindController*, guint count, gpointer bar) {
  FindBar* self = of_bar(bar);
  // An answer can arrive after the entry was emptied; it must not bring a count back.
  if (self == nullptr || !self->searching) return;
  self->matches = counted_matches(count);
  show_count(self);
}

// `searching` stays true, so the label's wording still comes from `match_count_text`, now for
// empty matches.
void on_not_found(WebKitFindController*, gpointer bar) {
  FindBar* self = of_bar(bar);
  if (self == nullptr || !self->searching) return;
  self->matches = {};
  show_count(self);
}

// A button that shows an icon, named for screen readers and in its tooltip, and that leaves the
// focus in the entry when clicked.
GtkWidget* icon_button(const char* icon, const char* name, GCallback clicked, GtkWidget* bar) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_focus_on_click(button, FALSE);
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  gtk_widget_set_tooltip_text(button, name);
  atk_object_set_name(gtk_widget_get_accessible(button), name);
  g_signal_connect(button, "clicked", clicked, bar);
  return button;
}

// The reference must be cleared before its memory is freed, because GObject keeps track of its
// address.
void free_weak_ref(gpointer data) {
  auto* ref = static_cast<GWeakRef*>(data);
  g_weak_ref_clear(ref);
  delete ref;
}

}  // namespace

GtkWidget* find_bar_new(WebKitWebView* view) {
  auto* self = new FindBar;
  self->view = view;
  self->bar = gtk_search_bar_new();
  GtkWidget* bar = self->bar;
  // Attached before the signals are connected, as their handlers find the state through the bar.
  g_object_set_data_full(G_OBJECT(bar), kStateKey, self,
                         [](gpointer data) { delete static_cast<FindBar*>(data); });
  // GTK's own button would hide the bar without ending the search; the one added below goes
  // through `close`.
  gtk_search_bar_set_show_close_button(GTK_SEARCH_BAR(bar), FALSE);

  self->entry = gtk_search_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(self->entry), platform::tr("Find in page"));
  gtk_entry_set_width_chars(GTK_ENTRY(self->entry), 28);
  atk_object_set_name(gtk_widget_get_accessible(self->entry), platform::tr("Find in page"));
  g_signal_connect(self->entry, "search-changed", G_CALLBACK(on_search_changed), bar);
  g_signal_connect(self->entry, "key-press-event", G_CALLBACK(on_entry_key), bar);

  self->count = gtk_label_new("");
  // A minimum width, so that short counts of different lengths don't shift the buttons beside
  // them.
  gtk_label_set_width_chars(GTK_LABEL(self->count), 7);
  gtk_style_context_add_class(gtk_widget_get_style_context(self->count), "dim-label");

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  atk_object_set_name(gtk_widget_get_accessible(row), platform::tr("Find in page"));
  gtk_box_pack_start(GTK_BOX(row), self->entry, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), self->count, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row),
                     icon_button("go-up-symbolic", platform::tr("Previous match (Shift+F3)"),
                                 G_CALLBACK(on_previous), bar),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(
      GTK_BOX(row),
      icon_button("go-down-symbolic", platform::tr("Next match (F3)"), G_CALLBACK(on_next), bar),
      FALSE, FALSE, 0);
  gtk_box_pack_start(
      GTK_BOX(row),
      icon_button("window-close-symbolic", platform::tr("Close the find bar (Escape)"),
                  G_CALLBACK(on_close), bar),
      FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(bar), row);
  // Gives the label its accessible name before the first search.
  show_count(self);

  // Disconnected when the bar goes: the controller lives as long as the view.
  WebKitFindController* controller = webkit_web_view_get_find_controller(view);
  g_signal_connect_object(controller, "counted-matches", G_CALLBACK(on_counted), bar,
                          static_cast<GConnectFlags>(0));
  g_signal_connect_object(controller, "failed-to-find-text", G_CALLBACK(on_not_found), bar,
                          static_cast<GConnectFlags>(0));

  // Weak, so the view doesn't keep a removed bar alive. It is on the heap because it must stay at
  // one address until it is cleared.
  auto* ref = new GWeakRef{};
  g_weak_ref_init(ref, bar);
  g_object_set_data_full(G_OBJECT(view), kBarKey, ref, free_weak_ref);
  return bar;
}

namespace {

// Runs `fn` with the view's find bar, while it exists; false when there is none.
template <typename Fn>
bool with_bar(WebKitWebView* view, Fn fn) {
  auto* ref = static_cast<GWeakRef*>(g_object_get_data(G_OBJECT(view), kBarKey));
  // `g_weak_ref_get` returns a strong reference, held here so that the bar outlives the call to
  // `fn`.
  const GObjectPtr<GObject> bar(ref != nullptr ? static_cast<GObject*>(g_weak_ref_get(ref))
                                               : nullptr);
  if (bar == nullptr) return false;
  FindBar* self = of_bar(bar.get());
  return self != nullptr && fn(self);
}

}  // namespace

bool find_in_page(WebKitWebView* view, FindAction action) {
  return with_bar(view, [action](FindBar* self) {
    // Worked out before `act`, which would already have closed the bar. Closing twice gives true,
    // then false; the other actions give true whenever there is a bar.
    const bool done = action != FindAction::Close || is_open(self);
    act(self, action);
    return done;
  });
}

void find_again_in_new_page(WebKitWebView* view) {
  with_bar(view, [](FindBar* self) {
    // A closed bar keeps its text but must not highlight it in the new page; `open` searches again
    // when it is next shown.
    if (is_open(self) && self->searching) search(self);
    return true;
  });
}

}  // namespace lumex::backend::gtk
