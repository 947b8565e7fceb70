#pragma once
// Paths on this system: resolving them, and their URI forms (file URIs, dragged-in file lists).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumex::platform {

// The canonical absolute path (links followed), or the system's error text.
struct Resolved {
  std::optional<std::string> path;
  std::string error;
};
Resolved real_path(const std::string& path);

bool path_exists(const std::string& path);

// Replaces the file at `path` with `contents` so that a reader, or a start after the process was
// killed, finds either the old file or the new one, never a part of it: written to a temporary
// file beside it, then renamed over it. Makes the folders above it as needed; the file is the
// user's alone. Nothing on success, else why it failed.
std::optional<std::string> replace_file(const std::string& path, std::string_view contents);

// Where a symbolic link points (as written in the link), or nothing when `path` is not a link
// or cannot be read.
std::optional<std::string> link_target(const std::string& path);

// The file:// URI of an absolute path, or nothing when it has no URI form.
std::optional<std::string> file_uri(std::string_view absolute_path);

// The media type of a file from its name and contents ("application/octet-stream" when unknown).
std::string media_type(std::string_view path, std::span<const std::uint8_t> contents);

// The local paths in the data of a drag of files onto a window, as the back-end receives it.
std::vector<std::string> paths_from_drag_data(std::string_view data);

}  // namespace lumex::platform
