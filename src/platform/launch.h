#pragma once
// Starting programs detached, and asking the file manager to show files.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace lumex::platform {

// The command line that opens `target`: the opener program with the target, or, with an
// application named, that application's own program with the target. Nothing (an empty list)
// when the application has no program on this system: such an application does not exist here.
std::vector<std::string> open_command(std::string_view opener_program, std::string_view target,
                                      std::optional<std::string_view> application);

// Starts argv[0] (looked up in PATH when it has no "/") with the other arguments, in a session
// of its own, with standard input and output on /dev/null. Returns once it has been started.
Failure spawn_detached(const std::vector<std::string>& argv);

// Asks the file manager to show these files (file:// URIs) selected. The outcome is not checked.
void reveal_in_file_manager(const std::vector<std::string>& file_uris);

}  // namespace lumex::platform
