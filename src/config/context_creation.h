#pragma once
// Builds the compiled-in application context (run on the context-creation thread).

#include "base/result.h"
#include "config/app_context.h"

namespace lumex::config {

// Configuration record, package information, default window icon, access-control data, asset
// table and global API scripts. Fails when the application address or the version text does not
// parse.
Result<AppContext> create_context();

}  // namespace lumex::config

namespace lumex {
using config::create_context;
}  // namespace lumex
