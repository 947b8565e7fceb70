#pragma once
// The one answer a page call gets. Move-only; the first resolve, reject or drop uses it up and any
// later one is ignored; an Answer destroyed unused rejects its call with the forgotten-answer text
// (so the page never waits for ever) and is reported to the forgotten hook.

#include <functional>
#include <optional>
#include <string>

#include "bridge/page_call.h"

namespace lumex::bridge {

struct Reply {
  bool is_error = false;
  Payload value;
};

class Answer {
 public:
  // Receives the reply, or nothing when the call is deliberately dropped unanswered.
  using Sink = std::function<void(std::optional<Reply>)>;

  Answer() = default;
  explicit Answer(Sink sink) : sink_(std::move(sink)) {}
  Answer(Answer&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
  Answer& operator=(Answer&& other) noexcept;
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;
  ~Answer();

  void resolve(Json value) &&;
  void resolve_bytes(Bytes value) &&;
  void reject(std::string message) &&;  // error value: a JSON string
  void reject_json(Json value) &&;
  // Leaves the call unanswered on purpose (a call carrying a wrong invoke key).
  void drop() &&;

  bool pending() const { return static_cast<bool>(sink_); }

  // Called whenever an Answer is destroyed unused, before the call is rejected with the
  // forgotten-answer text (so the page never hangs). Tests install a hook that fails the test.
  using ForgottenHook = void (*)();
  static void set_forgotten_hook(ForgottenHook hook);

 private:
  void send(std::optional<Reply> reply);
  Sink sink_;
};

}  // namespace lumex::bridge
