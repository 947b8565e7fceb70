// The answers to the calls of one posted message: what the reply carries, what comes later as a
// delivery to the calling page load, and what never comes.
#include "bridge/message_batch.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/transport.h"
#include "events_fakes.h"

namespace lumex::bridge {
namespace {

using testing::kTestToken;
using testing::RecordingWebview;

struct Batch {
  std::shared_ptr<RecordingWebview> webview = std::make_shared<RecordingWebview>("main");
  PageLoads pages;
  std::shared_ptr<PageLoad> page = testing::open_page(pages, webview);
  std::vector<std::optional<std::string>> replies;
  MessageBatch batch;

  explicit Batch(std::size_t calls)
      : batch(
            calls, [this](std::optional<std::string> r) { replies.push_back(std::move(r)); },
            page) {}
  // Call i has callback id 10 * i + 1 and error id 10 * i + 2.
  void answer(std::size_t i, std::optional<Reply> reply) {
    batch.answered(i, static_cast<std::uint32_t>(10 * i + 1),
                   static_cast<std::uint32_t>(10 * i + 2), reply);
  }
};

const Reply kOk{false, Json("ok")};
const Reply kNo{true, Json("no")};

TEST(MessageBatch, AnswersReadyWhenAllAreDispatchedGoInOneReplyInCallOrder) {
  Batch b(3);
  b.answer(2, kNo);
  b.answer(0, kOk);
  b.answer(1, std::nullopt);       // dropped: its line stays empty
  EXPECT_TRUE(b.replies.empty());  // not before every call is dispatched
  b.batch.dispatched();
  ASSERT_EQ(b.replies.size(), 1u);
  // Each answer already under its own id: the page's answer event text.
  EXPECT_EQ(b.replies[0], "B1:j\"ok\"\n22:j\"no\"");
  EXPECT_TRUE(b.webview->scripts().empty());
}

TEST(MessageBatch, ASlowCallNeitherHoldsTheReplyNorLosesItsAnswer) {
  Batch b(3);
  b.answer(0, kOk);
  b.batch.dispatched();
  ASSERT_EQ(b.replies.size(), 1u);
  EXPECT_EQ(b.replies[0], "B1:j\"ok\"");
  b.answer(2, Reply{false, Bytes{4, 5}});
  b.answer(1, kNo);
  EXPECT_EQ(b.replies.size(), 1u);
  // Later answers go to the calling document only, each to its own callback or error id.
  EXPECT_EQ(b.webview->scripts(), (std::vector<std::string>{"21:6BAU=", "12:j\"no\""}));
  EXPECT_EQ(b.webview->tokens(), std::vector<std::string>(2, std::string(kTestToken)));
}

TEST(MessageBatch, WithNothingReadyTheFirstAnswerRepliesAndTheRestFollow) {
  Batch b(2);
  b.batch.dispatched();
  EXPECT_TRUE(b.replies.empty());
  b.answer(1, kOk);
  ASSERT_EQ(b.replies.size(), 1u);
  EXPECT_EQ(b.replies[0], "B11:j\"ok\"");
  b.answer(0, kOk);
  EXPECT_EQ(b.webview->scripts(), std::vector<std::string>{"1:j\"ok\""});
}

TEST(MessageBatch, BytesAndRefusedCallsTurnTheReplyIntoALinePerCall) {
  // The bridge world puts each line under its call's ids: bytes cross to the page as a buffer,
  // and a call that could not be read has no ids of its own.
  struct Case {
    const char* name;
    std::function<void(Batch&)> second;
    std::string line;
  };
  const Case cases[] = {
      {"bytes",
       [](Batch& b) {
         b.answer(1, Reply{false, Bytes{4, 5}});
       },
       "16BAU="},
      {"refused", [](Batch& b) { b.batch.refused(1, kNo); }, "0j\"no\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Batch b(3);
    b.answer(0, kOk);
    c.second(b);
    b.batch.dispatched();
    ASSERT_EQ(b.replies.size(), 1u);
    EXPECT_EQ(b.replies[0], "1j\"ok\"\n" + c.line + "\n");
  }
}

TEST(MessageBatch, ALargeJsonAnswerIsAnswerEventTextToo) {
  const std::string large(kLargeTextCharacters + 1, 'x');
  Batch b(1);
  b.answer(0, Reply{false, Json(large)});
  b.batch.dispatched();
  ASSERT_EQ(b.replies.size(), 1u);
  EXPECT_EQ(b.replies[0], "B1:j\"" + large + "\"");
}

TEST(MessageBatch, AllDroppedIsReleasedUnanswered) {
  Batch b(2);
  b.answer(0, std::nullopt);
  b.batch.dispatched();
  EXPECT_TRUE(b.replies.empty());
  b.answer(1, std::nullopt);
  ASSERT_EQ(b.replies.size(), 1u);
  EXPECT_EQ(b.replies[0], std::nullopt);
}

TEST(MessageBatch, AnAnswerAfterThePageEndedGoesNowhere) {
  Batch b(2);
  b.answer(0, kOk);
  b.batch.dispatched();
  b.pages.committed(b.webview);  // the next document
  b.answer(1, kOk);
  EXPECT_TRUE(b.webview->scripts().empty());
}

}  // namespace
}  // namespace lumex::bridge
