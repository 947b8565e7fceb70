/*
 * Claims its one command by returning true, even when a bad argument gets the call rejected; on
 * false the call's answer is left untouched for another handler.
 */
#include "app/greet.h"

#include "bridge/args.h"
#include "platform/os.h"

namespace lumex {

bool handle_app_command(bridge::CommandCall& call) {
  if (call.command != "greet") return false;
  auto name = bridge::Args(call).string("name", bridge::expect::kBorrowedString);
  if (!name) {
    std::move(call.answer).reject(name.error().message);
    return true;
  }
  std::string reply = "Hello, ";
  reply += *name;
  reply += "! You've been greeted from ";
  reply += platform::os_display_name();
  reply += "!";
  std::move(call.answer).resolve(std::move(reply));
  return true;
}

}  // namespace lumex
