#pragma once
// What the opening commands hand to the system: a target to open (with the default handler or
// a named application) and files to show in the file manager. Tests record through this seam.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace lumex::opening {

class SystemOpener {
 public:
  virtual ~SystemOpener() = default;
  // Starts the opener for `target`, detached; nobody waits for it. Fails only when it cannot be
  // started: with the operating system's error text, or, for a named application with no
  // program installed here, the not-installed text.
  virtual Result<void> open(std::string_view target,
                            std::optional<std::string_view> application) = 0;
  // Asks the file manager to show these files (file:// URIs) selected. When no file manager takes
  // the request, opens the folders that hold them instead; fails only when that fails too.
  virtual Result<void> reveal(const std::vector<std::string>& file_uris) = 0;
};

// Opens, with `open`, each folder that holds one of these files (file:// URIs), once each, in the
// order of the files: the way to show them where no file manager answers. Stops at the first
// failure, with the reveal-failed text.
Result<void> open_containing_folders(const std::vector<std::string>& file_uris,
                                     const std::function<Result<void>(std::string_view)>& open);

// platform::spawn_detached with its failure as an error.
Result<void> spawn_detached(const std::vector<std::string>& argv);

// The operating system's text for an errno value.
std::string os_error_text(int error_number);

// The system's opener (by default the build's opener program) and the session bus's file manager.
std::shared_ptr<SystemOpener> make_system_opener(std::string opener_program = "");

}  // namespace lumex::opening
