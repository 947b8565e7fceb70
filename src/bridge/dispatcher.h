#pragma once
// Every page call passes here on the main thread: invoke-key check, origin classification, access
// check, family lookup, handler, answer.

#include <map>
#include <memory>
#include <string>

#include "bridge/answer.h"
#include "bridge/command_family.h"
#include "bridge/page_call.h"

namespace lumex::bridge {

class ShellServices;

class Dispatcher {
 public:
  // Registers the bridge's built-in families (builtin_families.h); plug-ins add theirs.
  Dispatcher(std::string invoke_key, ShellServices& host, AppCommandHandler app_handler);

  // A family registered under a name already taken replaces the earlier one.
  void add_family(std::unique_ptr<CommandFamily> family);
  // Takes the call and its answer; a call with a wrong invoke key is dropped unanswered.
  void dispatch(PageCall call, Answer answer);

  const std::string& invoke_key() const { return invoke_key_; }

 private:
  std::string invoke_key_;
  ShellServices& host_;
  AppCommandHandler app_handler_;
  std::map<std::string, std::unique_ptr<CommandFamily>, std::less<>> families_;
};

}  // namespace lumex::bridge
