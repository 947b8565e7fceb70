/*
 * Carries out the shell family's `open` command as a pool task. handle() moves the call into a
 * shared Job, and shell_open() checks the arguments and then the configured pattern before it
 * calls the SystemOpener.
 */
#include <string>

#include "bridge/args.h"
#include "bridge/shell_services.h"
#include "opening/families.h"
#include "opening/opening_errors.h"
#include "platform/log.h"

namespace lumex::opening {

namespace {

// Carries no access entries, because the target is judged by the configured pattern alone.
struct Job {
  std::string command;
  bridge::Payload payload;
  bridge::Answer answer;
};

Result<void> shell_open(Job& job, const ShellOpenPattern& pattern, SystemOpener& opener) {
  bridge::Args args(job.command, job.payload);
  auto path = args.string("path");
  if (!path) return path.error();
  auto with = args.optional_string("with");
  if (!with) return with.error();
  std::optional<std::string_view> application;
  if (*with) {
    // The view points into a static table, not into `with`, and the opener gets the table's
    // spelling.
    application = program_application(**with);
    // Comes before the pattern test, so an unknown program is reported as an argument error even
    // when opening is off.
    if (!application) return args.error("with", unknown_program(**with));
  }
  // matches() would refuse as well; the separate branch adds a log entry that names the setting to
  // change.
  if (!pattern.enabled()) {
    platform::log_warning(
        "the configuration forbids plugin:shell|open; set plugins.shell.open to true or to a "
        "pattern to allow it");
    return Error{regex_validation_failed(pattern.text())};
  }
  if (!pattern.matches(*path)) return Error{regex_validation_failed(pattern.text())};
  if (auto opened = opener.open(*path, application); !opened) {
    // The prefix marks failures of the opener itself; refusals above go out without it.
    return Error{std::string(kShellIoErrorPrefix) + opened.error().message};
  }
  return {};
}

class ShellFamily final : public bridge::CommandFamily {
 public:
  ShellFamily(std::shared_ptr<SystemOpener> opener, ShellOpenPattern pattern)
      : opener_(std::move(opener)),
        pattern_(std::make_shared<const ShellOpenPattern>(std::move(pattern))) {}

  std::string_view name() const override { return "shell"; }

  bool handle(bridge::CommandCall& call, bridge::ShellServices& host) override {
    if (call.command != "open") return false;
    auto job = std::make_shared<Job>(
        Job{std::move(call.command), std::move(call.payload), std::move(call.answer)});
    host.run_task([job, pattern = pattern_, opener = opener_] {
      // std::move is only a cast here and answer_done() takes a reference, so the answer is still
      // in the job while shell_open() runs, whichever argument is evaluated first.
      answer_done(std::move(job->answer), shell_open(*job, *pattern, *opener));
    });
    return true;
  }

 private:
  std::shared_ptr<SystemOpener> opener_;
  std::shared_ptr<const ShellOpenPattern> pattern_;
};

}  // namespace

std::unique_ptr<bridge::CommandFamily> make_shell_family(std::shared_ptr<SystemOpener> opener,
                                                         ShellOpenPattern pattern) {
  return std::make_unique<ShellFamily>(std::move(opener), std::move(pattern));
}

}  // namespace lumex::opening
