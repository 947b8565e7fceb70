// POSIX path resolution; file URIs, media types and the text/uri-list drag format through GLib.
#include "platform/files.h"

#include <gio/gio.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "platform/failure.h"
#include "platform/linux/glib_owners.h"

namespace lumex::platform {

Resolved real_path(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {std::nullopt, error_text(errno)};
  std::string out(resolved);
  std::free(resolved);
  return {std::move(out), {}};
}

// stat follows links, so a link whose target is gone counts as missing, as does a path that may
// not be looked up.
bool path_exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::optional<std::string> replace_file(const std::string& path, std::string_view contents) {
  const GTextPtr folder(g_path_get_dirname(path.c_str()));
  if (g_mkdir_with_parents(folder.get(), 0700) != 0) {
    return error_text(errno);
  }
  GError* raw = nullptr;
  if (!g_file_set_contents_full(path.c_str(), contents.data(), static_cast<gssize>(contents.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0600, &raw)) {
    return std::string(GErrorPtr(raw)->message);
  }
  return std::nullopt;
}

std::optional<std::string> link_target(const std::string& path) {
  struct stat info;
  // lstat examines the link itself; stat would report on its target and S_ISLNK would not hold.
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return std::nullopt;
  std::array<char, PATH_MAX> target{};
  const ssize_t length = readlink(path.c_str(), target.data(), target.size());
  // readlink cuts a long target without an error, so a full buffer is treated as incomplete. The
  // empty string, unlike nothing, says that the path is a link but its target could not be read
  // whole.
  if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return std::string();
  return std::string(target.data(), static_cast<std::size_t>(length));
}

std::optional<std::string> file_uri(std::string_view absolute_path) {
  std::unique_ptr<gchar, decltype(&g_free)> uri(
      g_filename_to_uri(std::string(absolute_path).c_str(), nullptr, nullptr), &g_free);
  if (!uri) return std::nullopt;
  return std::string(uri.get());
}

std::string media_type(std::string_view path, std::span<const std::uint8_t> contents) {
  const std::string name(path);
  std::unique_ptr<gchar, decltype(&g_free)> type(
      g_content_type_guess(name.c_str(), contents.data(), contents.size(), nullptr), &g_free);
  // The guess is a GLib content type, which is converted to a media type in a second step that may
  // give null.
  std::unique_ptr<gchar, decltype(&g_free)> mime(g_content_type_get_mime_type(type.get()), &g_free);
  return mime ? mime.get() : "application/octet-stream";
}

std::vector<std::string> paths_from_drag_data(std::string_view data) {
  std::vector<std::string> paths;
  const std::string text(data);
  std::unique_ptr<gchar*, decltype(&g_strfreev)> uris(g_uri_list_extract_uris(text.c_str()),
                                                      &g_strfreev);
  // The array ends with a null pointer. GLib has already left out the comment lines that start
  // with "#".
  for (gchar** uri = uris.get(); uri != nullptr && *uri != nullptr; ++uri) {
    std::unique_ptr<gchar, decltype(&g_free)> path(g_filename_from_uri(*uri, nullptr, nullptr),
                                                   &g_free);
    // A URI that is not a local file, such as an https one, converts to null and is dropped, so
    // the result can be shorter than the list.
    if (path) paths.emplace_back(path.get());
  }
  return paths;
}

}  // namespace lumex::platform
