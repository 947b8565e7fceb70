/*
 * Keeps a sliding window of end times: stale ones leave at the front, the new one joins, and the
 * count picks the response.
 */
#include "backend/crash_policy.h"

namespace lumex::backend {

PageProcessEnds::Response PageProcessEnds::ended(Clock::time_point now) {
  while (!recent_.empty() && now - recent_.front() >= kEndsWindow) recent_.pop_front();
  recent_.push_back(now);
  return static_cast<int>(recent_.size()) >= kEndsBeforeWaiting ? Response::WaitForUser
                                                                : Response::ReloadNow;
}

}  // namespace lumex::backend
