#include "bridge/message_batch.h"

#include <string_view>
#include <utility>

#include "bridge/delivery.h"
#include "bridge/transport.h"

namespace lumex::bridge {

namespace {

// Whether a reply line is a JSON text, which the page's answer event carries on a line of its
// own: bytes cross to the page as a buffer instead.
bool fits_answer_line(std::string_view line) { return line.size() >= 2 && line[1] == 'j'; }

}  // namespace

MessageBatch::MessageBatch(std::size_t calls, ReplySink reply, std::shared_ptr<PageLoad> page)
    : lines_(calls),
      ids_(calls),
      waiting_(calls),
      reply_(std::move(reply)),
      page_(std::move(page)) {}

void MessageBatch::answered(std::size_t index, std::uint32_t callback, std::uint32_t error,
                            const std::optional<Reply>& reply) {
  --waiting_;
  if (reply && !reply_) {
    if (page_ != nullptr) page_->deliver(answer_delivery(callback, error, message_reply(*reply)));
    return;
  }
  if (reply) {
    lines_[index] = message_reply(*reply);
    ids_[index] = {callback, error};
    as_answer_event_ = as_answer_event_ && fits_answer_line(lines_[index]);
    ++ready_;
  }
  reply_if_ready();
}

void MessageBatch::refused(std::size_t index, const Reply& reply) {
  --waiting_;
  // Refusals come while the calls are dispatched, before any reply.
  lines_[index] = message_reply(reply);
  as_answer_event_ = false;
  ++ready_;
  reply_if_ready();
}

void MessageBatch::dispatched() {
  dispatched_ = true;
  reply_if_ready();
}

void MessageBatch::reply_if_ready() {
  if (!reply_ || !dispatched_ || (ready_ == 0 && waiting_ > 0)) return;
  const ReplySink reply = std::exchange(reply_, nullptr);
  if (ready_ == 0) return reply(std::nullopt);
  std::string text = as_answer_event_ ? answer_event_text() : reply_lines();
  lines_ = {};
  reply(std::move(text));
}

std::string MessageBatch::answer_event_text() {
  // Each line loses its first character and gains its id (ten digits at most) and a colon.
  std::size_t size = 1 + 11 * lines_.size();
  for (const std::string& line : lines_) size += line.size();
  std::string text;
  text.reserve(size);
  text += 'B';
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].empty()) continue;
    if (text.size() > 1) text += '\n';
    append_answer(text, ids_[i].first, ids_[i].second, lines_[i]);
  }
  return text;
}

std::string MessageBatch::reply_lines() {
  if (lines_.size() == 1) return std::move(lines_[0]);
  std::size_t size = lines_.size();
  for (const std::string& line : lines_) size += line.size();
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines_[i];
  }
  return text;
}

}  // namespace lumex::bridge
