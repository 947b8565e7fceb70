/*
 * Carries one reply from a command to the sink stored for its page call. A non-empty sink means
 * the call is still pending; every way of answering empties it through send, and the destructor
 * rejects whatever is still pending.
 */
#include "bridge/answer.h"

#include <atomic>

#include "bridge/errors.h"

namespace lumex::bridge {

namespace {
std::atomic<Answer::ForgottenHook> forgotten_hook{nullptr};
}  // namespace

Answer& Answer::operator=(Answer&& other) noexcept {
  if (this != &other) {
    Answer old(std::move(*this));  // a pending answer being replaced counts as forgotten
    sink_ = std::exchange(other.sink_, nullptr);
  }
  return *this;
}

Answer::~Answer() {
  if (!sink_) return;
  if (auto hook = forgotten_hook.load()) hook();
  send(Reply{true, Json(std::string(errors::kForgottenAnswer))});
}

void Answer::resolve(Json value) && { send(Reply{false, std::move(value)}); }
void Answer::resolve_bytes(Bytes value) && { send(Reply{false, std::move(value)}); }
void Answer::reject(std::string message) && { send(Reply{true, Json(std::move(message))}); }
void Answer::reject_json(Json value) && { send(Reply{true, std::move(value)}); }
// Passes no reply, yet empties the sink, so the destructor does not count the call as forgotten.
void Answer::drop() && { send(std::nullopt); }

void Answer::set_forgotten_hook(ForgottenHook hook) { forgotten_hook.store(hook); }

void Answer::send(std::optional<Reply> reply) {
  // Emptied before the call, so a sink that comes back to this object finds nothing left to send.
  Sink sink = std::exchange(sink_, nullptr);
  if (sink) sink(std::move(reply));
}

}  // namespace lumex::bridge
