#include "bridge/families/webview_family.h"

#include "bridge/args.h"
#include "bridge/errors.h"
#include "bridge/families/window_family.h"
#include "bridge/host.h"
#include "bridge/ports.h"

namespace lumex::bridge {

namespace {

class WebviewFamily final : public CommandFamily {
 public:
  std::string_view name() const override { return "webview"; }

  bool handle(CommandCall& call, Host& host) override {
    const std::string& command = call.command;
    if (command == "get_all_webviews") {
      Json list = Json::array();
      for (const auto& webview : host.webviews()) {
        list.push_back({{"windowLabel", webview->window_label()}, {"label", webview->label()}});
      }
      std::move(call.answer).resolve(std::move(list));
      return true;
    }
    // No internal_toggle_devtools: the web view has no developer inspector.
    const bool position = command == "webview_position";
    if (!position && command != "webview_size") return false;

    auto label = Args(call).string("label");
    if (!label) {
      std::move(call.answer).reject(label.error().message);
      return true;
    }
    for (const auto& webview : host.webviews()) {
      if (webview->label() != *label) continue;
      std::move(call.answer)
          .resolve(position ? to_json(webview->position()) : to_json(webview->size()));
      return true;
    }
    std::move(call.answer).reject(errors::webview_not_found(*label));
    return true;
  }
};

}  // namespace

std::unique_ptr<CommandFamily> make_webview_family() { return std::make_unique<WebviewFamily>(); }

}  // namespace lumex::bridge
