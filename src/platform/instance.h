#pragma once
// One running program per application and user. An advisory lock on a file decides which process
// runs the application; a later start asks that process, over the user's session, to bring its
// window forward. The lock goes with the process that holds it, however that process ends.

#include <functional>
#include <string>
#include <string_view>

namespace lumex::platform {

struct InstanceLock {
  enum class State {
    Held,      // this process holds the lock until it ends
    Taken,     // another process holds it
    Unusable,  // the lock file cannot be made or locked on this system
  };
  State state = State::Unusable;
  long holder = 0;    // when Taken: the process that holds it, when known (else 0)
  std::string error;  // when Unusable: what is wrong, for a person
  // When Unusable: something that is not a lock file of this user stands at the path (a link, a
  // folder, a special file, a file with another name too, or one it cannot open), which
  // replace_instance_lock() may set aside. False when the folder itself is the trouble.
  bool replaceable = false;
};

// Takes the lock on `path` (made, with its missing folders, when absent) without waiting, and on
// success writes this process's id into the file. A process that holds the lock may ask again
// and gets Taken, since each attempt is a lock of its own. Only a regular file of this user with
// no other name is ever opened for writing: a link is never followed.
InstanceLock lock_instance(const std::string& path);

// As lock_instance(), but an entry that it would find replaceable is first set aside: a link,
// a file or an empty folder is removed (a link's target and a file's other names are left as they
// are), a folder with something in it is renamed beside it. What was done goes into `error` (for
// a person) when the lock is Held.
InstanceLock replace_instance_lock(const std::string& path);

struct Handover {
  enum class State {
    Done,          // the running program was asked and answered
    NotListening,  // the session has no running program of this identifier (yet)
    NoSession,     // there is no session to ask through
    Failed,        // it was asked and did not answer, or answered with an error
  };
  State state = State::Failed;
  std::string error;  // what went wrong, for a person
};

// Asks the running program of the application `identifier` to bring its window forward, passing
// on the desktop's startup token of this start when it has one. Waits for the answer.
Handover hand_over(std::string_view identifier);

// The running program's side: calls `come_forward` on the main loop with the startup token of
// each later start that asks (empty when that start had none). Without a session nothing asks.
// When the session's bus goes away (the user logs out), `session_ended` is called on the main
// loop, once.
void accept_handovers(std::string_view identifier,
                      std::function<void(std::string startup_token)> come_forward,
                      std::function<void()> session_ended);

}  // namespace lumex::platform
