/*
 * Decides whether a command call is admitted. The constructor turns the plain tables of
 * `AccessData` into rules with compiled globs, and `resolve` then checks the denied rules before
 * the allowed ones, returning the entries that admit the call. The scope ids in those entries
 * later lead `command_scope` to the stored scopes, which the two `stored_` readers fetch under the
 * same lock.
 */
#include "access/access_state.h"

#include "access/glob.h"

namespace lumex::access {

namespace {

constexpr std::string_view kRefusalPrefix = "Command ";
constexpr std::string_view kRefusalSuffix = " not allowed by ACL";

std::vector<Glob> compile_all(const std::vector<std::string>& patterns) {
  std::vector<Glob> globs;
  globs.reserve(patterns.size());
  for (const std::string& pattern : patterns) {
    // A pattern that does not compile is left out, so it admits nobody.
    if (Result<Glob> glob = Glob::compile(pattern)) globs.push_back(std::move(glob).value());
  }
  return globs;
}

// An empty list matches nothing, so an entry without web-view patterns depends on its window
// patterns alone.
bool any_matches(const std::vector<Glob>& globs, std::string_view text) {
  for (const Glob& glob : globs) {
    if (glob.matches(text)) return true;
  }
  return false;
}

}  // namespace

std::string refusal_text(std::string_view key) {
  std::string text;
  text.reserve(kRefusalPrefix.size() + key.size() + kRefusalSuffix.size());
  text.append(kRefusalPrefix).append(key).append(kRefusalSuffix);
  return text;
}

// A table entry with its patterns compiled once, when the state is built.
struct AccessState::Rule {
  AclEntry entry;
  std::vector<Glob> windows;
  std::vector<Glob> webviews;
  std::optional<Glob> url;  // remote entries; absent when the pattern did not compile

  // The patterns are read from `entry`, because `e` has already been moved from when the body
  // runs.
  explicit Rule(AclEntry e) : entry(std::move(e)) {
    windows = compile_all(entry.windows);
    webviews = compile_all(entry.webviews);
    if (entry.remote) {
      if (Result<Glob> glob = Glob::compile(entry.remote_url_pattern))
        url = std::move(glob).value();
    }
  }

  // `broken_matches` decides for a remote entry whose URL pattern did not compile: allowed
  // entries then admit nobody, denied entries refuse every remote caller.
  bool origin_matches(const Origin& origin, bool broken_matches) const {
    // Local and remote never mix: a remote entry does not cover the application's own pages, even
    // if its URL pattern would match everything.
    const bool remote_caller = origin.kind == Origin::Kind::Remote;
    if (remote_caller != entry.remote) return false;
    if (!remote_caller) return true;
    return url ? url->matches(origin.url) : broken_matches;
  }

  // Either label is enough: a web view whose own label matches is admitted whatever window holds
  // it.
  bool labels_match(std::string_view window, std::string_view webview) const {
    return any_matches(webviews, webview) || any_matches(windows, window);
  }
};

namespace {

// `RuleTable` is a template parameter because the alias and `Rule` are private to `AccessState`;
// the constructor can name them, this free function cannot.
template <class Table, class RuleTable>
std::unique_ptr<RuleTable> compile_table(Table& table) {
  auto rules = std::make_unique<RuleTable>();
  for (auto& [key, entries] : table) {
    auto& out = (*rules)[key];
    out.reserve(entries.size());
    for (AclEntry& entry : entries) out.emplace_back(std::move(entry));
  }
  table.clear();
  return rules;
}

}  // namespace

AccessState::AccessState(AccessData data)
    : allowed_(compile_table<CommandTable, RuleTable>(data.allowed)),
      denied_(compile_table<CommandTable, RuleTable>(data.denied)),
      catalogue_(std::move(data.catalogue)),
      command_scopes_(std::move(data.command_scopes)),
      global_scopes_(std::move(data.global_scopes)),
      app_permissions_(data.app_permissions) {}

// Defined here because destroying the tables needs the complete `Rule`, which the header only
// declares.
AccessState::~AccessState() = default;

std::optional<std::vector<AclEntry>> AccessState::resolve(std::string_view key,
                                                          std::string_view window,
                                                          std::string_view webview,
                                                          const Origin& origin) const {
  std::lock_guard guard(lock_);
  // Denial looks at the origin only. One local denied entry therefore refuses the command in every
  // window, whatever labels it lists, and wins over any allowed entry.
  if (auto denied = denied_->find(key); denied != denied_->end()) {
    for (const Rule& rule : denied->second) {
      if (rule.origin_matches(origin, /*broken_matches=*/true)) return std::nullopt;
    }
  }
  auto allowed = allowed_->find(key);
  if (allowed == allowed_->end()) return std::nullopt;
  // All matching entries are collected, not just the first, since each may name its own scope.
  // With the compiled-in data, a local call of `plugin:shell|open` from window `main` gives two.
  std::vector<AclEntry> admitting;
  for (const Rule& rule : allowed->second) {
    if (rule.origin_matches(origin, /*broken_matches=*/false) &&
        rule.labels_match(window, webview)) {
      admitting.push_back(rule.entry);
    }
  }
  if (admitting.empty()) return std::nullopt;
  return admitting;
}

// Null means no such scope, which `convert_shared` turns into empty lists rather than an error.
const ScopeLists* AccessState::stored_global(std::string_view family) const {
  std::lock_guard guard(lock_);
  auto it = global_scopes_.find(family);
  return it == global_scopes_.end() ? nullptr : &it->second;
}

const ScopeLists* AccessState::stored_command(std::uint64_t scope_id) const {
  std::lock_guard guard(lock_);
  auto it = command_scopes_.find(scope_id);
  return it == command_scopes_.end() ? nullptr : &it->second;
}

}  // namespace lumex::access
