#include "bridge/message_batch.h"

#include <utility>

#include "bridge/delivery.h"
#include "bridge/transport.h"

namespace lumex::bridge {

MessageBatch::MessageBatch(std::size_t calls, ReplySink reply, std::shared_ptr<PageLoad> page)
    : lines_(calls), waiting_(calls), reply_(std::move(reply)), page_(std::move(page)) {}

void MessageBatch::answered(std::size_t index, std::uint32_t callback, std::uint32_t error,
                            const std::optional<Reply>& reply) {
  --waiting_;
  if (reply && !reply_) {
    if (page_ != nullptr) page_->deliver(answer_delivery(callback, error, message_reply(*reply)));
    return;
  }
  if (reply) {
    lines_[index] = message_reply(*reply);
    ++ready_;
  }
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
  std::string text;
  if (lines_.size() == 1) {
    text = std::move(lines_[0]);
  } else {
    std::size_t size = lines_.size();
    for (const std::string& line : lines_) size += line.size();
    text.reserve(size);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (i > 0) text += '\n';
      text += lines_[i];
    }
  }
  lines_ = {};
  reply(std::move(text));
}

}  // namespace lumex::bridge
