// Whether a start runs the application or hands over to the program that already does.

#include "shell/single_instance.h"

#include <deque>
#include <string>

#include "gtest/gtest.h"

namespace lumex::shell {
namespace {

using platform::Handover;
using platform::InstanceLock;

// A system that answers from scripts; the last answer of a script repeats.
struct ScriptedSystem {
  std::deque<InstanceLock> locks;
  std::deque<Handover> handovers;
  // Count the handover requests and the pauses, so tests can check how often each was used.
  int asked = 0;
  int paused = 0;

  // Takes the next answer of a script, which must not be empty. With NotListening, NotListening,
  // Done, the third call and all later ones give Done.
  template <class T>
  static T next(std::deque<T>& script) {
    T value = script.front();
    if (script.size() > 1) script.pop_front();
    return value;
  }

  // Runs the real decision on the scripted answers. A pause is only counted, so no test spends
  // time waiting.
  StartDecision decide() {
    const InstanceFacilities system{[this] { return next(locks); },
                                    [this] {
                                      ++asked;
                                      return next(handovers);
                                    },
                                    [this] { ++paused; }};
    return decide_start(system, "PAVIN", "/d/app.lumex/instance.lock");
  }
};

const InstanceLock kHeld{InstanceLock::State::Held, 0, {}};
// The process number 42 comes back in the message about the running program.
const InstanceLock kTaken{InstanceLock::State::Taken, 42, {}};
const Handover kDone{Handover::State::Done, {}};
const Handover kNotListening{Handover::State::NotListening, "no owner"};

TEST(SingleInstance, TheFirstStartRunsAndLaterOnesHandOver) {
  ScriptedSystem first{{kHeld}, {kDone}};
  EXPECT_TRUE(first.decide().run);
  // A start that gets the lock has nobody to hand over to, so it must not ask.
  EXPECT_EQ(first.asked, 0);

  ScriptedSystem later{{kTaken}, {kDone}};
  const StartDecision decision = later.decide();
  EXPECT_FALSE(decision.run);
  EXPECT_EQ(decision.message, "");
}

TEST(SingleInstance, WaitsForARunningProgramThatIsStillStarting) {
  ScriptedSystem starting{{kTaken}, {kNotListening, kNotListening, kDone}};
  const StartDecision decision = starting.decide();
  EXPECT_FALSE(decision.run);
  EXPECT_EQ(decision.message, "");
  // One pause follows each of the two unanswered requests, and none follows the one that succeeds.
  EXPECT_EQ(starting.paused, 2);

  // The running program ended while this start waited: the lock is this one's now.
  ScriptedSystem ended{{kTaken, kHeld}, {kNotListening}};
  // The lock has to be tried again while waiting: the first try finds it taken, the next gets it,
  // although the handover is never answered.
  EXPECT_TRUE(ended.decide().run);
}

TEST(SingleInstance, EndsWithAMessageWhenTheRunningProgramCannotBeAsked) {
  struct Case {
    Handover answer;
    std::string reason;
  };
  // The detail of an answer is used differently by state: NoSession puts it in brackets, Failed
  // shows it as it is, and NotListening replaces "no owner" with a fixed sentence.
  const Case cases[] = {
      {{Handover::State::NoSession, "disabled"}, "there is no session bus (disabled)"},
      {kNotListening, "it does not answer on the session bus"},
      {{Handover::State::Failed, "Timeout was reached"}, "Timeout was reached"},
  };
  for (const Case& c : cases) {
    ScriptedSystem system{{kTaken}, {c.answer}};
    const StartDecision decision = system.decide();
    EXPECT_FALSE(decision.run) << c.reason;
    EXPECT_EQ(decision.message,
              "PAVIN is already running (process 42) with the website data beside "
              "/d/app.lumex/instance.lock, so this start ends. It could not be asked to bring its "
              "window forward: " +
                  c.reason + ".\n");
  }
  // One that never starts listening is given up on after a bounded number of attempts.
  ScriptedSystem silent{{kTaken}, {kNotListening}};
  // The only handover answer repeats for ever, so this call returns only because the attempts are
  // limited.
  silent.decide();
  EXPECT_EQ(silent.asked, kHandoverAttempts);
}

TEST(SingleInstance, AnUnusableLockStillRunsAndSaysSo) {
  ScriptedSystem system{{{InstanceLock::State::Unusable, 0, "Read-only file system"}}, {kDone}};
  const StartDecision decision = system.decide();
  // Running and having a message go together here: the user gets the application and a warning
  // that a second start will not be held back.
  EXPECT_TRUE(decision.run);
  EXPECT_EQ(decision.message,
            "cannot lock /d/app.lumex/instance.lock (Read-only file system): a second start of "
            "PAVIN will not be kept from using the same website data\n");
}

}  // namespace
}  // namespace lumex::shell
