#pragma once
// The back-end's window and web view (backend/backend.h), as the bridge names them.

#include "backend/backend.h"

namespace lumex::bridge {

using backend::Monitor;
using backend::PhysicalPosition;
using backend::PhysicalSize;
using backend::WebviewPort;
using backend::WindowPort;

}  // namespace lumex::bridge
