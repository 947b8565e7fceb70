#pragma once
// The names of the back-end's window, web view and menu tree in the bridge, without their
// definitions (bridge/ports.h has them).

namespace lumex::backend {
class WindowPort;
class WebviewPort;
struct MenuNode;
}  // namespace lumex::backend

namespace lumex::bridge {
using backend::MenuNode;
using backend::WebviewPort;
using backend::WindowPort;
}  // namespace lumex::bridge
