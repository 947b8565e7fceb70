// Whether a start runs the application or hands over to the program that already does.

#include "shell/single_instance.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"

namespace lumex::shell {
namespace {

using platform::Handover;
using platform::InstanceLock;

const InstanceLock kHeld{InstanceLock::State::Held, 0, {}};
const InstanceLock kTaken{InstanceLock::State::Taken, 42, {}};
const Handover kDone{Handover::State::Done, {}};
const Handover kNotListening{Handover::State::NotListening, "no owner"};
const InstanceLock kHeldAfterReplacing{InstanceLock::State::Held, 0,
                                       "/d/app.lumex/instance.lock was not a lock file of this "
                                       "program (it is a symbolic link): removed it"};
const InstanceLock kLink{InstanceLock::State::Unusable, 0,
                         "/d/app.lumex/instance.lock is not a lock file of this program: it is a "
                         "symbolic link",
                         true};
const InstanceLock kNoLocks{InstanceLock::State::Unusable, 0, "No locks available", false};

// A system that answers from scripts; the last answer of a script repeats.
struct ScriptedSystem {
  ScriptedSystem(std::deque<InstanceLock> lock_script, std::deque<Handover> handover_script)
      : locks(std::move(lock_script)), handovers(std::move(handover_script)) {}

  std::deque<InstanceLock> locks;
  std::deque<Handover> handovers;
  std::deque<InstanceLock> replaced = {kHeldAfterReplacing};
  int asked = 0;
  int paused = 0;
  int replacements = 0;
  std::vector<std::string> order;  // what was done, in order: "lock", "ask", "replace"

  // Takes the next answer of a script, which must not be empty. With NotListening, NotListening,
  // Done, the third call and all later ones give Done.
  template <class T>
  static T next(std::deque<T>& script) {
    T value = script.front();
    if (script.size() > 1) script.pop_front();
    return value;
  }

  StartDecision decide() {
    const InstanceFacilities system{[this] {
                                      order.push_back("lock");
                                      return next(locks);
                                    },
                                    [this] {
                                      order.push_back("replace");
                                      ++replacements;
                                      return next(replaced);
                                    },
                                    [this] {
                                      order.push_back("ask");
                                      ++asked;
                                      return next(handovers);
                                    },
                                    [this] { ++paused; }};
    return decide_start(system, "PAVIN", "/d/app.lumex/instance.lock");
  }
};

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

// Whatever keeps a start from the lock, the running program is asked first: only when it does
// not answer is the lock entry replaced, or the start stopped.
TEST(SingleInstance, AnUnusableLockAsksTheRunningProgramBeforeAnythingElse) {
  ScriptedSystem answered{{kLink}, {kDone}};
  const StartDecision handed = answered.decide();
  EXPECT_FALSE(handed.run);
  EXPECT_FALSE(handed.failed);
  EXPECT_EQ(handed.message, "");
  EXPECT_EQ(answered.order, (std::vector<std::string>{"lock", "ask"}));

  ScriptedSystem replaced{{kLink}, {kNotListening}};
  const StartDecision runs = replaced.decide();
  EXPECT_TRUE(runs.run);
  EXPECT_EQ(replaced.order, (std::vector<std::string>{"lock", "ask", "replace"}));
  EXPECT_EQ(runs.message, kHeldAfterReplacing.error + "\n");

  // The replacement raced another start, which holds the lock now: handed over to it.
  ScriptedSystem raced{{kLink, kTaken}, {kNotListening, kDone}};
  raced.replaced = {kTaken};
  EXPECT_FALSE(raced.decide().run);
  EXPECT_EQ(raced.order, (std::vector<std::string>{"lock", "ask", "replace", "ask"}));
}

TEST(SingleInstance, StopsWhenNeitherTheLockNorTheRunningProgramCanBeHad) {
  struct Case {
    const char* name;
    InstanceLock lock;
    InstanceLock after_replacing;
    int replacements;
    std::string error;
  };
  const InstanceLock still_a_link{InstanceLock::State::Unusable, 0, "cannot remove it", true};
  const Case cases[] = {
      {"no locks on this file system", kNoLocks, kHeld, 0, "No locks available"},
      {"the entry cannot be replaced", kLink, still_a_link, 1, "cannot remove it"},
  };
  for (const Case& c : cases) {
    ScriptedSystem system{{c.lock}, {{Handover::State::NoSession, "disabled"}}};
    system.replaced = {c.after_replacing};
    const StartDecision decision = system.decide();
    EXPECT_FALSE(decision.run) << c.name;
    EXPECT_TRUE(decision.failed) << c.name;
    EXPECT_EQ(system.replacements, c.replacements) << c.name;
    EXPECT_EQ(decision.message,
              "PAVIN cannot lock /d/app.lumex/instance.lock (" + c.error +
                  ") and no running PAVIN answered (there is no session bus (disabled)), so this "
                  "start ends rather than risk two programs sharing the website data.\n")
        << c.name;
  }
  // The holder ended while this start waited for it, and left a lock that cannot be had.
  ScriptedSystem ended{{kTaken, kNoLocks}, {kNotListening}};
  const StartDecision decision = ended.decide();
  EXPECT_FALSE(decision.run);
  EXPECT_TRUE(decision.failed);
}

}  // namespace
}  // namespace lumex::shell
