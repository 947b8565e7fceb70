#pragma once
// Starting programs detached, and asking the file manager to show files.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace lumex::platform {

// Whether `program` (a name looked up in PATH, or a path) is an executable file here.
bool program_installed(std::string_view program);

// The command line that opens `target`: the opener program with the target, or, with an
// application named, the first of that application's programs that `installed` finds, with the
// target (the names of other systems' default handler, "open" and "start", are the opener program
// here). Nothing (an empty list) when the application has no program installed on this system.
std::vector<std::string> open_command(std::string_view opener_program, std::string_view target,
                                      std::optional<std::string_view> application,
                                      bool (*installed)(std::string_view) = program_installed);

// Starts argv[0] (looked up in PATH when it has no "/") with the other arguments, in a session
// of its own, with standard input and output on /dev/null. Returns once it has been started.
Failure spawn_detached(const std::vector<std::string>& argv);

// Asks the file manager on the session bus to show these files (file:// URIs) selected. False
// when no file manager took the request (no session bus, none running, or it failed).
bool reveal_in_file_manager(const std::vector<std::string>& file_uris);

}  // namespace lumex::platform
