/*
 * Drives calls through a Dispatcher and checks who receives them and what single answer comes
 * back. The fixture registers two recording families, "app" and "shell", and an application
 * handler, which write the key of each call they accept into the shared `reached` list. Its
 * dispatch() helper makes one call, with the right invoke key and the main web view unless told
 * otherwise, and returns the reply as text. A test thus sees both sides: the text tells how the
 * call ended, and `reached` whether a handler accepted it.
 */
#include "bridge/dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "bridge/errors.h"
#include "bridge/events/channel.h"
#include "bridge_fakes.h"

namespace lumex::bridge {
namespace {

using testing::FakeHost;
using testing::FakeWebview;
using testing::FakeWindow;
using testing::Replies;

constexpr std::string_view kKey = "0123456789abcdefghij";

// A family that records what reaches it. It knows "name" and "open", answered at once, and the
// `deferred` command, answered from a task.
class RecordingFamily : public CommandFamily {
 public:
  // `reached` is borrowed and must outlive the family. With `deferred` left empty, handle()
  // answers its commands at once.
  RecordingFamily(std::string family_name, std::vector<std::string>* reached,
                  std::string deferred = "")
      : name_(std::move(family_name)), reached_(reached), deferred_(std::move(deferred)) {}
  std::string_view name() const override { return name_; }
  bool handle(CommandCall& call, ShellServices& host) override {
    const bool deferred = !deferred_.empty() && call.command == deferred_;
    // Returns before touching the answer, which leaves the dispatcher free to send "command not
    // found" itself.
    if (call.command != "name" && call.command != "open" && !deferred) return false;
    reached_->push_back(call.key);
    acl_sizes.push_back(call.acl.size());
    if (deferred) {
      // std::function needs a copyable callable, so the moved answer is held through a shared_ptr.
      host.run_task([answer = std::make_shared<Answer>(std::move(call.answer))] {
        std::move(*answer).resolve("late");
      });
    } else {
      std::move(call.answer).resolve(call.command);
    }
    return true;
  }
  std::vector<std::size_t> acl_sizes;

 private:
  std::string name_;
  std::vector<std::string>* reached_;
  std::string deferred_;
};

// The handler below is a free function with no state of its own, so it finds the current fixture's
// list through this pointer, set in the fixture's constructor.
std::vector<std::string>* app_reached = nullptr;
bool recording_app_handler(CommandCall& call) {
  if (call.command != "greet") return false;
  app_reached->push_back(call.key);
  std::move(call.answer).resolve("hi");
  return true;
}

void fail_on_forgotten() { ADD_FAILURE() << "an answer was dropped unused"; }

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() : dispatcher(std::string(kKey), host, &recording_app_handler) {
    // The hook is static, shared by all answers, so the destructor clears it again for tests
    // outside this fixture.
    Answer::set_forgotten_hook(&fail_on_forgotten);
    app_reached = &reached;
    auto app = std::make_unique<RecordingFamily>("app", &reached);
    // The raw pointer is taken before ownership moves to the dispatcher; it stays usable as long
    // as the dispatcher keeps the family.
    app_family = app.get();
    dispatcher.add_family(std::move(app));
    auto shell = std::make_unique<RecordingFamily>("shell", &reached);
    shell_family = shell.get();
    dispatcher.add_family(std::move(shell));
  }
  ~DispatcherTest() override { Answer::set_forgotten_hook(nullptr); }

  std::string dispatch(std::string key, std::string url = std::string(testing::kFrontend),
                       std::shared_ptr<backend::WebviewPort> webview = nullptr,
                       std::string invoke_key = std::string(kKey)) {
    PageCall call;
    call.key = std::move(key);
    call.invoke_key = std::move(invoke_key);
    call.url = std::move(url);
    call.webview = webview ? std::move(webview) : host.main_webview;
    // Cleared for each call, so outcome() counts this call's replies alone. A deferred command
    // returns "<0 replies>" here.
    replies.got.clear();
    dispatcher.dispatch(std::move(call), replies.answer());
    return replies.outcome();
  }

  // Order matters: the dispatcher uses `host`, and its families write to `reached`, so both are
  // declared before it and destroyed after it.
  FakeHost host;
  std::vector<std::string> reached;
  Dispatcher dispatcher;
  RecordingFamily* app_family = nullptr;
  RecordingFamily* shell_family = nullptr;
  Replies replies;
};

TEST_F(DispatcherTest, AdmissionFamilyAndHandlerInOrder) {
  struct Case {
    std::string key, url, outcome;
    bool reached;
  };
  const std::string local(testing::kFrontend);
  // Path and query do not affect admission, but another port does: 8443 is not the https default
  // 443. dispatch() sets no headers, so the channel fetch gets as far as the missing channel id
  // and no further.
  const std::vector<Case> cases = {
      {"plugin:app|name", local, "<ok>", true},
      {"plugin:app|name", "https://app.example/deep/page?q=1", "<ok>", true},
      {"plugin:app|name", "https://evil.example/", errors::not_allowed("plugin:app|name"), false},
      {"plugin:app|name", "https://app.example:8443/", errors::not_allowed("plugin:app|name"),
       false},
      {"plugin:app|name", "null", errors::not_allowed("plugin:app|name"), false},
      {"plugin:app|NAME", local, errors::not_allowed("plugin:app|NAME"), false},
      {"plugin:app|name ", local, errors::not_allowed("plugin:app|name "), false},
      {"plugin:app|name|x", local, errors::not_allowed("plugin:app|name|x"), false},
      // Not in the table: refused, even though the family would answer.
      {"plugin:app|open", local, errors::not_allowed("plugin:app|open"), false},
      // Admitted keys without a command or a family.
      {"plugin:app|register_listener", local, errors::command_not_found("register_listener"),
       false},
      {"plugin:tray|new", local, errors::plugin_not_found("tray"), false},
      // A family that does not exist is refused first, never "not found".
      {"plugin:nosuch|thing", local, errors::not_allowed("plugin:nosuch|thing"), false},
      // Application commands are not checked: any origin reaches the handler.
      {"greet", "https://evil.example/", "<ok>", true},
      {"foo", local, errors::command_not_found("foo"), false},
      {"Greet", local, errors::command_not_found("Greet"), false},
      // The channel-data fetch is exempt from the check, even from a foreign page.
      {"plugin:__LUMEX_CHANNEL__|fetch", "https://evil.example/",
       std::string(kMissingChannelIdHeader), false},
  };
  for (const Case& c : cases) {
    // dispatch() clears the replies but not this list, so a key left from the case before would
    // count as reached.
    reached.clear();
    EXPECT_EQ(dispatch(c.key, c.url), c.outcome) << c.key << " from " << c.url;
    EXPECT_EQ(!reached.empty(), c.reached) << c.key << " from " << c.url;
  }
}

TEST_F(DispatcherTest, LabelsOfTheCallingWebviewDecide) {
  // Only the window's label differs from an admitted call: the web view is still labelled "main"
  // and its page is local.
  auto other = std::make_shared<FakeWebview>("main", std::make_shared<FakeWindow>("other"),
                                             std::string(testing::kFrontend));
  EXPECT_EQ(dispatch("plugin:app|name", std::string(testing::kFrontend), other),
            errors::not_allowed("plugin:app|name"));
  EXPECT_TRUE(reached.empty());
}

TEST_F(DispatcherTest, AdmittingEntriesTravelWithTheCall) {
  EXPECT_EQ(dispatch("plugin:shell|open"), "<ok>");
  // One call admitted by two entries: the list holds the single value 2. A change to the compiled
  // access data for this command can change that number.
  EXPECT_EQ(shell_family->acl_sizes, std::vector<std::size_t>{2});
}

TEST_F(DispatcherTest, WrongInvokeKeyIsDroppedWithOneLineShowingOnlyTheReceivedKey) {
  ::testing::internal::CaptureStderr();
  // "greet" skips the admission check, yet a wrong invoke key still stops it. The line feed in the
  // key must be logged escaped, or the log would show two lines.
  std::string outcome = dispatch("greet", std::string(testing::kFrontend), nullptr, "forged\nkey");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(outcome, "<dropped>");
  EXPECT_TRUE(reached.empty());
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("forged\\nkey"), std::string::npos) << err;
  EXPECT_EQ(err.find(kKey), std::string::npos) << err;

  // An empty key, the right key with one character added and the right key without its first: a
  // comparison by prefix or suffix would let some of these pass.
  for (std::string wrong : {std::string(), std::string(kKey) + "x", std::string(kKey.substr(1))}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(dispatch("plugin:app|name", std::string(testing::kFrontend), nullptr, wrong),
              "<dropped>");
    ::testing::internal::GetCapturedStderr();
  }
}

TEST_F(DispatcherTest, AnExceptionInAHandlerBecomesItsOneAnswer) {
  Dispatcher throwing(std::string(kKey), host,
                      [](CommandCall&) -> bool { throw std::runtime_error("boom"); });
  // The address stays empty, which does no harm as application commands are not checked against
  // it. The handler throws before it answers, so the reply has to come from the dispatcher.
  PageCall call;
  call.key = "greet";
  call.invoke_key = std::string(kKey);
  call.webview = host.main_webview;
  throwing.dispatch(std::move(call), replies.answer());
  EXPECT_EQ(replies.outcome(), errors::internal_failure("boom"));
}

TEST_F(DispatcherTest, ATaskAnswersLaterAndOnlyOnce) {
  dispatcher.add_family(std::make_unique<RecordingFamily>("window", &reached, "title"));
  // The family has accepted the call, but its answer now waits inside the queued task.
  EXPECT_EQ(dispatch("plugin:window|title"), "<0 replies>");
  ASSERT_EQ(host.tasks.size(), 1u);
  host.tasks.front()();
  // "<ok>" requires exactly one reply, so it also shows that the dispatcher added none of its own
  // when handle() returned.
  EXPECT_EQ(replies.outcome(), "<ok>");
  EXPECT_EQ(replies.value(), "late");
}

}  // namespace
}  // namespace lumex::bridge
