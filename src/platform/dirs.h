#pragma once
// Per-user directories and the executable's place, as this platform names them.

#include <optional>
#include <string>
#include <string_view>

namespace lumex::platform {

enum class Dir {
  Home,
  Temp,
  Config,
  Data,
  LocalData,
  Cache,
  Runtime,
  Desktop,
  Document,
  Download,
  Audio,
  Picture,
  Public,
  Template,
  Video,
  Font,
  Executable,  // where the user's own programs go
  Resource,    // the folder of the running executable
  AppConfig,   // the application's folders: joined with its identifier
  AppData,
  AppLocalData,
  AppCache,
  AppLog,
  AppState,  // what the application remembers of itself between starts (window size and place)
};

// The directory, or nothing when this system has none of that kind. `identifier` names the
// application's own folders (the App* kinds) and is ignored for the others.
std::optional<std::string> directory(Dir which, std::string_view identifier = {});

// The calling process's working directory.
std::string current_dir();

}  // namespace lumex::platform
