#pragma once
// The sign that a page is coming: a thin progress line over the top of the window's content while
// a load of one of the application's pages runs longer than about half a second. The first load
// would otherwise leave a blank window on a slow network. It goes when the new page commits (its
// first paint follows at once) or the load ends or fails.

#include <chrono>
#include <optional>
#include <string_view>

#include "base/url.h"

namespace lumex::backend {

inline constexpr std::chrono::milliseconds kLoadProgressDelay{500};

// Whether a load of `address` shows the progress line: a load of one of the application's own
// pages, as the origin classification judges them.
bool shows_load_progress(std::string_view address, const std::optional<Url>& app_location);

}  // namespace lumex::backend
