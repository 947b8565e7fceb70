#pragma once
// The processes this process started: finding one by its program, and hearing when one ends
// without polling for it.

#include <functional>
#include <optional>
#include <string_view>

namespace lumex::platform {

// The id of a running child of this process whose program file is named `program` (the last
// part of its path), if there is one.
std::optional<int> find_child_process(std::string_view program);

// Calls `ended` on the main loop's thread once the process `pid` has ended (at once, on the next
// turn of the loop, when it has already). Returns a watch id, 0 when the process cannot be
// watched. Must be called on the main loop's thread.
unsigned watch_process_end(int pid, std::function<void()> ended);

// Stops a watch before its process ends; a finished or unknown id is ignored.
void cancel_process_watch(unsigned watch);

}  // namespace lumex::platform
