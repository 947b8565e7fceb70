/*
 * Runs work on the context thread and reads that thread's stack size and name from inside it. The
 * stack check repeats under two process-wide defaults, and the results are read after the call
 * because it joins the thread.
 */
#include <pthread.h>

#include <cstddef>
#include <string>

#include "app/run.h"
#include "gtest/gtest.h"

namespace lumex {
namespace {

struct Seen {
  std::size_t stack = 0;
  std::string name;
};

Seen observe_context_thread() {
  Seen seen;
  auto ran = run_on_context_thread([&seen] {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
    ASSERT_EQ(pthread_attr_getstacksize(&attributes, &seen.stack), 0);
    pthread_attr_destroy(&attributes);
    // Linux thread names take at most 15 characters and a terminating zero.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    seen.name = name;
  });
  EXPECT_TRUE(ran.ok());
  return seen;
}

TEST(ContextThread, HasExactly8MiBOfStackWhateverTheProcessDefault) {
  pthread_attr_t saved;
  ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
  // 1 MiB and 32 MiB lie on either side of 8 MiB, so a thread that took over the default would
  // fail in both rounds.
  for (const std::size_t process_default : {std::size_t{1} << 20, std::size_t{32} << 20}) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, process_default);
    ASSERT_EQ(pthread_setattr_default_np(&attributes), 0);
    pthread_attr_destroy(&attributes);

    const Seen seen = observe_context_thread();
    EXPECT_EQ(seen.stack, 8'388'608u) << "process default " << process_default;
    EXPECT_EQ(seen.name, kContextThreadName);
  }
  // The default applies to the whole process, so it is put back for threads created later.
  pthread_setattr_default_np(&saved);
  pthread_attr_destroy(&saved);
}

TEST(ContextThread, NameFitsTheSystemLimitAndRunsTheWorkBeforeReturning) {
  EXPECT_LE(kContextThreadName.size(), 15u);
  int runs = 0;
  ASSERT_TRUE(run_on_context_thread([&runs] { ++runs; }).ok());
  EXPECT_EQ(runs, 1);  // joined: the work is done when the call returns
}

}  // namespace
}  // namespace lumex
