/*
 * Reports the web views of the shell and the position or size of one of them. The two geometry
 * commands share one path: find the target view, reject if there is none, then convert the queried
 * value to JSON.
 */
#include "bridge/families/webview_family.h"

#include "backend/backend.h"
#include "bridge/args.h"
#include "bridge/errors.h"
#include "bridge/families/window_family.h"
#include "bridge/shell_services.h"

namespace lumex::bridge {

namespace {

class WebviewFamily final : public CommandFamily {
 public:
  std::string_view name() const override { return "webview"; }

  bool handle(CommandCall& call, ShellServices& host) override {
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
    // Checked before the label is read, so a command of another family returns false with its
    // answer unused.
    if (!position && command != "webview_size") return false;

    auto webview = named_or_calling_webview(call, host);
    if (!webview) {
      std::move(call.answer).reject(webview.error().message);
      return true;
    }
    std::move(call.answer)
        .resolve(position ? to_json((*webview)->position()) : to_json((*webview)->size()));
    return true;
  }

 private:
  // The web view named by `label`, or, when the page names none, the calling one.
  static Result<std::shared_ptr<backend::WebviewPort>> named_or_calling_webview(
      const CommandCall& call, ShellServices& host) {
    auto label = Args(call).optional_string("label");
    if (!label) return label.error();
    // Only an absent label means the calling view. An empty string counts as a name and is
    // searched for like the others.
    if (!*label) {
      // A call may carry no web view, and then there is nothing to fall back on.
      if (!call.webview) return Error{errors::webview_not_found("")};
      return call.webview;
    }
    for (const auto& webview : host.webviews()) {
      if (webview->label() == **label) return webview;
    }
    return Error{errors::webview_not_found(**label)};
  }
};

}  // namespace

std::unique_ptr<CommandFamily> make_webview_family() { return std::make_unique<WebviewFamily>(); }

}  // namespace lumex::bridge
