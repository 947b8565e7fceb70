// The opener and shell commands as a page reaches them: through their family, with the
// compiled-in access data, answered once, recording what would be opened.
#include "opening/families.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "access/access_state.h"
#include "bridge/events/event_hub.h"
#include "bridge/page_load.h"
#include "bridge/shell_services.h"
#include "opening/plugins.h"

namespace lumex::opening {
namespace {

// The defaulted equality lets a test compare the whole list of opens at once, so order, targets
// and applications are all checked together.
struct Opened {
  std::string target;
  std::optional<std::string> application;
  friend bool operator==(const Opened&, const Opened&) = default;
};

// Stands in for the desktop. The fixture hands one instance to both families, so what either of
// them opens lands in the same lists.
class RecordingOpener final : public SystemOpener {
 public:
  Result<void> open(std::string_view target, std::optional<std::string_view> application) override {
    std::lock_guard lock(mutex);
    // Returning before the push keeps a failed open out of the record.
    if (fail_with) return Error{*fail_with};
    // Both views are copied into strings because the record is read after the call has returned,
    // when the viewed text may be gone.
    opened.push_back({std::string(target),
                      application ? std::optional<std::string>(*application) : std::nullopt});
    return {};
  }
  // Ignores fail_with, so a reveal that reaches this point succeeds.
  Result<void> reveal(const std::vector<std::string>& uris) override {
    std::lock_guard lock(mutex);
    revealed.push_back(uris);
    return {};
  }
  std::mutex mutex;
  std::optional<std::string> fail_with;
  std::vector<Opened> opened;
  // One inner list per call, so a reveal of no paths still shows up, as an empty list.
  std::vector<std::vector<std::string>> revealed;
};

// Runs tasks at once on the calling thread; has only the access state.
class FakeHost final : public bridge::ShellServices {
 public:
  // Takes the data by value, so a test can change scopes for one host without touching the
  // fixture's.
  explicit FakeHost(access::AccessData data) : access_(std::move(data)) {}
  // Aborting ends the test program if a command ever asks for the context, rather than handing out
  // a made-up one.
  const AppContext& context() const override { std::abort(); }
  const access::AccessState& access() const override { return access_; }
  bridge::EventHub& events() override { return events_; }
  std::shared_ptr<backend::WindowPort> window(std::string_view) override { return nullptr; }
  std::vector<std::shared_ptr<backend::WebviewPort>> webviews() override { return {}; }
  std::shared_ptr<backend::MenuNode> default_menu() override { std::abort(); }
  // Because the task has finished when this returns, call() can read the answer straight after
  // handle().
  void run_task(std::function<void()> task) override {
    ++tasks;
    task();
  }
  // Lets tests tell a command that was taken up from one turned away before any work was started.
  int tasks = 0;

 private:
  access::AccessState access_;
  // Must stay declared before events_, whose initializer uses it; members are built in declaration
  // order.
  bridge::PageLoads pages_;
  bridge::EventHub events_{pages_};
};

struct Outcome {
  bool answered = false;
  bool is_error = false;
  Json value;
};

class Commands : public ::testing::Test {
 protected:
  Commands() : host_(access::compiled_access_data()) {}

  // Sends one command through the family as a page would and returns its reply. The key has the
  // form plugin:opener|open_url. Without a host argument the fixture's own is used; tests that
  // alter the scopes pass theirs.
  Outcome call(bridge::CommandFamily& family, const std::string& command, Json payload,
               FakeHost* host = nullptr) {
    Outcome outcome;
    int answers = 0;
    bridge::CommandCall call;
    call.key = "plugin:" + std::string(family.name()) + "|" + command;
    call.command = command;
    call.payload = std::move(payload);
    // Captures the locals by reference, which holds only while the answer comes before call()
    // returns; FakeHost's immediate run_task provides that.
    call.answer = bridge::Answer([&](std::optional<bridge::Reply> reply) {
      ++answers;
      outcome.answered = reply.has_value();
      if (reply) {
        outcome.is_error = reply->is_error;
        outcome.value = std::get<Json>(reply->value);
      }
    });
    EXPECT_TRUE(family.handle(call, host ? *host : host_)) << command;
    // Catches a command that never answers as well as one that answers twice.
    EXPECT_EQ(answers, 1) << command;
    return outcome;
  }

  static void expect_error(const Outcome& outcome, const std::string& text) {
    EXPECT_TRUE(outcome.answered);
    EXPECT_TRUE(outcome.is_error) << outcome.value.dump();
    EXPECT_EQ(outcome.value, Json(text));
  }
  // The answered check matters here: an Outcome nobody filled in also holds a null value and no
  // error, so the other two checks alone would pass for it.
  static void expect_null(const Outcome& outcome) {
    EXPECT_TRUE(outcome.answered);
    EXPECT_FALSE(outcome.is_error) << outcome.value.dump();
    EXPECT_EQ(outcome.value, Json(nullptr));
  }

  // Declared ahead of the families because their initializers pass it on.
  std::shared_ptr<RecordingOpener> opener_ = std::make_shared<RecordingOpener>();
  std::unique_ptr<bridge::CommandFamily> opener_family_ = make_opener_family(opener_, true);
  std::unique_ptr<bridge::CommandFamily> shell_family_ =
      make_shell_family(opener_, ShellOpenPattern::from_settings(Json{{"open", true}}).value());
  FakeHost host_;
};

TEST_F(Commands, OpenUrlChecksTheOpenerScope) {
  expect_null(call(*opener_family_, "open_url", {{"url", "https://example.com/x"}}));
  // A null application counts as none given, which is why the record below shows tel: with an
  // empty application.
  expect_null(call(*opener_family_, "open_url", {{"url", "tel:"}, {"with", nullptr}}));
  expect_error(call(*opener_family_, "open_url", {{"url", "file:///etc/passwd"}}),
               "Not allowed to open url file:///etc/passwd");
  // The address alone would not decide this: naming an application is checked too, and the refusal
  // then names it.
  expect_error(call(*opener_family_, "open_url", {{"url", "https://a.b"}, {"with", "Safari"}}),
               "Not allowed to open url https://a.b with Safari");
  // The scheme is matched as written, so capitals are not covered by the entry that lets https
  // through.
  expect_error(call(*opener_family_, "open_url", {{"url", "HTTPS://a.b"}}),
               "Not allowed to open url HTTPS://a.b");
  EXPECT_EQ(opener_->opened, (std::vector<Opened>{{"https://example.com/x", {}}, {"tel:", {}}}));
  // Five calls gave five tasks although two opened something, so refusals are also decided inside
  // a task.
  EXPECT_EQ(host_.tasks, 5);
}

// Every case fails while its arguments are read, before the opener is reached, so the record stays
// empty at the end. The frame names the argument and the command.
TEST_F(Commands, ArgumentErrorsUseTheInvalidArgsFrame) {
  expect_error(call(*opener_family_, "open_url", Json::object()),
               "invalid args `url` for command `open_url`: command open_url missing required key "
               "url");
  expect_error(call(*opener_family_, "open_url", {{"url", "https://x"}, {"with", 3}}),
               "invalid args `with` for command `open_url`: invalid type: integer `3`, expected a "
               "string");
  // A lone string is not taken as a list of one path.
  expect_error(call(*opener_family_, "reveal_item_in_dir", {{"paths", "/tmp"}}),
               "invalid args `paths` for command `reveal_item_in_dir`: invalid type: string "
               "\"/tmp\", expected a sequence");
  // The value has the right type here but is not a known program, and it is still reported as an
  // invalid argument.
  expect_error(call(*shell_family_, "open", {{"path", "https://example.com"}, {"with", "Opera"}}),
               "invalid args `with` for command `open`: unknown program Opera");
  expect_error(call(*shell_family_, "open", {{"path", "https://example.com"}, {"with", true}}),
               "invalid args `with` for command `open`: invalid type: boolean `true`, expected a "
               "string");
  EXPECT_TRUE(opener_->opened.empty());
}

TEST_F(Commands, ADenyEntryWinsAndAScopeThatDoesNotConvertFailsTheCall) {
  access::AccessData data = access::compiled_access_data();
  // Added beside the compiled-in allow entries, which would let this address through; the refusal
  // below therefore comes from the deny entry.
  data.global_scopes["opener"].deny.push_back({{"url", "https://evil.example/*"}});
  FakeHost deny_host(std::move(data));
  expect_error(call(*opener_family_, "open_url", {{"url", "https://evil.example/x"}}, &deny_host),
               "Not allowed to open url https://evil.example/x");
  expect_null(call(*opener_family_, "open_url", {{"url", "https://good.example/"}}, &deny_host));

  access::AccessData broken = access::compiled_access_data();
  // The two stars start at index 1, right after the a, which is the position the error reports.
  // One unreadable entry fails the whole call, even though it has nothing to do with the address
  // asked for.
  broken.global_scopes["opener"].allow.push_back({{"url", "a**"}});
  FakeHost broken_host(std::move(broken));
  expect_error(call(*opener_family_, "open_url", {{"url", "https://x"}}, &broken_host),
               "error deserializing scope: glob syntax error at position 1: `**` must be a whole "
               "path component");
}

TEST_F(Commands, OpenPathIsRefusedWithoutPathEntries) {
  expect_error(call(*opener_family_, "open_path", {{"path", "/etc/hosts"}, {"with", "Firefox"}}),
               "Not allowed to open path /etc/hosts with Firefox");
  EXPECT_TRUE(opener_->opened.empty());
}

TEST_F(Commands, ShellOpenChecksThePatternAndMapsThePrograms) {
  expect_null(call(*shell_family_, "open", {{"path", "https://example.com"}}));
  // The odd capitals are accepted and the opener receives Firefox, the spelling recorded below.
  expect_null(call(*shell_family_, "open", {{"path", "https://example.com"}, {"with", "FireFox"}}));
  // The shortest kind of mailto that passes: \w+ takes the a and the closing .+ needs one more
  // character, the b. With mailto:a nothing is left for .+, so it is refused below.
  expect_null(call(*shell_family_, "open", {{"path", "mailto:ab"}, {"with", "open"}}));
  const std::string refusal =
      "Scoped command argument at position 0 was found, but failed regex validation "
      "^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+";
  // The first three fail for want of a character after \w+, HTTPS because the pattern is
  // case-sensitive, and the last two because their schemes are not listed.
  for (const char* target : {"https://a", "tel:1", "mailto:a", "HTTPS://example.com",
                             "file:///etc/passwd", "ftp://example.com"}) {
    expect_error(call(*shell_family_, "open", {{"path", target}}), refusal);
  }
  EXPECT_EQ(opener_->opened, (std::vector<Opened>{{"https://example.com", {}},
                                                  {"https://example.com", "Firefox"},
                                                  {"mailto:ab", "open"}}));

  // From here the checks pass and the opener itself fails. The shell family puts its own prefix
  // before the message, while the opener family hands it on unchanged.
  opener_->fail_with = "No such file or directory";
  expect_error(call(*shell_family_, "open", {{"path", "https://example.com"}}),
               "Scoped shell IO error: No such file or directory");
  expect_error(call(*opener_family_, "open_url", {{"url", "https://example.com"}}),
               "No such file or directory");
}

// The address is one the default pattern accepts, so the refusal comes from the setting. The error
// shows a fixed text where the pattern would stand.
TEST_F(Commands, ShellOpenTurnedOffRefusesEverything) {
  auto family = make_shell_family(opener_, ShellOpenPattern::none());
  expect_error(call(*family, "open", {{"path", "https://example.com"}}),
               "Scoped command argument at position 0 was found, but failed regex validation "
               "<open is turned off>");
  EXPECT_TRUE(opener_->opened.empty());
}

TEST_F(Commands, RevealShowsCanonicalFileUrisOrFailsOnTheFirstMissingPath) {
  // A writable array, since mkdtemp replaces the X characters in place.
  char dir_template[] = "/tmp/lumex-reveal-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  // Resolved first because the expected URIs are built from it, and /tmp may itself be a symbolic
  // link.
  const std::string dir = std::filesystem::canonical(dir_template).string();
  std::ofstream(dir + "/a b.txt") << "x";
  std::filesystem::create_directory(dir + "/sub");

  // The detour through sub/.. disappears and the space becomes %20, giving the plain a%20b.txt URI
  // expected below.
  expect_null(call(*opener_family_, "reveal_item_in_dir",
                   {{"paths", {dir + "/sub/../a b.txt", dir + "/sub"}}}));
  expect_null(call(*opener_family_, "reveal_item_in_dir", {{"paths", Json::array()}}));
  // The first path exists, yet nothing is revealed for this call: one missing path fails it as a
  // whole before the opener is asked.
  expect_error(
      call(*opener_family_, "reveal_item_in_dir", {{"paths", {dir + "/sub", dir + "/missing"}}}),
      "No such file or directory");
  // Two records for three calls: the mixed pair, then the empty list.
  EXPECT_EQ(opener_->revealed,
            (std::vector<std::vector<std::string>>{
                {"file://" + dir + "/a%20b.txt", "file://" + dir + "/sub"}, {}}));
  std::filesystem::remove_all(dir);
}

// Where no file manager answers, the folders holding the files are opened, each once; the call
// fails only when one cannot be.
TEST(Reveal, WithoutAFileManagerOpensTheHoldingFoldersOrSaysWhyItCouldNot) {
  std::vector<std::string> opened;
  std::optional<std::string> fail_with;
  const auto open = [&](std::string_view folder) -> Result<void> {
    if (fail_with) return Error{*fail_with};
    opened.emplace_back(folder);
    return {};
  };
  EXPECT_TRUE(open_containing_folders(
      {"file:///d/a%20b.txt", "file:///d/sub", "file:///e/c", "file:///d/x", "file:///"}, open));
  EXPECT_EQ(opened, (std::vector<std::string>{"file:///d/", "file:///e/", "file:///"}));

  fail_with = "No such file or directory";
  const auto failed = open_containing_folders({"file:///d/a"}, open);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message,
            "No file manager showed the files, and their folder could not be opened: No such file "
            "or directory");
}

// A false return means the family did not take the command, and no task may have been started for
// it. The name open belongs to shell but means nothing to opener, so families do not answer for
// each other.
TEST_F(Commands, FamiliesKnowOnlyTheirCommands) {
  // No answer callback is set, as neither family is expected to reply.
  bridge::CommandCall call;
  call.command = "execute";
  EXPECT_FALSE(shell_family_->handle(call, host_));
  call.command = "open";
  EXPECT_FALSE(opener_family_->handle(call, host_));
  EXPECT_EQ(host_.tasks, 0);
}

TEST(Plugins, NamesScriptsAndSettings) {
  FakeHost host(access::compiled_access_data());
  auto shell = make_shell_plugin();
  EXPECT_EQ(shell->name(), "shell");
  // The script must use the same plugin:name|command key that call() builds, or pages would not
  // reach the family.
  EXPECT_NE(shell->page_script().find("plugin:shell|open"), std::string::npos);
  // Settings are read here, before the families are taken.
  ASSERT_TRUE(shell->initialize(Json{{"open", true}}, host).ok());
  auto families = shell->take_families();
  ASSERT_EQ(families.size(), 1u);
  EXPECT_EQ(families[0]->name(), "shell");
  // A number is refused as the open setting, so bad settings stop the plugin at start rather than
  // at the first call.
  EXPECT_FALSE(make_shell_plugin()->initialize(Json{{"open", 7}}, host).ok());

  auto opener = make_opener_plugin(true);
  EXPECT_EQ(opener->name(), "opener");
  EXPECT_NE(opener->page_script().find("plugin:opener|open_url"), std::string::npos);
  EXPECT_EQ(make_opener_plugin(false)->page_script(), "");
  // Null settings are accepted, so the opener works without a section of its own.
  ASSERT_TRUE(opener->initialize(Json(), host).ok());
  EXPECT_EQ(opener->take_families().at(0)->name(), "opener");
  // The text yes is not converted to a boolean; initialization fails instead.
  EXPECT_FALSE(
      make_opener_plugin(true)->initialize(Json{{"requireLiteralLeadingDot", "yes"}}, host).ok());
}

}  // namespace
}  // namespace lumex::opening
