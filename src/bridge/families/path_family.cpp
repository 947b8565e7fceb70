/*
 * Answers the page's path commands by working on text, asking the platform only for base
 * directories and the current directory. A command reads its arguments first, rejects on the first
 * bad one and otherwise resolves with a value computed mostly by the free functions.
 * normalize_path is the core: joining and resolving build a rough string and leave doubled
 * separators, "." and ".." to it, whereas the dirname, basename and extension functions cut the
 * given text without normalising it.
 */
#include "bridge/families/path_family.h"

#include <array>
#include <optional>

#include "bridge/args.h"
#include "bridge/errors.h"
#include "bridge/shell_services.h"
#include "config/app_context.h"
#include "platform/dirs.h"

namespace lumex::bridge {

// Splits on "/" and keeps a stack of segments, so "/a/./b//../c/" stacks a, b, drops b, stacks c
// and gives "/a/c/". The segments are views into the argument, which must stay alive until the
// output is built.
std::string normalize_path(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = path.front() == '/';
  const bool trailing = path.back() == '/';
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The bound includes path.size() so that the segment after a final "/" is visited too; it is
  // empty and gets skipped. Once the last segment is done, start becomes size + 1 and ends the
  // loop.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      // A ".." cancels the segment before it unless that is itself a kept "..", so "../../a" stays
      // whole. With nothing to cancel it is kept in a relative path and dropped in an absolute
      // one: "/../a" becomes "/a".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i != 0) out += '/';
    out += parts[i];
  }
  // A relative path can cancel out completely, as "a/.." does, and is then written "." even if it
  // ended in a separator.
  if (out.empty()) return absolute ? "/" : ".";
  if (trailing && out != "/") out += '/';
  return out;
}

// Empty parts are skipped, so they cannot turn a relative result into an absolute one. A later
// part with a leading "/" does not restart the path: "a" and "/b" give "a//b", then "a/b". If
// nothing remains, the result is ".".
std::string join_paths(const std::vector<std::string>& paths) {
  std::string joined;
  for (const std::string& part : paths) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return normalize_path(joined);
}

namespace {

// The path without trailing separators (the root stays "/").
std::string_view trim_trailing(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::string resolve_paths(const std::vector<std::string>& paths) {
  std::string resolved;
  for (const std::string& part : paths) {
    if (part.empty()) continue;
    if (part.front() == '/') {
      // An absolute part discards all that was gathered before it, so "/a", "b", "/c", "d" ends as
      // "/c/d".
      resolved = part;
    } else {
      resolved += '/';
      resolved += part;
    }
  }
  if (resolved.empty() || resolved.front() != '/') {
    resolved = platform::current_dir() + "/" + resolved;
  }
  // The view points into the temporary normalised string, so it must be copied to a string within
  // this same expression.
  return std::string(trim_trailing(normalize_path(resolved)));
}

}  // namespace

// Trailing separators go first, so "/a/b/" yields "/a" and not "/a/b". The second trim handles
// doubled separators: "a//b" is cut to "a/" and then to "a".
std::string dirname_of(std::string_view path) {
  if (path.empty()) return ".";
  std::string_view trimmed = trim_trailing(path);
  auto slash = trimmed.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(trim_trailing(trimmed.substr(0, slash)));
}

// The suffix is removed only when the name is longer than it, so ".txt" with suffix ".txt" stays
// ".txt" while "b.txt" becomes "b". The root and an empty path both give an empty name.
std::string basename_of(std::string_view path, std::string_view ext) {
  std::string_view trimmed = trim_trailing(path);
  if (trimmed == "/") return "";
  auto slash = trimmed.rfind('/');
  std::string_view base = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  if (!ext.empty() && base.size() > ext.size() && base.ends_with(ext)) {
    base.remove_suffix(ext.size());
  }
  return std::string(base);
}

std::string extname_of(std::string_view path) {
  std::string base = basename_of(path);
  auto dot = base.rfind('.');
  // A dot at the start marks a hidden name, not an extension: ".profile" gives "", while
  // "a.tar.gz" gives ".gz", dot included.
  if (dot == std::string::npos || dot == 0) return "";
  return base.substr(dot);
}

namespace {

// The page's base-directory numbers (1-based, in this order).
constexpr std::array<platform::Dir, 23> kBaseDirectories{
    platform::Dir::Audio,      platform::Dir::Cache,     platform::Dir::Config,
    platform::Dir::Data,       platform::Dir::LocalData, platform::Dir::Document,
    platform::Dir::Download,   platform::Dir::Picture,   platform::Dir::Public,
    platform::Dir::Video,      platform::Dir::Resource,  platform::Dir::Temp,
    platform::Dir::AppConfig,  platform::Dir::AppData,   platform::Dir::AppLocalData,
    platform::Dir::AppCache,   platform::Dir::AppLog,    platform::Dir::Desktop,
    platform::Dir::Executable, platform::Dir::Font,      platform::Dir::Home,
    platform::Dir::Runtime,    platform::Dir::Template,
};

std::optional<std::string> base_directory(std::uint64_t id, const std::string& identifier) {
  // Zero must be refused before the subtraction below, which would wrap the unsigned id. Valid ids
  // run from 1 (Audio) to 23 (Template), so reordering the table changes what the page's numbers
  // mean.
  if (id == 0 || id > kBaseDirectories.size()) return std::nullopt;
  return platform::directory(kBaseDirectories[id - 1], identifier);
}

class PathFamily final : public CommandFamily {
 public:
  std::string_view name() const override { return "path"; }

  bool handle(CommandCall& call, ShellServices& host) override {
    const std::string& command = call.command;
    const Args args(call);
    if (command == "resolve_directory") {
      auto directory = args.u64("directory");
      if (!directory) return reject(call, directory.error());
      auto path = args.optional_string("path");
      if (!path) return reject(call, path.error());
      auto base = base_directory(*directory, host.context().config.identifier);
      if (!base) {
        std::move(call.answer).reject(errors::base_directory_unavailable(*directory));
        return true;
      }
      // Without a path the base is returned as the platform gave it. With one, a leading "/" still
      // lands below the base, because join_paths never restarts.
      std::move(call.answer).resolve(*path ? join_paths({*base, **path}) : *base);
      return true;
    }
    if (command == "resolve" || command == "join") {
      auto paths = args.strings("paths");
      if (!paths) return reject(call, paths.error());
      std::move(call.answer)
          .resolve(command == "join" ? join_paths(*paths) : resolve_paths(*paths));
      return true;
    }
    if (command == "basename") {
      auto path = args.string("path");
      if (!path) return reject(call, path.error());
      auto ext = args.optional_string("ext");
      if (!ext) return reject(call, ext.error());
      std::move(call.answer).resolve(basename_of(*path, ext->value_or("")));
      return true;
    }
    using Op = Json (*)(const std::string&);
    constexpr std::array<std::pair<std::string_view, Op>, 4> kSimple = {{
        {"normalize", [](const std::string& p) { return Json(normalize_path(p)); }},
        {"dirname", [](const std::string& p) { return Json(dirname_of(p)); }},
        {"extname", [](const std::string& p) { return Json(extname_of(p)); }},
        {"is_absolute", [](const std::string& p) { return Json(!p.empty() && p.front() == '/'); }},
    }};
    // The argument is read only after the name matches, so an unknown command falls through to
    // false with its answer untouched.
    for (const auto& [op_name, op] : kSimple) {
      if (op_name != command) continue;
      auto path = args.string("path");
      if (!path) return reject(call, path.error());
      std::move(call.answer).resolve(op(*path));
      return true;
    }
    return false;
  }

 private:
  // Returns true because a rejected call has still been answered, which lets callers write the
  // rejection and the return as one statement.
  static bool reject(CommandCall& call, const Error& error) {
    std::move(call.answer).reject(error.message);
    return true;
  }
};

}  // namespace

std::unique_ptr<CommandFamily> make_path_family() { return std::make_unique<PathFamily>(); }

}  // namespace lumex::bridge
