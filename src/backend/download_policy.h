#pragma once
// Where downloads go, under which name, and what their notices say. A download never replaces a
// file: its name is reserved by creating the file exclusively, adding " (1)", " (2)", ... before
// the extension while the name is taken. A name too long for the file system is shortened,
// keeping its extension.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/translation.h"

namespace lumex::backend {

// The user's download folder (XDG_DOWNLOAD_DIR), or "Downloads" in the home folder when none is
// set. Created when missing.
Result<std::string> download_folder();

// The longest file name, in bytes, of the usual Linux file systems.
inline constexpr std::size_t kMaxNameBytes = 255;

// The file name to start from: the last component of `suggested`, without control characters
// and leading dots, at most `limit` bytes long; "download" when nothing is left.
std::string download_base_name(std::string_view suggested, std::size_t limit = kMaxNameBytes);

// `name` cut to at most `limit` bytes: the end of its stem goes, its extension (up to 16 bytes)
// stays, and no character is cut in two.
std::string fit_name(std::string_view name, std::size_t limit);

// The `attempt`-th candidate for `name`: the name itself for 0, then "stem (n).ext"; at most
// `limit` bytes, the stem giving way to the number.
std::string download_candidate(std::string_view name, int attempt,
                               std::size_t limit = kMaxNameBytes);

// Creates an empty file in `folder` under the first free candidate of the suggested name and
// returns its path. The engine then writes into that file, which no one else had. `spare` is
// what the writer adds to the name for a file of its own beside it: names leave room for it
// within the folder's limit. The error is a download fault's text.
Result<std::string> reserve_download(const std::string& folder, std::string_view suggested,
                                     std::size_t spare = 0);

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

// Why a download failed, as the failure notice says it.
enum class DownloadFault {
  Network,       // the connection failed or the server stopped sending
  DiskFull,      // no room left where it was being saved
  NoPermission,  // the folder or file may not be written
  NameTooLong,   // the file system refused the name
  Destination,   // it could not be written for another reason
  Other,         // anything else: the engine's own words, bounded, follow
};
DownloadFault fault_of_errno(int error);
std::string_view download_fault_text(DownloadFault fault);

// At most `max_chars` characters of `text` on one line: control characters become spaces and a
// cut shows as an ellipsis. For texts from elsewhere (the engine, a server) that may be long.
std::string bounded_line(std::string_view text, std::size_t max_chars);
inline constexpr std::size_t kMaxDetailChars = 80;

// The texts of the download notice bar. `name` is the file's name or its path; a long one is
// shown with its middle left out.
std::string download_progress_notice(std::string_view name, std::uint64_t received,
                                     std::optional<std::uint64_t> total);
std::string download_finished_notice(std::string_view path);
// "The download of "name" failed: <why>"; `detail` (bounded) says more for DownloadFault::Other.
std::string download_failed_notice(std::string_view name, DownloadFault fault,
                                   std::string_view detail = {});
std::string download_cancelled_notice(std::string_view name);

// At most this many notices are rows of the bar at once; the rest are counted on one line.
inline constexpr int kMaxNoticeRows = 3;
std::string more_downloads_notice(int hidden);
inline constexpr const char* kCloseFinishedLabel = N_("Close Finished");

// The accessible names of the notice bar's buttons, and the Cancel button's label (catalogue
// texts, shown through platform::tr).
inline constexpr const char* kDownloadCancelLabel = N_("_Cancel");
std::string download_cancel_accessible_name(std::string_view name);
inline constexpr const char* kNoticeCloseAccessibleName = N_("Close the notice");

}  // namespace lumex::backend
