// The page authors' guide (docs/page-authors.md) read against the code: every error text it quotes
// is one that the real command families answer, and its "Here" column says of every function
// what the compiled-in access table and the registered families do with its command.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../bridge/bridge_fakes.h"
#include "app/greet.h"
#include "bridge/call_json.h"
#include "bridge/command_key.h"
#include "bridge/dispatcher.h"
#include "bridge/errors.h"
#include "opening/families.h"
#include "opening/shell_scope.h"

namespace lumex {
namespace {

using bridge::testing::FakeHost;
using bridge::testing::Replies;

std::string read_guide() {
  std::ifstream in(std::string(LUMEX_DOCS_DIR) + "/page-authors.md");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The cells of a table row; "\|" is a pipe inside a cell (and inside its code spans).
std::vector<std::string> cells_of(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  for (std::size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (row[i] == '|') {
      cells.push_back(trim(cell));
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return cells;
}

// The contents of the code spans of a cell; a span fenced by two backticks drops the one space
// on each side that lets it start or end with a backtick.
std::vector<std::string> code_spans(const std::string& cell) {
  std::vector<std::string> spans;
  std::size_t at = 0;
  while ((at = cell.find('`', at)) != std::string::npos) {
    std::size_t ticks = 0;
    while (at + ticks < cell.size() && cell[at + ticks] == '`') ++ticks;
    const std::string fence(ticks, '`');
    const std::size_t start = at + ticks;
    std::size_t end = cell.find(fence, start);
    while (end != std::string::npos && end + ticks < cell.size() && cell[end + ticks] == '`') {
      end = cell.find(fence, end + ticks + 1);
    }
    if (end == std::string::npos) break;
    std::string span = cell.substr(start, end - start);
    if (span.size() > 2 && span.front() == ' ' && span.back() == ' ') {
      span = span.substr(1, span.size() - 2);
    }
    spans.push_back(span);
    at = end + ticks;
  }
  return spans;
}

// The rows (as cells) of every table whose header's last cell is `last_header`.
std::vector<std::vector<std::string>> table_rows(const std::vector<std::string>& lines,
                                                 std::string_view last_header) {
  std::vector<std::vector<std::string>> rows;
  bool inside = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with('|')) {
      inside = false;
      continue;
    }
    if (!inside) {
      const auto header = cells_of(lines[i]);
      inside = !header.empty() && header.back() == last_header;
      ++i;  // the delimiter row
      continue;
    }
    rows.push_back(cells_of(lines[i]));
  }
  return rows;
}

// Stands in for the system opener: the calls below never get far enough to open anything.
class NoOpener final : public opening::SystemOpener {
 public:
  Result<void> open(std::string_view, std::optional<std::string_view>) override {
    ADD_FAILURE() << "something was opened";
    return {};
  }
  Result<void> reveal(const std::vector<std::string>&) override {
    ADD_FAILURE() << "something shown";
    return {};
  }
};

// The page's calls as the running program handles them: the compiled-in access table, the
// built-in families, the opener and shell families (the shell's open pattern from the compiled-in
// settings), and `greet`.
class Program {
 public:
  Program() : dispatcher_("0123456789abcdefghij", host_, &handle_app_command) {
    auto opener = std::make_shared<NoOpener>();
    const auto& plugins = host_.context().config.plugins;
    const auto shell = plugins.find("shell");
    auto pattern =
        opening::ShellOpenPattern::from_settings(shell == plugins.end() ? Json() : shell->second);
    EXPECT_TRUE(pattern.ok());
    dispatcher_.add_family(opening::make_shell_family(opener, std::move(pattern).value()));
    dispatcher_.add_family(opening::make_opener_family(opener, true));
  }

  // The call's one answer: "<ok>", or its error text.
  std::string call(const std::string& key, bridge::Payload payload = Json::object()) {
    bridge::PageCall call;
    call.key = key;
    call.payload = std::move(payload);
    call.invoke_key = dispatcher_.invoke_key();
    call.url = std::string(bridge::testing::kFrontend);
    call.webview = host_.main_webview;
    call.page = host_.main_page;
    Replies replies;
    dispatcher_.dispatch(std::move(call), replies.answer());
    while (!host_.tasks.empty()) {
      auto task = std::move(host_.tasks.front());
      host_.tasks.erase(host_.tasks.begin());
      task();
    }
    last_ = replies.got.size() == 1 && replies.got[0] && !replies.got[0]->is_error ? replies.value()
                                                                                   : Json();
    return replies.outcome();
  }
  const Json& last_value() const { return last_; }

 private:
  FakeHost host_;
  bridge::Dispatcher dispatcher_;
  Json last_;
};

// Every error text the guide's catalogue quotes, produced by the code. Resource ids come from one
// process-wide counter, so the ones in these texts are written as 12, as the guide writes them.
std::set<std::string> produced_texts() {
  Program program;
  std::set<std::string> texts;
  const auto text = [&](const std::string& key, const bridge::Payload& payload) {
    texts.insert(program.call(key, payload));
  };
  const Json any_target = {{"kind", "Any"}};
  text("plugin:window|close", Json{{"label", "main"}});
  text("plugin:tray|new", Json::object());
  text("plugin:app|register_listener", Json::object());
  text("foo", Json::object());
  text("greet", Json::object());
  text("greet", bridge::Bytes{1, 2});
  text("greet", Json{{"name", 5}});
  text("plugin:opener|reveal_item_in_dir", Json{{"paths", "/tmp"}});
  text("plugin:event|unlisten", Json{{"event", "e"}, {"eventId", -1}});
  text("plugin:menu|new",
       Json{{"kind", "MenuItem"}, {"options", {{"text", "a"}}}, {"handler", "x"}});
  text("plugin:event|listen", Json{{"event", "a b"}, {"target", any_target}, {"handler", 1}});
  text("plugin:event|listen",
       Json{{"event", "e"}, {"target", {{"kind", "Window"}}}, {"handler", 1}});
  text("plugin:event|listen",
       Json{{"event", "e"}, {"target", {{"kind", "Other"}, {"label", "x"}}}, {"handler", 1}});
  text("plugin:window|title", Json{{"label", "other"}});
  text("plugin:webview|webview_size", Json{{"label", "other"}});
  text("plugin:path|resolve_directory", Json{{"directory", 99}});
  text("plugin:resources|close", Json{{"rid", 999999}});
  text("plugin:image|new", Json{{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}});
  text("plugin:image|new", Json{{"rgba", Json::array()}, {"width", 0}, {"height", 1}});
  text("plugin:image|from_bytes", Json{{"bytes", {1}}});
  text("plugin:menu|new",
       Json{{"kind", "MenuItem"}, {"options", {{"text", "a"}, {"accelerator", "Ctrl+Nope"}}}});
  text("plugin:menu|new", Json{{"kind", "Predefined"}, {"options", {{"item", "Seperator"}}}});

  // A menu and an item to act on.
  EXPECT_EQ(program.call("plugin:menu|new", Json{{"kind", "Menu"}}), "<ok>");
  const std::uint64_t menu = program.last_value()[0].get<std::uint64_t>();
  EXPECT_EQ(
      program.call("plugin:menu|new", Json{{"kind", "MenuItem"}, {"options", {{"text", "i"}}}}),
      "<ok>");
  const std::uint64_t item = program.last_value()[0].get<std::uint64_t>();
  const auto as_12 = [&](std::string outcome) {
    const std::string rid = std::to_string(menu);
    if (const auto at = outcome.find(" " + rid + " "); at != std::string::npos) {
      outcome.replace(at + 1, rid.size(), "12");
    }
    return outcome;
  };
  texts.insert(as_12(program.call("plugin:image|size", Json{{"rid", menu}})));
  texts.insert(as_12(program.call("plugin:menu|text", Json{{"rid", menu}, {"kind", "MenuItem"}})));
  text("plugin:menu|text", Json{{"rid", menu}, {"kind", "Menu"}});
  text("plugin:menu|items", Json{{"rid", item}, {"kind", "MenuItem"}});
  text("plugin:menu|insert",
       Json{{"rid", menu}, {"kind", "Menu"}, {"items", Json::array()}, {"position", 5}});
  text(
      "plugin:menu|append",
      Json{{"rid", menu}, {"kind", "Menu"}, {"items", Json::array({Json::array({menu, "Menu"})})}});
  text("plugin:menu|remove",
       Json{{"rid", menu}, {"kind", "Menu"}, {"item", Json::array({item, "MenuItem"})}});

  text("plugin:opener|open_url", Json{{"url", "file:///etc/hosts"}});
  text("plugin:opener|open_url", Json{{"url", "https://example.com/"}, {"with", "firefox"}});
  text("plugin:opener|reveal_item_in_dir", Json{{"paths", {"/nonexistent/lumex-guide"}}});
  text("plugin:shell|open", Json{{"path", "ftp://example.com/"}});
  text("plugin:shell|open", Json{{"path", "https://example.com/"}, {"with", "Opera"}});

  // Texts of the page's own side and of the transport, which no command answers.
  texts.insert(std::string(bridge::errors::kCallNotSent) +
               "JSON.stringify cannot serialize BigInt.");
  texts.insert(std::string(bridge::errors::kCallTooLarge));
  texts.insert(std::string(bridge::errors::kCallTooDeep));
  return texts;
}

TEST(PageGuide, EveryQuotedErrorTextIsTheCodesAndEveryProducedTextIsQuoted) {
  const std::string guide = read_guide();
  ASSERT_FALSE(guide.empty()) << "docs/page-authors.md not found";
  std::set<std::string> quoted;
  for (const auto& row : table_rows(lines_of(guide), "Rejection (example)")) {
    ASSERT_EQ(row.size(), 2u);
    for (const std::string& span : code_spans(row[1])) quoted.insert(span);
  }
  ASSERT_GT(quoted.size(), 20u) << "the guide's error table was not found";
  const std::set<std::string> produced = produced_texts();
  for (const std::string& text : quoted) {
    EXPECT_TRUE(produced.contains(text)) << "the guide quotes a text the code does not give:\n"
                                         << text;
  }
  for (const std::string& text : produced) {
    EXPECT_TRUE(quoted.contains(text)) << "the guide's error table lacks:\n" << text;
  }
}

// "works" and "fails": admitted and answered by a command; "refused": not admitted; "not here":
// admitted, but no family or no command of that name; "page only" and "per key": no command of
// its own.
TEST(PageGuide, TheHereColumnIsWhatTheProgramDoesWithEachCommand) {
  const auto rows = table_rows(lines_of(read_guide()), "Here");
  ASSERT_GT(rows.size(), 150u) << "the guide's reference tables were not found";
  Program program;
  std::set<std::string> keys_seen;
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 4u) << row[0];
    const std::string& here = row[3];
    std::vector<std::string> keys;
    for (const std::string& span : code_spans(row[1])) {
      if (span.starts_with("plugin:")) keys.push_back(span);
    }
    if (here == "page only" || here == "per key") {
      EXPECT_TRUE(keys.empty()) << row[0] << " names a command but says it has none";
      continue;
    }
    ASSERT_FALSE(keys.empty()) << row[0] << ": no command key in its row";
    for (const std::string& key : keys) {
      SCOPED_TRACE(row[0] + " -> " + key);
      keys_seen.insert(key);
      const std::string outcome = program.call(key);
      const auto parsed = bridge::split_command_key(key);
      const bool refused = outcome == bridge::errors::not_allowed(key);
      const bool missing = outcome == bridge::errors::plugin_not_found(parsed.family) ||
                           outcome == bridge::errors::command_not_found(parsed.command);
      if (here == "works" || here == "fails") {
        EXPECT_FALSE(refused || missing) << outcome;
      } else if (here == "refused") {
        EXPECT_TRUE(refused) << outcome;
      } else if (here == "not here") {
        EXPECT_TRUE(missing) << outcome;
      } else {
        ADD_FAILURE() << "unknown status \"" << here << "\"";
      }
    }
  }
  // Every admitted command is some function's, and listed; two have no function: the drag
  // region's maximise and the inspector, which this web view does not have.
  for (const auto& [key, entries] : access::compiled_access_data().allowed) {
    if (key == "plugin:window|internal_toggle_maximize" ||
        key == "plugin:webview|internal_toggle_devtools") {
      continue;
    }
    EXPECT_TRUE(keys_seen.contains(key)) << "the reference does not list " << key;
  }
}

}  // namespace
}  // namespace lumex
