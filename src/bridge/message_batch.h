#pragma once
// The answers to the calls of one posted message (the calls a page made in one turn, see
// bridge/transport.h). Each call is dispatched and judged on its own; no answer waits for a
// slower sibling:
// - the reply goes once every call is dispatched and at least one answer is in, and carries
//   every answer ready by then. When each of them is a JSON text for a call whose ids are known,
//   the reply is the page's own answer event text: "B" and a line "<id>:j<JSON text>" per answer,
//   which the bridge world hands on as it is, large or small. Otherwise it has one line per call
//   in order, message_reply() of its answer or an empty line for a call not answered yet or
//   dropped, and the bridge world puts each line under its call's id;
// - an answer that comes after the reply is delivered to the calling page load on its own
//   (answer_delivery()), so a page that has gone never sees it;
// - a message none of whose calls is answered (all dropped) is released unanswered.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/answer.h"
#include "bridge/page_load.h"

namespace lumex::bridge {

class MessageBatch {
 public:
  using ReplySink = std::function<void(std::optional<std::string>)>;

  MessageBatch(std::size_t calls, ReplySink reply, std::shared_ptr<PageLoad> page);

  // The answer of call `index`, or nothing for a dropped call.
  void answered(std::size_t index, std::uint32_t callback, std::uint32_t error,
                const std::optional<Reply>& reply);
  // The answer of call `index`, which could not be read, so its ids are not known.
  void refused(std::size_t index, const Reply& reply);
  // Every call has been dispatched (those answered at once are in).
  void dispatched();

 private:
  void reply_if_ready();
  std::string answer_event_text();
  std::string reply_lines();

  std::vector<std::string> lines_;  // message_reply() of each call's answer, once it is in
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ids_;  // each call's callback and error
  bool as_answer_event_ = true;  // whether the ready answers fit the answer event's lines
  std::size_t waiting_;
  std::size_t ready_ = 0;
  bool dispatched_ = false;
  ReplySink reply_;  // empty once replied
  std::shared_ptr<PageLoad> page_;
};

}  // namespace lumex::bridge
