#pragma once
// A plug-in: command families, an optional script injected into every page, and its settings from
// the configuration record's `plugins` map (null when it has no entry).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "bridge/command_family.h"

namespace lumex::bridge {
class ShellServices;
}

namespace lumex::shell {

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  // Called once while the shell builds the application; an error stops the run.
  virtual Result<void> initialize(const Json& settings, bridge::ShellServices& host) = 0;
  // The families this plug-in contributes (taken once, after initialize).
  virtual std::vector<std::unique_ptr<bridge::CommandFamily>> take_families() = 0;
  // Script injected into every page (wrapped in its own function scope); empty for none.
  virtual std::string page_script() const = 0;
};

}  // namespace lumex::shell
