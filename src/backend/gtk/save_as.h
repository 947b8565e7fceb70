#pragma once
// "Save Link As", "Save Image As" (and for video and audio) in the context menu: a download that
// asks where to save, in the native file chooser (the desktop's portal where there is one),
// starting in the download folder with the suggested name. Cancel saves nothing.

#include <webkit2/webkit2.h>

#include <string>

namespace lumex::backend::gtk {

// Replaces the engine's own items that save a link, image, video or audio, which would save
// without asking, with items that ask.
void offer_save_as(WebKitContextMenu* menu, WebKitHitTestResult* hit, WebKitWebView* view);

// Whether one of those items started the download.
bool is_save_as(WebKitDownload* download);

// Asks where to save the download: sets its destination, or cancels it when the user declines.
void choose_destination(WebKitDownload* download, const std::string& folder,
                        const std::string& name);

// Whether the user declined to save it (nothing to report).
bool save_declined(WebKitDownload* download);

}  // namespace lumex::backend::gtk
