// XDG base directories (through GLib) and /proc/self/exe.
#include "platform/dirs.h"

#include <glib.h>
#include <unistd.h>

#include <array>
#include <memory>

namespace lumex::platform {

namespace {

// Turns GLib's "no such directory" (null) and an empty path into nothing. The text is copied,
// because GLib keeps ownership of the strings its getters return.
std::optional<std::string> text(const char* dir) {
  if (dir == nullptr || *dir == '\0') return std::nullopt;
  return std::string(dir);
}

std::optional<std::string> special(GUserDirectory which) {
  return text(g_get_user_special_dir(which));
}

// Takes the folder from the link to the running executable: "/opt/app/run" gives "/opt/app", and
// "/run" gives "/" where a plain cut would leave an empty string.
std::optional<std::string> executable_folder() {
  std::array<char, 4096> buffer{};
  // readlink writes no terminating zero, so the path is built from the returned length. A result
  // of -1, for instance without /proc, ends as nothing.
  const ssize_t size = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (size <= 0) return std::nullopt;
  std::string path(buffer.data(), static_cast<std::size_t>(size));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string(".");
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Joins without checking either part. `dir` must not be null, and an empty name leaves a trailing
// slash: "/home/u/.config" gives "/home/u/.config/". The App* kinds therefore need a non-empty
// identifier.
std::string under(const char* dir, std::string_view name) {
  return std::string(dir) + "/" + std::string(name);
}

}  // namespace

std::optional<std::string> directory(Dir which, std::string_view identifier) {
  switch (which) {
    case Dir::Home:
      return text(g_get_home_dir());
    case Dir::Temp:
      return text(g_get_tmp_dir());
    case Dir::Config:
      return text(g_get_user_config_dir());
    case Dir::Data:
    case Dir::LocalData:
      return text(g_get_user_data_dir());
    case Dir::Cache:
      return text(g_get_user_cache_dir());
    case Dir::Runtime:
      return text(g_get_user_runtime_dir());
    case Dir::Desktop:
      return special(G_USER_DIRECTORY_DESKTOP);
    case Dir::Document:
      return special(G_USER_DIRECTORY_DOCUMENTS);
    case Dir::Download:
      return special(G_USER_DIRECTORY_DOWNLOAD);
    case Dir::Audio:
      return special(G_USER_DIRECTORY_MUSIC);
    case Dir::Picture:
      return special(G_USER_DIRECTORY_PICTURES);
    case Dir::Public:
      return special(G_USER_DIRECTORY_PUBLIC_SHARE);
    case Dir::Template:
      return special(G_USER_DIRECTORY_TEMPLATES);
    case Dir::Video:
      return special(G_USER_DIRECTORY_VIDEOS);
    case Dir::Font:
      return under(g_get_user_data_dir(), "fonts");
    case Dir::Executable:
      return under(g_get_home_dir(), ".local/bin");
    case Dir::Resource:
      return executable_folder();
    case Dir::AppConfig:
      return under(g_get_user_config_dir(), identifier);
    case Dir::AppData:
    case Dir::AppLocalData:
      return under(g_get_user_data_dir(), identifier);
    case Dir::AppCache:
      return under(g_get_user_cache_dir(), identifier);
    case Dir::AppLog:
      return under(g_get_user_data_dir(), identifier) + "/logs";
    case Dir::AppState:
      return under(g_get_user_state_dir(), identifier);
  }
  return std::nullopt;
}

std::string current_dir() {
  // GLib allocates this string, so it must go back through g_free. The returned std::string is
  // built before the pointer releases it.
  std::unique_ptr<char, decltype(&g_free)> cwd(g_get_current_dir(), &g_free);
  return cwd.get();
}

}  // namespace lumex::platform
