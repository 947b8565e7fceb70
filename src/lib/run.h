#pragma once

namespace lumex {

// Assembles the window shell, creates the application context on its own thread and runs the
// shell. Does not return in normal operation: the shell ends the process from its event loop.
void run();

}  // namespace lumex
