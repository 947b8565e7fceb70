/*
 * Wraps the platform's joined-thread call so that its failure text reaches callers as an Error.
 */
#include "app/run.h"
#include "platform/thread.h"

namespace lumex {

Result<void> run_on_context_thread(const std::function<void()>& work) {
  if (platform::Failure failed =
          platform::run_joined_thread(kContextThreadStackSize, kContextThreadName, work)) {
    return Error{std::move(*failed)};
  }
  return {};
}

}  // namespace lumex
