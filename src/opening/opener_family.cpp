/*
 * Carries out the page's three opener commands as tasks on the shell's pool. handle() picks the
 * command by name, moves the call into a shared Job and queues the task. For a URL or a path, the
 * task reads the arguments, builds the scope from the call's access entries and the global ones,
 * and calls the SystemOpener only once check_url() or check_path() has agreed. Revealing takes no
 * scope and turns each path into a file URI. Each command returns a Result, which the task hands
 * to answer_done().
 */
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "access/access_state.h"
#include "base/url.h"
#include "bridge/args.h"
#include "bridge/shell_services.h"
#include "opening/families.h"
#include "opening/opener_scope.h"
#include "opening/opening_errors.h"
#include "platform/files.h"

namespace lumex::opening {

namespace {

// What a task needs of its call, shared so that the task stays copyable.
struct Job {
  std::string command;
  bridge::Payload payload;
  // Raw arguments, read inside the task, so a malformed argument is reported through the answer
  // and not by handle().
  std::vector<access::AclEntry> acl;
  bridge::Answer answer;
};

// Converts the call's own entries and the "opener" family's global ones. An error from either
// conversion ends the command, so no request is judged with a failed list left out.
Result<OpenerScope> request_scope(const access::AccessState& access,
                                  const std::vector<access::AclEntry>& acl) {
  auto command = access.command_scope<OpenerEntry>(acl, &OpenerEntry::from_json);
  if (!command) return command.error();
  auto global = access.global_scope<OpenerEntry>("opener", &OpenerEntry::from_json);
  if (!global) return global.error();
  return OpenerScope(std::move(command).value(), std::move(global).value());
}

// The result points into `text`, which must outlive it; the callers keep `with` alive until the
// opener returns.
std::optional<std::string_view> view(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

// The address as the opener gets it: parsed and written out again, so that the opener receives a
// well-formed text that the scope has judged too. Whitespace and control characters are refused:
// the opener's own parsing could read them differently.
std::optional<std::string> openable_url(std::string_view text) {
  for (unsigned char c : text) {
    // The loop variable is unsigned so that UTF-8 bytes from 0x80 up pass. As a signed char they
    // would be negative and count as control characters.
    if (c <= 0x20 || c == 0x7f) return std::nullopt;
  }
  auto url = Url::parse(text);
  if (!url) return std::nullopt;
  return url->str();
}

Result<void> open_url(Job& job, const access::AccessState& access, SystemOpener& opener) {
  bridge::Args args(job.command, job.payload);
  auto url = args.string("url");
  if (!url) return url.error();
  auto with = args.optional_string("with");
  if (!with) return with.error();
  auto scope = request_scope(access, job.acl);
  if (!scope) return scope.error();
  const auto address = openable_url(*url);
  // An address that does not parse gets the same text as one the scope refuses.
  if (!address) return Error{url_not_allowed(*url, view(*with))};
  // The scope judges the text the page gave and, when writing it out changed it, that text too.
  if (auto allowed = check_url(*scope, *url, view(*with)); !allowed) return allowed;
  // Both forms need an allow match and neither may meet a deny match. The refusal below still
  // quotes the text the page sent, not the rewritten one.
  if (*address != *url) {
    if (auto allowed = check_url(*scope, *address, view(*with)); !allowed) {
      return Error{url_not_allowed(*url, view(*with))};
    }
  }
  return opener.open(*address, view(*with));
}

Result<void> open_path(Job& job, const access::AccessState& access, SystemOpener& opener,
                       bool require_literal_leading_dot) {
  bridge::Args args(job.command, job.payload);
  auto path = args.string("path");
  if (!path) return path.error();
  auto with = args.optional_string("with");
  if (!with) return with.error();
  auto scope = request_scope(access, job.acl);
  if (!scope) return scope.error();
  // All file-system reads for the check happen here; check_path() then decides on this result
  // alone.
  const ResolvedPaths resolved = resolve_paths(*scope, *path);
  if (auto allowed = check_path(*scope, *path, resolved, view(*with), require_literal_leading_dot);
      !allowed) {
    return allowed;
  }
  return opener.open(*path, view(*with));
}

// All or nothing: the first path that fails ends the command before the opener is called, so no
// partial list is revealed.
Result<void> reveal_item_in_dir(Job& job, SystemOpener& opener) {
  bridge::Args args(job.command, job.payload);
  auto paths = args.strings("paths");
  if (!paths) return paths.error();
  std::vector<std::string> uris;
  uris.reserve(paths->size());
  for (const std::string& path : *paths) {
    // System calls end a path at its first NUL, so "a\0b" would name "a"; EINVAL is reported
    // instead.
    if (path.find('\0') != std::string::npos) return Error{os_error_text(EINVAL)};
    platform::Resolved real = platform::real_path(path);
    if (!real.path) return Error{std::move(real.error)};
    std::optional<std::string> uri = platform::file_uri(*real.path);
    if (!uri) return Error{os_error_text(EINVAL)};
    uris.push_back(std::move(*uri));
  }
  return opener.reveal(uris);
}

class OpenerFamily final : public bridge::CommandFamily {
 public:
  OpenerFamily(std::shared_ptr<SystemOpener> opener, bool require_literal_leading_dot)
      : opener_(std::move(opener)), require_literal_leading_dot_(require_literal_leading_dot) {}

  std::string_view name() const override { return "opener"; }

  // Nothing is moved out of `call` until the name is recognised, so a false return leaves it
  // intact for the caller.
  bool handle(bridge::CommandCall& call, bridge::ShellServices& host) override {
    enum class Command { OpenUrl, OpenPath, Reveal };
    Command command;
    if (call.command == "open_url") {
      command = Command::OpenUrl;
    } else if (call.command == "open_path") {
      command = Command::OpenPath;
    } else if (call.command == "reveal_item_in_dir") {
      command = Command::Reveal;
    } else {
      return false;
    }
    auto job = std::make_shared<Job>(Job{std::move(call.command), std::move(call.payload),
                                         std::move(call.acl), std::move(call.answer)});
    // The access state is held by reference and must outlive the task. The opener is held by
    // shared pointer, so the task does not depend on this family still existing.
    host.run_task([job, command, &access = host.access(), opener = opener_,
                   literal_dot = require_literal_leading_dot_] {
      Result<void> done = command == Command::OpenUrl ? open_url(*job, access, *opener)
                          : command == Command::OpenPath
                              ? open_path(*job, access, *opener, literal_dot)
                              : reveal_item_in_dir(*job, *opener);
      // Consumes the answer, so this has to stay the task's last use of it.
      answer_done(std::move(job->answer), done);
    });
    return true;
  }

 private:
  std::shared_ptr<SystemOpener> opener_;
  bool require_literal_leading_dot_;
};

}  // namespace

std::unique_ptr<bridge::CommandFamily> make_opener_family(std::shared_ptr<SystemOpener> opener,
                                                          bool require_literal_leading_dot) {
  return std::make_unique<OpenerFamily>(std::move(opener), require_literal_leading_dot);
}

}  // namespace lumex::opening
