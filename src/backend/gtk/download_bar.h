#pragma once
// The download notice bar under a window's menu bar: one row per download, with its name and
// progress and a Cancel button while it runs, then where it went (or that it failed or was
// cancelled) until the user closes the row; above them, a site's question whether it may
// download more. At most a few rows show, the newest first; a last line counts the others and
// closes the finished ones. Hidden while it has no rows. It never widens or lengthens the window:
// texts wrap anywhere and stop after a few lines.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

namespace lumex::backend::gtk {

// The bar for the window of `view`; the view's downloads are shown in it.
GtkWidget* download_bar_new(WebKitWebView* view);

struct DownloadNotice {
  std::string text;
  bool running = false;            // shows progress and Cancel; otherwise a close button
  bool failed = false;             // failed or cancelled: shown as a warning
  std::optional<double> fraction;  // progress from 0 to 1, when the length is known
  std::string name;                // the file's name, for the Cancel button's accessible name
};

// Shows `notice` in the row of `download`, made on first use, in the bar of the download's web
// view. Cancel cancels the download. Nothing when the view has no bar (or is gone).
void show_download_notice(WebKitDownload* download, const DownloadNotice& notice);

// Asks `question` in the bar of `view`, with Allow and Deny. `answered` runs once: with the
// user's answer, or with false when the bar goes first. False (and `answered` never runs) when
// the view has no bar.
bool ask_in_download_bar(WebKitWebView* view, const std::string& question,
                         std::function<void(bool)> answered);

}  // namespace lumex::backend::gtk
