#pragma once
// The web engine's cookie database, checked before the engine opens it. A file that is not a
// database (overwritten, cut short) would lose every cookie from then on: the engine neither
// reads nor rebuilds it. Such a file is moved aside, where the user can find it, and the engine
// makes a fresh one.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace lumex::backend {

// Whether a file of `size` bytes whose first bytes are `head` (at most its first 100) can be an
// SQLite database. An empty file is one: the database makes it one on first use.
bool looks_like_database(std::string_view head, std::uintmax_t size);

// Where a damaged database at `path` goes: beside it, named with the time it was found (UTC).
std::string damaged_name(const std::string& path, std::time_t when);

// Moves the file at `path` aside, with its journal files, when it is not a database, and returns
// the line that says so for the standard error stream. Nothing when it is fine, missing, or
// cannot be read (the engine then reports it).
std::optional<std::string> set_aside_damaged_database(const std::string& path, std::time_t now);

}  // namespace lumex::backend
