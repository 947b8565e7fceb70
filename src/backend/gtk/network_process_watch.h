#pragma once
// The engine's network process keeps the website data (storage, IndexedDB, cookies) of every web
// view. When it ends (the session bus went away, or it crashed) the engine starts another, but
// nothing tells the program, and the documents on screen keep talking to the dead one. The watch
// here hears the end of the process itself.

#include <functional>

namespace lumex::backend::gtk {

// Calls `ended` whenever the network process being watched ends. Call refresh_network_watch()
// when the engine may have started one (a load committed): it finds the process when none is
// watched.
void watch_network_process(std::function<void()> ended);
void refresh_network_watch();

}  // namespace lumex::backend::gtk
