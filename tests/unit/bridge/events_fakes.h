#pragma once
// Test doubles for the event and channel tests: a web view that records the scripts it is given
// (and can be told to refuse them), and a host that only offers its event hub.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "bridge/answer.h"
#include "bridge/command_family.h"
#include "bridge/events/event_hub.h"
#include "bridge/page_load.h"
#include "bridge/shell_services.h"

namespace lumex::bridge::testing {

// The token tests give the documents they open.
inline constexpr std::string_view kTestToken = "0123456789abcdef0123456789abcdef";

// The delivery text and token of a script run in the bridge world (bridge_delivery_script).
inline std::pair<std::string, std::string> unwrap_delivery(const std::string& script) {
  const auto open = script.find("('");
  const auto close = script.find("',", open);
  if (open == std::string::npos || close == std::string::npos || !script.ends_with(')')) {
    ADD_FAILURE() << "not a delivery script: " << script.substr(0, 200);
    return {};
  }
  const std::string literal = script.substr(close + 2, script.size() - close - 3);
  return {script.substr(open + 2, close - open - 2), Json::parse(literal).get<std::string>()};
}

// A web view that records the deliveries it is given (the texts, unwrapped), and can be told to
// be gone.
class RecordingWebview : public backend::WebviewPort {
 public:
  explicit RecordingWebview(std::string label, std::string window = "main")
      : label_(std::move(label)), window_(std::move(window)) {}
  std::string label() const override { return label_; }
  std::string window_label() const override { return window_; }
  std::string url() const override { return "http://127.0.0.1/"; }
  bool alive() const override { return !failing; }
  void run_in_bridge_world(const std::string& script) override {
    auto [token, text] = unwrap_delivery(script);
    std::lock_guard guard(lock_);
    tokens_.push_back(std::move(token));
    scripts_.push_back(std::move(text));
  }
  std::shared_ptr<backend::WindowPort> window() const override { return nullptr; }

  std::vector<std::string> scripts() const {
    std::lock_guard guard(lock_);
    return scripts_;
  }
  std::vector<std::string> tokens() const {
    std::lock_guard guard(lock_);
    return tokens_;
  }
  void clear() {
    std::lock_guard guard(lock_);
    scripts_.clear();
    tokens_.clear();
  }
  std::atomic<bool> failing = false;

 private:
  std::string label_, window_;
  mutable std::mutex lock_;
  std::vector<std::string> scripts_, tokens_;
};

// The listener ids of an event delivery ("E<ids>\n...").
inline std::vector<EventId> delivered_ids(const std::string& text) {
  std::vector<EventId> ids;
  const auto end = text.find('\n');
  std::size_t pos = 1;
  while (pos < end) {
    std::size_t comma = text.find(',', pos);
    if (comma == std::string::npos || comma > end) comma = end;
    ids.push_back(static_cast<EventId>(std::stoul(text.substr(pos, comma - pos))));
    pos = comma + 1;
  }
  return ids;
}

// A new document in `webview` whose first call named `token`: its page load.
inline std::shared_ptr<PageLoad> open_page(PageLoads& pages,
                                           const std::shared_ptr<backend::WebviewPort>& webview,
                                           std::string_view token = kTestToken) {
  pages.committed(webview);
  return pages.for_call(webview, token);
}

// Records a listener in the web view's current document, opening one when it has none.
inline void add_listener(PageLoads& pages, const std::shared_ptr<backend::WebviewPort>& webview,
                         std::string_view event, EventId id, EventTarget target,
                         std::uint32_t handler) {
  auto page = pages.current(*webview);
  if (page == nullptr) page = open_page(pages, webview);
  page->add_listener(event, PageListener{id, std::move(target), handler});
}
inline void remove_listener(PageLoads& pages, const backend::WebviewPort& webview,
                            std::string_view event, EventId id) {
  if (auto page = pages.current(webview)) page->remove_listener(event, id);
}

class EventsHost : public ShellServices {
 public:
  const AppContext& context() const override { std::abort(); }
  const access::AccessState& access() const override { std::abort(); }
  EventHub& events() override { return hub; }
  std::shared_ptr<backend::WindowPort> window(std::string_view) override { return nullptr; }
  std::vector<std::shared_ptr<backend::WebviewPort>> webviews() override { return {}; }
  std::shared_ptr<backend::MenuNode> default_menu() override { std::abort(); }
  void run_task(std::function<void()> task) override { task(); }
  PageLoads pages;
  EventHub hub{pages};
};

// Runs one command of a family from `page` and returns its reply.
inline Reply run_command(CommandFamily& family, ShellServices& host, std::string command,
                         Json payload, const std::shared_ptr<PageLoad>& page,
                         Headers headers = {}) {
  std::optional<Reply> reply;
  CommandCall call{std::string("plugin:") + std::string(family.name()) + "|" + command,
                   command,
                   Payload(std::move(payload)),
                   std::move(headers),
                   {},
                   page ? page->webview() : nullptr,
                   Answer([&](std::optional<Reply> r) { reply = std::move(r); }),
                   page};
  EXPECT_TRUE(family.handle(call, host)) << command;
  EXPECT_TRUE(reply.has_value()) << command << " gave no answer";
  return reply.value_or(Reply{true, Json("no answer")});
}

inline Json value_of(const Reply& reply) { return std::get<Json>(reply.value); }

}  // namespace lumex::bridge::testing
