#pragma once
// One running program per user and website-data folder. The process that holds the instance lock
// beside the data folder runs the application. A later start asks it to bring its window forward
// and ends with status 0; when it cannot be asked (no session bus, or it does not answer), the
// later start says so on the standard error stream and ends with status 0 all the same, so that
// two programs never use the same website data. A start that cannot have the lock at all asks
// over the session bus too, before anything else, and runs only when the lock could be made
// usable: otherwise it stops, and says why.

#include <functional>
#include <string>
#include <string_view>

#include "platform/instance.h"

namespace lumex::shell {

// The file whose lock decides: beside the application's website data folder.
std::string instance_lock_path(std::string_view identifier);

// What a start needs from the system, passed in so the decision can be tried without one.
struct InstanceFacilities {
  std::function<platform::InstanceLock()> lock;
  std::function<platform::InstanceLock()> replace_lock;  // sets aside what stands in its place
  std::function<platform::Handover()> hand_over;
  std::function<void()> pause;  // between two attempts: the running program may be starting
};

struct StartDecision {
  bool run = true;
  std::string message;  // for the standard error stream; empty when there is nothing to say
  // When this start must not run and must not end as if all were well: no lock could be had and
  // no running program answered. `message` says why; the start ends as a failed one.
  bool failed = false;
};

// Attempts to ask before a program that holds the lock but does not listen yet counts as one
// that never will, and the pause between them.
inline constexpr int kHandoverAttempts = 30;
inline constexpr int kHandoverPauseMs = 100;

// Takes the lock, or hands over to the program that holds it. `app_name` and `lock_path` only
// go into the message.
StartDecision decide_start(const InstanceFacilities& system, std::string_view app_name,
                           std::string_view lock_path);

// The decision with this system's facilities.
StartDecision claim_instance(std::string_view identifier, std::string_view app_name);

}  // namespace lumex::shell
