/*
 * Lets the page close a native object it refers to by number. The id is looked up in the table
 * belonging to the calling page, and a bad argument or a failed close rejects the call with that
 * error's message.
 */
#include "bridge/families/resources_family.h"

#include "backend/backend.h"
#include "bridge/args.h"
#include "bridge/errors.h"
#include "bridge/page_load.h"
#include "bridge/resources.h"
#include "bridge/shell_services.h"

namespace lumex::bridge {

namespace {

class ResourcesFamily final : public CommandFamily {
 public:
  std::string_view name() const override { return "resources"; }

  bool handle(CommandCall& call, ShellServices&) override {
    if (call.command != "close") return false;
    auto rid = Args(call).u32("rid");
    if (!rid) {
      std::move(call.answer).reject(rid.error().message);
      return true;
    }
    ResourceTable& table = resources_of(call.page);
    if (auto closed = table.close(*rid); !closed) {
      std::move(call.answer).reject(closed.error().message);
      return true;
    }
    // Closing has no value to report, so success is answered with null.
    std::move(call.answer).resolve(Json());
    return true;
  }
};

}  // namespace

std::unique_ptr<CommandFamily> make_resources_family() {
  return std::make_unique<ResourcesFamily>();
}

}  // namespace lumex::bridge
