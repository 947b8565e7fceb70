#pragma once
// The back-end's window, web view and menu tree (backend/backend.h), named without their
// definitions for headers that only pass them around.

namespace lumex::backend {
class WindowPort;
class WebviewPort;
struct MenuNode;
}  // namespace lumex::backend
