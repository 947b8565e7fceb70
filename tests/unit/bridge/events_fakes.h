#pragma once
// Test doubles for the event and channel tests: a web view that records the scripts it is given
// (and can be told to refuse them), and a host that only offers its event hub.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bridge/answer.h"
#include "bridge/command_family.h"
#include "bridge/events/event_hub.h"
#include "bridge/host.h"
#include "bridge/ports.h"

namespace lumex::bridge::testing {

class RecordingWebview : public WebviewPort {
 public:
  explicit RecordingWebview(std::string label, std::string window = "main")
      : label_(std::move(label)), window_(std::move(window)) {}
  std::string label() const override { return label_; }
  std::string window_label() const override { return window_; }
  std::string url() const override { return "http://127.0.0.1/"; }
  bool evaluate(std::string script) override {
    std::lock_guard guard(lock_);
    if (failing) return false;
    scripts_.push_back(std::move(script));
    return true;
  }
  std::shared_ptr<WindowPort> window() const override { return nullptr; }

  std::vector<std::string> scripts() const {
    std::lock_guard guard(lock_);
    return scripts_;
  }
  void clear() {
    std::lock_guard guard(lock_);
    scripts_.clear();
  }
  bool failing = false;

 private:
  std::string label_, window_;
  mutable std::mutex lock_;
  std::vector<std::string> scripts_;
};

// The listener ids of a delivery script: its last "[...]" list.
inline std::vector<EventId> delivered_ids(const std::string& script) {
  auto open = script.rfind('[');
  auto close = script.rfind(']');
  std::vector<EventId> ids;
  std::string list = script.substr(open + 1, close - open - 1);
  std::size_t pos = 0;
  while (pos < list.size()) {
    std::size_t comma = list.find(',', pos);
    if (comma == std::string::npos) comma = list.size();
    ids.push_back(static_cast<EventId>(std::stoul(list.substr(pos, comma - pos))));
    pos = comma + 1;
  }
  return ids;
}

class EventsHost : public Host {
 public:
  const AppContext& context() const override { std::abort(); }
  const access::AccessState& access() const override { std::abort(); }
  EventHub& events() override { return hub; }
  std::shared_ptr<WindowPort> window(std::string_view) override { return nullptr; }
  std::vector<std::shared_ptr<WebviewPort>> webviews() override { return {}; }
  ResourceStore& resources() override { std::abort(); }
  std::shared_ptr<MenuNode> default_menu() override { std::abort(); }
  void run_task(std::function<void()> task) override { task(); }
  void run_on_main(std::function<void()> fn) override { fn(); }
  EventHub hub;
};

// Runs one command of a family and returns its reply.
inline Reply run_command(CommandFamily& family, Host& host, std::string command, Json payload,
                         std::shared_ptr<WebviewPort> webview, Headers headers = {}) {
  std::optional<Reply> reply;
  CommandCall call{std::string("plugin:") + std::string(family.name()) + "|" + command,
                   command,
                   Payload(std::move(payload)),
                   std::move(headers),
                   {},
                   std::move(webview),
                   Answer([&](std::optional<Reply> r) { reply = std::move(r); })};
  EXPECT_TRUE(family.handle(call, host)) << command;
  EXPECT_TRUE(reply.has_value()) << command << " gave no answer";
  return reply.value_or(Reply{true, Json("no answer")});
}

inline Json value_of(const Reply& reply) { return std::get<Json>(reply.value); }

}  // namespace lumex::bridge::testing
