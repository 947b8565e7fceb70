// POSIX threads with the Linux forms of naming (pthread_setname_np on the thread itself) and
// thread ids (gettid).
#include "platform/thread.h"

#include <pthread.h>
#include <unistd.h>

#include <cstring>

namespace lumex::platform {

namespace {

struct Start {
  std::string name;
  const std::function<void()>* work;
};

void* thread_entry(void* start) {
  auto* s = static_cast<Start*>(start);
  // Named before anything else runs, so every report from this thread carries the name.
  pthread_setname_np(pthread_self(), s->name.c_str());
  (*s->work)();
  return nullptr;
}

}  // namespace

std::string thread_name() {
  char name[32] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return {};
  return name;
}

bool is_first_thread() { return getpid() == gettid(); }

Failure run_joined_thread(std::size_t stack_size, std::string_view name,
                          const std::function<void()>& work) {
  pthread_attr_t attributes;
  if (int err = pthread_attr_init(&attributes); err != 0) return std::strerror(err);
  int err = pthread_attr_setstacksize(&attributes, stack_size);
  Start start{std::string(name), &work};
  pthread_t thread;
  if (err == 0) err = pthread_create(&thread, &attributes, thread_entry, &start);
  pthread_attr_destroy(&attributes);
  if (err != 0) return std::strerror(err);
  pthread_join(thread, nullptr);
  return std::nullopt;
}

}  // namespace lumex::platform
