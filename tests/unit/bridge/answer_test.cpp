// A call gets exactly one answer: an Answer nobody used still answers, with the forgotten-answer
// text, so the page's promise never hangs; an answer after the first changes nothing.
#include "bridge/answer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridge/errors.h"

namespace lumex::bridge {
namespace {

int forgotten = 0;
void count_forgotten() { ++forgotten; }

struct Sent {
  std::vector<std::optional<Reply>> replies;
  Answer answer() {
    return Answer([this](std::optional<Reply> reply) { replies.push_back(std::move(reply)); });
  }
};

class AnswerTest : public ::testing::Test {
 protected:
  AnswerTest() {
    forgotten = 0;
    Answer::set_forgotten_hook(&count_forgotten);
  }
  ~AnswerTest() override { Answer::set_forgotten_hook(nullptr); }
};

const Json kForgotten = Json(std::string(errors::kForgottenAnswer));

TEST_F(AnswerTest, EachCallGetsOneAnswerAndAForgottenOneIsRejected) {
  const struct {
    const char* name;
    std::function<void(Sent&)> use;
    std::optional<Reply> expected;  // the one reply; nothing for a call dropped on purpose
    int forgotten;
  } cases[] = {
      {"destroyed unused", [](Sent& s) { Answer unused = s.answer(); }, Reply{true, kForgotten}, 1},
      {"replaced while pending",
       [](Sent& s) {
         Answer held = s.answer();
         held = Answer([](std::optional<Reply>) {});
         std::move(held).drop();
       },
       Reply{true, kForgotten}, 1},
      {"resolved", [](Sent& s) { s.answer().resolve(Json(1)); }, Reply{false, Json(1)}, 0},
      {"rejected, then resolved",
       [](Sent& s) {
         Answer a = s.answer();
         std::move(a).reject("no");
         std::move(a).resolve(Json(2));  // NOLINT(bugprone-use-after-move): the second is ignored
       },
       Reply{true, Json("no")}, 0},
      {"moved on and resolved there",
       [](Sent& s) {
         Answer first = s.answer();
         Answer second = std::move(first);
         std::move(second).resolve_bytes(Bytes{7});
       },
       Reply{false, Bytes{7}}, 0},
      {"dropped on purpose", [](Sent& s) { s.answer().drop(); }, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    forgotten = 0;
    Sent sent;
    c.use(sent);
    ASSERT_EQ(sent.replies.size(), 1u);
    ASSERT_EQ(sent.replies[0].has_value(), c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ(sent.replies[0]->is_error, c.expected->is_error);
      EXPECT_EQ(sent.replies[0]->value, c.expected->value);
    }
    EXPECT_EQ(forgotten, c.forgotten);
  }
}

}  // namespace
}  // namespace lumex::bridge
