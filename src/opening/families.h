#pragma once
// The "opener" and "shell" command families. Each command runs as a task on the shell's pool and
// answers once.

#include <memory>

#include "base/result.h"
#include "bridge/command_family.h"
#include "opening/shell_scope.h"
#include "opening/system_opener.h"

namespace lumex::opening {

// Every opening command answers null on success, or its failure's text.
inline void answer_done(bridge::Answer&& answer, const Result<void>& done) {
  if (done) {
    std::move(answer).resolve(nullptr);
  } else {
    std::move(answer).reject(done.error().message);
  }
}

// open_url, open_path, reveal_item_in_dir.
std::unique_ptr<bridge::CommandFamily> make_opener_family(std::shared_ptr<SystemOpener> opener,
                                                          bool require_literal_leading_dot);

// open (execute, spawn, kill and stdin_write are refused by the access check before they could
// get here, so the family does not know them).
std::unique_ptr<bridge::CommandFamily> make_shell_family(std::shared_ptr<SystemOpener> opener,
                                                         ShellOpenPattern pattern);

}  // namespace lumex::opening
