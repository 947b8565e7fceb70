/*
 * Sends JSON and bytes through channels bound to a page load and reads the texts that a recording
 * webview received. A text starting with "C" carries the value inline, one with "F" names a stored
 * body to be fetched, and one with "Z" ends the channel with its message count. Stored bodies wait
 * in the page load until the channel data family's fetch command takes them. The tests cover the
 * size limits, numbering across copies and threads, and what is left once a body expires, a
 * delivery fails or a new document replaces the page.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "bridge/events/channel.h"
#include "bridge/families/channel_data_family.h"
#include "events_fakes.h"

namespace lumex::bridge {
namespace {

using testing::EventsHost;
using testing::RecordingWebview;
using testing::run_command;
using testing::value_of;

// The data id of a fetch delivery ("F<callback>,<index>,<id>"), or nothing for another one.
std::optional<std::uint32_t> fetched_data_id(const std::string& text) {
  // The first letter is checked before the commas, since inline texts contain commas too.
  // "F77,1,12" gives 12, the part after the last comma.
  if (!text.starts_with('F')) return std::nullopt;
  return parse_decimal_u32(text.substr(text.rfind(',') + 1));
}

// Host and family are new for each fetch, so a body can only be found through `page`. Without a
// page, only the header checks and the "data not found" answer can be reached.
Reply fetch(Headers headers, const std::shared_ptr<PageLoad>& page = nullptr) {
  EventsHost host;
  auto family = make_channel_data_family();
  return run_command(*family, host, "fetch", nullptr, page, std::move(headers));
}

// A web view showing one document, and that document's page load.
struct Shown {
  std::shared_ptr<RecordingWebview> webview = std::make_shared<RecordingWebview>("main");
  PageLoads pages;
  // Initialized from the two members above, so it has to stay declared after them.
  std::shared_ptr<PageLoad> page = testing::open_page(pages, webview);
};

TEST(ChannelArg, ReadsOnlyTheChannelForm) {
  Shown shown;
  // This is the page load, despite the variable's name: a channel is bound to a document, not to
  // the webview that shows it.
  const auto& webview = shown.page;
  auto ok = Channel::from_arg(Json("__CHANNEL__:4294967295"), webview);
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->id(), 4294967295u);

  // The id must be plain decimal digits within 32 bits: 4294967295 above is the largest accepted,
  // and 4294967296 is one too many. Signs, spaces, a missing id and values that are not strings
  // are refused as well.
  for (const Json& bad : {Json("__CHANNEL__:"), Json("__CHANNEL__:x1"), Json("__CHANNEL__:-1"),
                          Json("__CHANNEL__:4294967296"), Json("__CHANNEL__: 1"), Json("CHANNEL:1"),
                          Json(5), Json(nullptr)}) {
    EXPECT_FALSE(Channel::from_arg(bad, webview).ok()) << bad;
  }
  // A string is quoted in the message without its JSON quotation marks, while another value
  // appears as its JSON text.
  EXPECT_EQ(Channel::from_arg(Json("abc"), webview).error().message,
            "invalid channel value `abc`, expected a string in the `__CHANNEL__:ID` format");
  EXPECT_EQ(Channel::from_arg(Json(12), webview).error().message,
            "invalid channel value `12`, expected a string in the `__CHANNEL__:ID` format");
}

TEST(ChannelSend, JsonUpTo8191BytesIsInlineAndLargerIsFetchedOnce) {
  Shown shown;
  const auto& webview = shown.webview;
  Channel channel(shown.page, 77);
  // A string of n characters is n + 2 bytes of JSON.
  const Json small(std::string(8189, 'a'));
  // 8190 characters and two quotation marks make 8192 bytes, the first size that is no longer sent
  // inline.
  const Json large(std::string(8190, 'b'));
  ASSERT_TRUE(channel.send_json(small).ok());
  ASSERT_TRUE(channel.send_json(large).ok());

  auto scripts = webview->scripts();
  ASSERT_EQ(scripts.size(), 2u);
  // Channel id, message index, then "j" for JSON. The fetched message below gets index 1, so both
  // ways of delivery share one numbering and the page can put them in order.
  EXPECT_EQ(scripts[0], "C77,0:j" + small.dump());
  auto data_id = fetched_data_id(scripts[1]);
  ASSERT_TRUE(data_id.has_value()) << scripts[1];
  EXPECT_TRUE(scripts[1].starts_with("F77,1,")) << scripts[1];

  Reply first = fetch({{"lumex-channel-id", std::to_string(*data_id)}}, shown.page);
  EXPECT_FALSE(first.is_error);
  EXPECT_EQ(value_of(first), large);
  // The first fetch removed the body from the page load, so the same id now finds nothing.
  Reply again = fetch({{"lumex-channel-id", std::to_string(*data_id)}}, shown.page);
  EXPECT_EQ(value_of(again), Json("data not found"));
}

TEST(ChannelSend, BytesUnder1024AreAnInlineArrayBufferAndLargerAreFetched) {
  Shown shown;
  const auto& webview = shown.webview;
  Channel channel(shown.page, 5);
  // One byte under the limit. The value 0xff shows that bytes are written as 0 to 255, and the
  // differing first byte shows that their order is kept.
  Bytes small(1023, 0xff);
  small[0] = 1;
  Bytes large(1024, 7);
  ASSERT_TRUE(channel.send_bytes(small).ok());
  ASSERT_TRUE(channel.send_bytes(large).ok());

  auto scripts = webview->scripts();
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_FALSE(fetched_data_id(scripts[0]).has_value());
  EXPECT_TRUE(scripts[0].starts_with("C5,0:a[1,255,255,")) << scripts[0].substr(0, 40);
  EXPECT_TRUE(scripts[0].ends_with(",255]"));
  auto data_id = fetched_data_id(scripts[1]);
  ASSERT_TRUE(data_id.has_value());
  // Spelled with capitals here and in lower case elsewhere: the header name is matched without
  // regard to case.
  Reply body = fetch({{"Lumex-Channel-Id", std::to_string(*data_id)}}, shown.page);
  ASSERT_FALSE(body.is_error);
  EXPECT_EQ(std::get<Bytes>(body.value), large);
}

TEST(ChannelSend, EndMarkerCountsMessagesOfAllCopiesWhenTheLastCopyGoes) {
  Shown shown;
  const auto& webview = shown.webview;
  { Channel unused(shown.page, 9); }
  // A channel that never sent anything still announces its end, with a count of 0.
  EXPECT_EQ(webview->scripts(), std::vector<std::string>{"Z9,0"});

  webview->clear();
  {
    Channel channel(shown.page, 10);
    // The copy continues the original's numbering: the two sends get indices 0 and 1, and the
    // single end marker reports 2.
    Channel copy = channel;
    ASSERT_TRUE(channel.send_json(Json(1)).ok());
    ASSERT_TRUE(copy.send_json(Json(2)).ok());
    { Channel dropped = copy; }  // not the last copy: no end yet
    EXPECT_EQ(webview->scripts().size(), 2u);
  }
  auto scripts = webview->scripts();
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_EQ(scripts[1], "C10,1:j2");
  EXPECT_EQ(scripts[2], "Z10,2");
}

TEST(ChannelSend, ConcurrentSendersGetDistinctIndices) {
  Shown shown;
  const auto& webview = shown.webview;
  Channel channel(shown.page, 3);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each thread captures a copy of its own, yet all draw from one counter. The outer `channel`
    // outlives the threads, so no end marker is among the texts counted below.
    threads.emplace_back([channel]() mutable {
      for (int i = 0; i < 100; ++i) ASSERT_TRUE(channel.send_json(Json(i)).ok());
    });
  }
  for (auto& t : threads) t.join();
  std::set<std::string> indices;
  // Keeps the part before the colon, such as "C3,57". Two messages with the same index would fall
  // together in the set and leave fewer than 4 * 100 entries.
  for (const std::string& s : webview->scripts()) {
    indices.insert(s.substr(0, s.find(':')));
  }
  EXPECT_EQ(indices.size(), 400u);
}

TEST(ChannelSend, AFetchThatCannotBeDeliveredLeavesNoStoredBody) {
  Shown shown;
  Channel channel(shown.page, 1);
  // The 9000 characters are over the inline limit, so the body has to be stored before its id can
  // be announced. When the announcement fails, the body must go again, as no page would ever learn
  // its id.
  shown.webview->failing = true;
  EXPECT_FALSE(channel.send_json(Json(std::string(9000, 'x'))).ok());
  EXPECT_EQ(shown.page->stored_bodies(), 0u);
}

TEST(ChannelBodies, ABodyBelongsToItsPageLoadAndExpires) {
  Shown shown;
  auto other = std::make_shared<RecordingWebview>("other");
  auto other_page = testing::open_page(shown.pages, other, "ffffffffffffffffffffffffffffffff");
  // Time is passed in, so expiry can be tested without waiting.
  const auto now = PageLoad::Clock::now();

  auto id = shown.page->store_body(Json("a"), now);
  ASSERT_TRUE(id.has_value());
  // A failed attempt from another page load must not use the body up: the rightful page still
  // takes it on the next line.
  EXPECT_FALSE(other_page->take_body(*id, now).has_value());  // another page load
  EXPECT_TRUE(shown.page->take_body(*id, now).has_value());

  // An unfetched body expires.
  auto old = shown.page->store_body(Json("d"), now);
  ASSERT_TRUE(old.has_value());
  EXPECT_FALSE(shown.page->take_body(*old, now + PageLoad::kBodyLifetime + std::chrono::seconds(1))
                   .has_value());

  // A new document drops the bodies of the old one, and the old one stores none.
  auto dropped = shown.page->store_body(Json("b"), now);
  ASSERT_TRUE(dropped.has_value());
  // Reports a new document in the same webview, which turns `shown.page` into the load of a
  // replaced document.
  shown.pages.committed(shown.webview);
  EXPECT_FALSE(shown.page->take_body(*dropped, now).has_value());
  EXPECT_FALSE(shown.page->store_body(Json("c"), now).has_value());
  EXPECT_EQ(fetch({{"lumex-channel-id", std::to_string(*dropped)}}, shown.page).value,
            Payload(Json("data not found")));
}

TEST(ChannelSend, AChannelOfAReplacedPageSendsNothing) {
  Shown shown;
  Channel channel(shown.page, 9);
  shown.pages.committed(shown.webview);
  // The long text would take the stored route and the short one the inline route; both must fail
  // once the page is replaced.
  EXPECT_FALSE(channel.send_json(Json(std::string(9000, 'x'))).ok());
  EXPECT_FALSE(channel.send_json(Json("small")).ok());
  EXPECT_TRUE(shown.webview->scripts().empty());
}

TEST(ChannelFetch, HeaderErrors) {
  // Three stages fail in turn: no header, a value that is not a 32-bit decimal number, and a valid
  // number with no body behind it. 4294967295 gets to the last stage, 4294967296 does not.
  const std::vector<std::pair<Headers, std::string>> cases = {
      {{}, "missing channel id header"},
      {{{"lumex-callback", "1"}}, "missing channel id header"},
      {{{"lumex-channel-id", ""}}, "invalid channel ID"},
      {{{"lumex-channel-id", "abc"}}, "invalid channel ID"},
      {{{"lumex-channel-id", "-1"}}, "invalid channel ID"},
      {{{"lumex-channel-id", "4294967296"}}, "invalid channel ID"},
      {{{"lumex-channel-id", "4294967295"}}, "data not found"},
  };
  for (const auto& [headers, error] : cases) {
    Reply r = fetch(headers);
    EXPECT_TRUE(r.is_error);
    // The first case has no headers at all, so the failure label must not read `headers[0]` there.
    EXPECT_EQ(value_of(r), Json(error)) << (headers.empty() ? "" : headers[0].second);
  }
}

}  // namespace
}  // namespace lumex::bridge
