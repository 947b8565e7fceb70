#pragma once
// Where downloads go and under which name. A download never replaces a file: its name is
// reserved by creating the file exclusively, adding " (1)", " (2)", ... before the extension
// while the name is taken.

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

// The in-window notices.
std::string download_finished_notice(std::string_view path);
std::string download_failed_notice(std::string_view name);

}  // namespace lumex::backend
