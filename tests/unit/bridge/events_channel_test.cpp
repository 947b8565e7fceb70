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

// The data id in a fetch script's header, or nothing for an inline message.
std::optional<std::uint32_t> fetched_data_id(const std::string& script) {
  std::string marker = std::string(kChannelIdHeader) + "': '";
  auto at = script.find(marker);
  if (at == std::string::npos) return std::nullopt;
  at += marker.size();
  return parse_decimal_u32(script.substr(at, script.find('\'', at) - at));
}

Reply fetch(Headers headers, std::shared_ptr<WebviewPort> webview = nullptr) {
  EventsHost host;
  auto family = make_channel_data_family();
  return run_command(*family, host, "fetch", nullptr, std::move(webview), std::move(headers));
}

TEST(ChannelArg, ReadsOnlyTheChannelForm) {
  auto webview = std::make_shared<RecordingWebview>("main");
  auto ok = Channel::from_arg(Json("__CHANNEL__:4294967295"), webview);
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->id(), 4294967295u);

  for (const Json& bad : {Json("__CHANNEL__:"), Json("__CHANNEL__:x1"), Json("__CHANNEL__:-1"),
                          Json("__CHANNEL__:4294967296"), Json("__CHANNEL__: 1"), Json("CHANNEL:1"),
                          Json(5), Json(nullptr)}) {
    EXPECT_FALSE(Channel::from_arg(bad, webview).ok()) << bad;
  }
  EXPECT_EQ(Channel::from_arg(Json("abc"), webview).error().message,
            "invalid channel value `abc`, expected a string in the `__CHANNEL__:ID` format");
  EXPECT_EQ(Channel::from_arg(Json(12), webview).error().message,
            "invalid channel value `12`, expected a string in the `__CHANNEL__:ID` format");
}

TEST(ChannelSend, JsonUpTo8191BytesIsInlineAndLargerIsFetchedOnce) {
  auto webview = std::make_shared<RecordingWebview>("main");
  Channel channel(webview, 77);
  // A string of n characters is n + 2 bytes of JSON.
  const Json small(std::string(8189, 'a'));
  const Json large(std::string(8190, 'b'));
  ASSERT_TRUE(channel.send_json(small).ok());
  ASSERT_TRUE(channel.send_json(large).ok());

  auto scripts = webview->scripts();
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0], channel_inline_script(77, 0, small.dump()));
  auto data_id = fetched_data_id(scripts[1]);
  ASSERT_TRUE(data_id.has_value()) << scripts[1];
  EXPECT_NE(scripts[1].find("index: 1"), std::string::npos);

  Reply first = fetch({{"lumex-channel-id", std::to_string(*data_id)}}, webview);
  EXPECT_FALSE(first.is_error);
  EXPECT_EQ(value_of(first), large);
  Reply again = fetch({{"lumex-channel-id", std::to_string(*data_id)}}, webview);
  EXPECT_EQ(value_of(again), Json("data not found"));
}

TEST(ChannelSend, BytesUnder1024AreAnInlineArrayBufferAndLargerAreFetched) {
  auto webview = std::make_shared<RecordingWebview>("main");
  Channel channel(webview, 5);
  Bytes small(1023, 0xff);
  small[0] = 1;
  Bytes large(1024, 7);
  ASSERT_TRUE(channel.send_bytes(small).ok());
  ASSERT_TRUE(channel.send_bytes(large).ok());

  auto scripts = webview->scripts();
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_FALSE(fetched_data_id(scripts[0]).has_value());
  EXPECT_NE(scripts[0].find("{ message: new Uint8Array([1,255,255,"), std::string::npos);
  EXPECT_NE(scripts[0].find("]).buffer, index: 0 }"), std::string::npos);
  auto data_id = fetched_data_id(scripts[1]);
  ASSERT_TRUE(data_id.has_value());
  Reply body = fetch({{"Lumex-Channel-Id", std::to_string(*data_id)}}, webview);
  ASSERT_FALSE(body.is_error);
  EXPECT_EQ(std::get<Bytes>(body.value), large);
}

TEST(ChannelSend, EndMarkerCountsMessagesOfAllCopiesWhenTheLastCopyGoes) {
  auto webview = std::make_shared<RecordingWebview>("main");
  { Channel unused(webview, 9); }
  EXPECT_EQ(webview->scripts(), std::vector<std::string>{channel_end_script(9, 0)});
  EXPECT_NE(channel_end_script(9, 0).find("runCallback(9, { end: true, index: 0 })"),
            std::string::npos);

  webview->clear();
  {
    Channel channel(webview, 10);
    Channel copy = channel;
    ASSERT_TRUE(channel.send_json(Json(1)).ok());
    ASSERT_TRUE(copy.send_json(Json(2)).ok());
    { Channel dropped = copy; }  // not the last copy: no end yet
    EXPECT_EQ(webview->scripts().size(), 2u);
  }
  auto scripts = webview->scripts();
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_EQ(scripts[1], channel_inline_script(10, 1, "2"));
  EXPECT_EQ(scripts[2], channel_end_script(10, 2));
}

TEST(ChannelSend, ConcurrentSendersGetDistinctIndices) {
  auto webview = std::make_shared<RecordingWebview>("main");
  Channel channel(webview, 3);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([channel]() mutable {
      for (int i = 0; i < 100; ++i) ASSERT_TRUE(channel.send_json(Json(i)).ok());
    });
  }
  for (auto& t : threads) t.join();
  std::set<std::string> indices;
  for (const std::string& s : webview->scripts()) {
    auto at = s.find("index: ");
    indices.insert(s.substr(at, s.find(' ', at + 7) - at));
  }
  EXPECT_EQ(indices.size(), 400u);
}

TEST(ChannelSend, AFetchScriptThatCannotRunLeavesNoStoredBody) {
  auto webview = std::make_shared<RecordingWebview>("main");
  Channel channel(webview, 1);
  webview->failing = true;
  std::size_t before = ChannelDataStore::instance().size();
  EXPECT_FALSE(channel.send_json(Json(std::string(9000, 'x'))).ok());
  EXPECT_EQ(ChannelDataStore::instance().size(), before);
}

TEST(ChannelDataStore, ABodyBelongsToItsWebviewAndPageLoadAndExpires) {
  ChannelDataStore& store = ChannelDataStore::instance();
  auto mine = std::make_shared<RecordingWebview>("main");
  auto other = std::make_shared<RecordingWebview>("other");
  const auto now = ChannelDataStore::Clock::now();
  const std::uint64_t load = store.page_load(mine.get());

  auto id = store.store(Json("a"), mine.get(), load, now);
  ASSERT_TRUE(id.has_value());
  EXPECT_FALSE(store.take(*id, other.get(), now).has_value());  // another web view
  EXPECT_FALSE(store.take(*id, nullptr, now).has_value());
  EXPECT_TRUE(store.take(*id, mine.get(), now).has_value());

  // A new page load drops the bodies of the old one, and a channel of the old page stores none.
  auto dropped = store.store(Json("b"), mine.get(), load, now);
  ASSERT_TRUE(dropped.has_value());
  store.page_committed(mine.get());
  EXPECT_FALSE(store.take(*dropped, mine.get(), now).has_value());
  EXPECT_FALSE(store.store(Json("c"), mine.get(), load, now).has_value());

  // An unfetched body expires.
  auto old = store.store(Json("d"), mine.get(), load + 1, now);
  ASSERT_TRUE(old.has_value());
  EXPECT_FALSE(
      store.take(*old, mine.get(), now + ChannelDataStore::kLifetime + std::chrono::seconds(1))
          .has_value());
}

TEST(ChannelSend, AChannelOfAReplacedPageSendsNothingLarge) {
  auto webview = std::make_shared<RecordingWebview>("main");
  Channel channel(webview, 9);
  ChannelDataStore::instance().page_committed(webview.get());
  EXPECT_FALSE(channel.send_json(Json(std::string(9000, 'x'))).ok());
  EXPECT_TRUE(channel.send_json(Json("small")).ok());
}

TEST(ChannelFetch, HeaderErrors) {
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
    EXPECT_EQ(value_of(r), Json(error)) << (headers.empty() ? "" : headers[0].second);
  }
}

}  // namespace
}  // namespace lumex::bridge
