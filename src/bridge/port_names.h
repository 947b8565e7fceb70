#pragma once
// The names of the back-end's window and web view in the bridge, without their definitions
// (bridge/ports.h has them).

namespace lumex::backend {
class WindowPort;
class WebviewPort;
}  // namespace lumex::backend

namespace lumex::bridge {
using backend::WebviewPort;
using backend::WindowPort;
}  // namespace lumex::bridge
