#pragma once
// The setup callback: called once on the main thread after window `main` and its web view exist.

#include "base/result.h"
#include "shell/app_handle.h"

namespace lumex {

Result<void> setup(shell::App& app);

}  // namespace lumex
