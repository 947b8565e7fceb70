#pragma once
// Where downloads go and under which name. A download never replaces a file: its name is
// reserved by creating the file exclusively, adding " (1)", " (2)", ... before the extension
// while the name is taken.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace lumex::backend {

// The user's download folder (XDG_DOWNLOAD_DIR), or "Downloads" in the home folder when none is
// set. Created when missing.
Result<std::string> download_folder();

// The file name to start from: the last component of `suggested`, without control characters
// and leading dots; "download" when nothing is left.
std::string download_base_name(std::string_view suggested);

// The `attempt`-th candidate for `name`: the name itself for 0, then "stem (n).ext".
std::string download_candidate(std::string_view name, int attempt);

// Creates an empty file in `folder` under the first free candidate of the suggested name and
// returns its path. The engine then writes into that file, which no one else had.
Result<std::string> reserve_download(const std::string& folder, std::string_view suggested);

// Who started a download, which decides where it goes.
enum class DownloadStart {
  Page,    // the page: a link, a navigation, a script
  SaveAs,  // the user, through a "Save ... As" item of the context menu
};

// Where a download goes. A download the page starts takes the first free name in the download
// folder without asking; one the user started from the context menu asks, in a file chooser that
// starts in the download folder with `name` filled in.
struct DownloadDestination {
  bool ask = false;
  std::string name;  // the name to reserve, or the chooser's suggestion
};
DownloadDestination download_destination(DownloadStart start, std::string_view suggested);

// What a "Save ... As" item of the context menu saves: its label, and the chooser's title.
enum class SaveTarget { Link, Image, Video, Audio };
std::string_view save_as_label(SaveTarget target);
std::string_view save_as_title(SaveTarget target);

// A byte count as people read it: "512 bytes", "1.5 kB", "12 MB" (powers of 1000).
std::string format_size(std::uint64_t bytes);

// How far a download is, from 0 to 1, when its length is known.
std::optional<double> download_fraction(std::uint64_t received, std::optional<std::uint64_t> total);

// The texts of the download notice bar. `name` is the file's name or its path.
std::string download_progress_notice(std::string_view name, std::uint64_t received,
                                     std::optional<std::uint64_t> total);
std::string download_finished_notice(std::string_view path);
std::string download_failed_notice(std::string_view name);
std::string download_cancelled_notice(std::string_view name);

// The accessible names of the notice bar's buttons, and the Cancel button's label.
inline constexpr std::string_view kDownloadCancelLabel = "_Cancel";
std::string download_cancel_accessible_name(std::string_view name);
inline constexpr std::string_view kNoticeCloseAccessibleName = "Close the notice";

}  // namespace lumex::backend
