/*
 * Swaps the engine's save items in the context menu for ones that ask where to save.
 * offer_save_as() attaches a SaveRequest to each new item; choosing it runs on_save(), which
 * starts a download and marks it with its target. The code that handles the download can recognise
 * the mark with is_save_as() and call choose_destination(), whose answer arrives in on_chosen().
 * State travels as data keys on the download, so no separate table is needed.
 */
#include "backend/gtk/save_as.h"

#include <gtk/gtk.h>

#include <array>
#include <optional>
#include <string>

#include "backend/download_policy.h"
#include "backend/gtk/gobject_ptr.h"
#include "platform/translation.h"

namespace lumex::backend::gtk {

namespace {

// One is added because a target of value 0 would be stored as a null pointer, which reads the same
// as no mark at all.
constexpr const char* kTargetKey = "lumex-save-as";          // on a download: its SaveTarget + 1
constexpr const char* kDeclinedKey = "lumex-save-declined";  // on a download: the user said no

struct EngineItem {
  WebKitContextMenuAction action;
  SaveTarget target;
};
constexpr std::array<EngineItem, 4> kEngineItems = {{
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, SaveTarget::Link},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK, SaveTarget::Image},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK, SaveTarget::Video},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK, SaveTarget::Audio},
}};

std::optional<SaveTarget> target_of(WebKitContextMenuAction action) {
  for (const EngineItem& item : kEngineItems) {
    if (item.action == action) return item.target;
  }
  return std::nullopt;
}

// Returns null when the spot that was clicked has no address of that kind. The string belongs to
// the hit test result, so callers copy it to keep it.
const char* address_of(WebKitHitTestResult* hit, SaveTarget target) {
  switch (target) {
    case SaveTarget::Link:
      return webkit_hit_test_result_get_link_uri(hit);
    case SaveTarget::Image:
      return webkit_hit_test_result_get_image_uri(hit);
    case SaveTarget::Video:
    case SaveTarget::Audio:
      return webkit_hit_test_result_get_media_uri(hit);
  }
  return nullptr;
}

// What one item saves; freed with its action.
struct SaveRequest {
  // Weak, because the menu action may outlive the view and must not keep it alive.
  GWeakRef view{};
  std::string address;
  SaveTarget target;

  SaveRequest(WebKitWebView* web_view, std::string uri, SaveTarget what)
      : address(std::move(uri)), target(what) {
    g_weak_ref_init(&view, web_view);
  }
  ~SaveRequest() { g_weak_ref_clear(&view); }
  // GLib tracks a GWeakRef by its address, so a request must not be copied.
  SaveRequest(const SaveRequest&) = delete;
  SaveRequest& operator=(const SaveRequest&) = delete;
};

void free_request(gpointer data) { delete static_cast<SaveRequest*>(data); }

void on_save(GSimpleAction*, GVariant*, gpointer data) {
  auto* request = static_cast<SaveRequest*>(data);
  // g_weak_ref_get() gives a strong reference, or null once the view is gone; adopt() takes that
  // reference over, so it is released on return.
  const auto view = adopt(static_cast<WebKitWebView*>(g_weak_ref_get(&request->view)));
  if (!view) return;
  // The destination is asked for once the response names the file.
  auto download = adopt(webkit_web_view_download_uri(view.get(), request->address.c_str()));
  // The mark is set before control returns to the main loop, and so before the download's response
  // can ask for a destination.
  g_object_set_data(G_OBJECT(download.get()), kTargetKey,
                    GINT_TO_POINTER(static_cast<int>(request->target) + 1));
}

void on_chosen(GtkNativeDialog* chooser, int response, gpointer data) {
  // The chooser and the download were handed to this handler: it releases both.
  const GObjectPtr<GtkNativeDialog> own_chooser(chooser);
  GObjectPtr<WebKitDownload> download(WEBKIT_DOWNLOAD(data));
  if (response == GTK_RESPONSE_ACCEPT) {
    GCharPtr uri(gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(chooser)));
    // The chooser asked before choosing an existing file: replacing it is what the user wants.
    webkit_download_set_allow_overwrite(download.get(), TRUE);
    webkit_download_set_destination(download.get(), uri.get());
  } else {
    // Marked before cancelling, so that handlers of the failure that cancel brings about can
    // already see save_declined().
    g_object_set_data(G_OBJECT(download.get()), kDeclinedKey, GINT_TO_POINTER(1));
    webkit_download_cancel(download.get());
  }
}

}  // namespace

// Each replacement takes the place of the old item: for an item at 3, the new one goes in at 3,
// the old one moves to 4 and is removed, and the next item is again at 4. Items with another
// action, or without an address, stay as they are.
void offer_save_as(WebKitContextMenu* menu, WebKitHitTestResult* hit, WebKitWebView* view) {
  GList* items = webkit_context_menu_get_items(menu);
  unsigned position = 0;
  for (GList* it = items; it != nullptr; ++position) {
    auto* item = static_cast<WebKitContextMenuItem*>(it->data);
    // Step on before the removal below, which frees the list node of the current item.
    it = it->next;
    const auto target = target_of(webkit_context_menu_item_get_stock_action(item));
    const char* address = target ? address_of(hit, *target) : nullptr;
    if (address == nullptr) continue;
    auto action = adopt(g_simple_action_new("save-as", nullptr));
    auto* request = new SaveRequest(view, address, *target);
    // The action owns the request. The menu item holds its own reference to the action, so both
    // live on after the local one is dropped.
    g_object_set_data_full(G_OBJECT(action.get()), "lumex-save-request", request, free_request);
    g_signal_connect(action.get(), "activate", G_CALLBACK(on_save), request);
    const std::string label(save_as_label(*target));
    webkit_context_menu_insert(
        menu,
        webkit_context_menu_item_new_from_gaction(G_ACTION(action.get()), label.c_str(), nullptr),
        static_cast<int>(position));
    webkit_context_menu_remove(menu, item);
  }
}

bool is_save_as(WebKitDownload* download) {
  return g_object_get_data(G_OBJECT(download), kTargetKey) != nullptr;
}

bool save_declined(WebKitDownload* download) {
  return g_object_get_data(G_OBJECT(download), kDeclinedKey) != nullptr;
}

void choose_destination(WebKitDownload* download, const std::string& folder,
                        const std::string& name) {
  const int stored = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(download), kTargetKey));
  // Undoes the offset from on_save(): a stored 1 is the target of value 0. A download without the
  // mark is titled as a link.
  const auto target = stored > 0 ? static_cast<SaveTarget>(stored - 1) : SaveTarget::Link;
  GtkWindow* parent = nullptr;
  if (WebKitWebView* view = webkit_download_get_web_view(download); view != nullptr) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    // For a view that is in no window, GTK returns the topmost widget it finds, which need not be
    // a window; the chooser then has no parent.
    if (GTK_IS_WINDOW(top)) parent = GTK_WINDOW(top);
  }
  const std::string title(save_as_title(target));
  // GTK does not own native dialogs, so this reference keeps the chooser alive until on_chosen()
  // releases it.
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE,
                                  platform::tr("_Save"), platform::tr("_Cancel"));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.c_str());
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name.c_str());
  // The download waits for the answer; the chooser and the reference go with it.
  g_signal_connect(chooser, "response", G_CALLBACK(on_chosen), g_object_ref(download));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace lumex::backend::gtk
