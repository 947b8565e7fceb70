// The one hop to the main thread, shared by every back-end.
#include <atomic>
#include <thread>

#include "backend/backend.h"

namespace lumex::backend {

namespace {

std::atomic<Backend*> g_loop{nullptr};
std::thread::id g_main_thread;

}  // namespace

void set_main_loop(Backend* backend) {
  g_main_thread = std::this_thread::get_id();
  g_loop = backend;
}

void run_on_main(std::function<void()> fn) {
  Backend* loop = g_loop.load();
  if (loop == nullptr || std::this_thread::get_id() == g_main_thread) return fn();
  loop->post(std::move(fn));
}

PhysicalSize WebviewPort::size() const {
  auto host_window = window();
  return host_window ? host_window->inner_size() : PhysicalSize{};
}

}  // namespace lumex::backend
