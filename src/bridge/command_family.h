#pragma once
// A platform command family (`plugin:<family>|<command>`) and the call its handler receives.

#include <string>
#include <string_view>
#include <vector>

#include "access/acl_entry.h"
#include "bridge/answer.h"
#include "bridge/page_call.h"

namespace lumex::bridge {

class ShellServices;

// An admitted call handed to a family handler or the application command handler.
struct CommandCall {
  std::string key;      // the whole command key, as sent
  std::string command;  // the command name: the text after "|" for a platform key, else the key
  Payload payload;
  Headers headers;
  std::vector<access::AclEntry> acl;  // the admitting entries (empty for an unchecked call)
  std::shared_ptr<backend::WebviewPort> webview;
  Answer answer;
  std::shared_ptr<PageLoad> page;  // the calling page load: what the call makes belongs to it
};

class CommandFamily {
 public:
  virtual ~CommandFamily() = default;
  virtual std::string_view name() const = 0;
  // Returns false, leaving call.answer untouched, when the family has no such command. Otherwise
  // answers now or moves call.answer into a task that answers later, exactly once.
  virtual bool handle(CommandCall& call, ShellServices& host) = 0;
};

// The application command handler: answers the call and returns true, or declines it (leaving
// the answer untouched) and returns false.
using AppCommandHandler = bool (*)(CommandCall& call);

}  // namespace lumex::bridge
