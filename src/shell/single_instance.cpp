#include "shell/single_instance.h"

#include <chrono>
#include <thread>
#include <utility>

#include "platform/dirs.h"

namespace lumex::shell {

using platform::Handover;
using platform::InstanceLock;

namespace {

// Done needs no wording of its own because decide_start returns on it first; Failed is explained
// by the platform's own error text.
std::string reason_of(const Handover& handed) {
  switch (handed.state) {
    case Handover::State::NoSession:
      return "there is no session bus (" + handed.error + ")";
    case Handover::State::NotListening:
      return "it does not answer on the session bus";
    case Handover::State::Done:
    case Handover::State::Failed:
      break;
  }
  return handed.error;
}

std::string already_running(std::string_view app_name, long holder, std::string_view lock_path,
                            const std::string& reason) {
  std::string text = std::string(app_name) + " is already running";
  // A holder of zero or less leaves the process number out of the message.
  if (holder > 0) text += " (process " + std::to_string(holder) + ")";
  text += " with the website data beside ";
  text += lock_path;
  text += ", so this start ends. It could not be asked to bring its window forward: ";
  text += reason;
  text += ".\n";
  return text;
}

std::string cannot_lock(std::string_view app_name, std::string_view lock_path,
                        const std::string& error, const std::string& reason) {
  std::string text = std::string(app_name) + " cannot lock ";
  text += lock_path;
  text += " (" + error + ") and no running " + std::string(app_name) + " answered (" + reason;
  text += "), so this start ends rather than risk two programs sharing the website data.\n";
  return text;
}

}  // namespace

std::string instance_lock_path(std::string_view identifier) {
  return platform::directory(platform::Dir::AppData, identifier).value_or(".") + "/instance.lock";
}

StartDecision decide_start(const InstanceFacilities& system, std::string_view app_name,
                           std::string_view lock_path) {
  InstanceLock lock = system.lock();
  std::string said;
  if (lock.state == InstanceLock::State::Unusable) {
    // Whatever keeps this start from the lock (a link or a folder in its place, a folder it
    // cannot write, a file system without locks), a running program may still answer: it is
    // asked before anything is changed.
    const Handover handed = system.hand_over();
    if (handed.state == Handover::State::Done) return {false, {}};
    if (lock.replaceable) lock = system.replace_lock();
    if (lock.state == InstanceLock::State::Unusable) {
      return {false, cannot_lock(app_name, lock_path, lock.error, reason_of(handed)), true};
    }
    if (lock.state == InstanceLock::State::Held && !lock.error.empty()) said = lock.error + "\n";
  }
  for (int attempt = 1; lock.state == InstanceLock::State::Taken; ++attempt) {
    const Handover handed = system.hand_over();
    if (handed.state == Handover::State::Done) return {false, {}};
    // A program that holds the lock but does not listen yet may be starting: it answers once
    // its loop runs. One that ended meanwhile leaves the lock to this start.
    if (handed.state != Handover::State::NotListening || attempt >= kHandoverAttempts) {
      return {false, already_running(app_name, lock.holder, lock_path, reason_of(handed))};
    }
    system.pause();
    lock = system.lock();
  }
  if (lock.state != InstanceLock::State::Held) {
    // The running program ended while this start waited, and what it left cannot be locked.
    return {false, cannot_lock(app_name, lock_path, lock.error, "it ended"), true};
  }
  return {true, std::move(said)};
}

StartDecision claim_instance(std::string_view identifier, std::string_view app_name) {
  const std::string path = instance_lock_path(identifier);
  const std::string id(identifier);
  const InstanceFacilities system{
      [&path] { return platform::lock_instance(path); },
      [&path] { return platform::replace_instance_lock(path); },
      [&id] { return platform::hand_over(id); },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(kHandoverPauseMs)); }};
  return decide_start(system, app_name, path);
}

}  // namespace lumex::shell
