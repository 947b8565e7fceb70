// How many downloads a site may start on its own before the user is asked.

#include "backend/download_limit.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace lumex::backend {
namespace {

using std::chrono::seconds;
using Verdict = DownloadVerdict;

constexpr const char* kOwnPage = "https://live.pavin.app/chat";
constexpr const char* kForeignPage = "http://127.0.0.1:47802/flood.html";

struct Fixture {
  DownloadLimit limit{Url::parse("https://live.pavin.app/").value()};
  DownloadLimit::Clock::time_point now{};
  std::uint64_t next = 1;

  Verdict download(const char* page) { return limit.download(limit.site_of(page), next++, now); }
  std::vector<Verdict> downloads(const char* page, int count) {
    std::vector<Verdict> verdicts;
    for (int i = 0; i < count; ++i) verdicts.push_back(download(page));
    return verdicts;
  }
};

TEST(DownloadLimit, SitesAreOriginsAndTheApplicationsPagesAreOne) {
  Fixture f;
  const struct {
    const char* page;
    const char* site;
  } rows[] = {
      {"https://live.pavin.app/chat?room=1", "https://live.pavin.app"},
      {"appres://localhost/index.html", "https://live.pavin.app"},
      {"http://127.0.0.1:47802/a/b", "http://127.0.0.1:47802"},
      {"https://Example.com:443/x", "https://example.com"},
      {"https://example.com.evil.test/", "https://example.com.evil.test"},
      {"data:text/html,hi", "data:"},
      {"not an address", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(f.limit.site_of(row.page), row.site) << row.page;
  EXPECT_EQ(download_question("http://127.0.0.1:47802"),
            "127.0.0.1:47802 wants to download several files");
  EXPECT_EQ(download_question("data:"), "This page wants to download several files");
}

// A foreign page that starts a thousand downloads gets one, a question held for the next, and
// nothing more.
TEST(DownloadLimit, AForeignFloodGetsOneThenAQuestionThenNothing) {
  Fixture f;
  const auto verdicts = f.downloads(kForeignPage, 1000);
  EXPECT_EQ(verdicts[0], Verdict::Start);
  EXPECT_EQ(verdicts[1], Verdict::Ask);
  for (std::size_t i = 2; i < verdicts.size(); ++i) ASSERT_EQ(verdicts[i], Verdict::Refuse) << i;
  // Time does not give a foreign site more.
  f.now += std::chrono::hours(24);
  EXPECT_EQ(f.download(kForeignPage), Verdict::Refuse);
}

TEST(DownloadLimit, TheAnswerReleasesTheHeldDownloadAndHoldsForTheSite) {
  for (const bool allow : {true, false}) {
    Fixture f;
    ASSERT_EQ(f.download(kForeignPage), Verdict::Start);   // 1
    ASSERT_EQ(f.download(kForeignPage), Verdict::Ask);     // 2
    ASSERT_EQ(f.download(kForeignPage), Verdict::Refuse);  // 3, while the question waits
    const std::string site = f.limit.site_of(kForeignPage);
    EXPECT_EQ(f.limit.answer(site, allow), 2u) << allow;
    EXPECT_EQ(f.limit.answer(site, !allow), std::nullopt);  // answered once
    EXPECT_EQ(f.download(kForeignPage), allow ? Verdict::Start : Verdict::Refuse);
    f.limit.user_acted(site);  // the user's action changes no answer
    EXPECT_EQ(f.download(kForeignPage), allow ? Verdict::Start : Verdict::Refuse);
    // Another site has its own share.
    EXPECT_EQ(f.download("http://localhost:47802/"), Verdict::Start);
    EXPECT_EQ(f.download("http://localhost:47802/"), Verdict::Ask);
  }
}

TEST(DownloadLimit, ADownloadThatEndsWhileItWaitsLeavesTheQuestionOpen) {
  Fixture f;
  f.downloads(kForeignPage, 2);
  f.limit.forget(1);  // not the held one
  f.limit.forget(2);
  const std::string site = f.limit.site_of(kForeignPage);
  EXPECT_EQ(f.download(kForeignPage), Verdict::Refuse);  // the question still stands
  EXPECT_EQ(f.limit.answer(site, true), std::nullopt);
  EXPECT_EQ(f.download(kForeignPage), Verdict::Start);
}

TEST(DownloadLimit, TheUsersActionGivesASiteOneMore) {
  Fixture f;
  const std::string site = f.limit.site_of(kForeignPage);
  EXPECT_EQ(f.download(kForeignPage), Verdict::Start);
  f.limit.user_acted(site);
  EXPECT_EQ(f.download(kForeignPage), Verdict::Start);  // the click's download
  EXPECT_EQ(f.download(kForeignPage), Verdict::Ask);    // and no second from it
  // An action in one site's page gives nothing to another.
  Fixture g;
  EXPECT_EQ(g.download(kForeignPage), Verdict::Start);
  g.limit.user_acted(g.limit.site_of("http://localhost:47802/"));
  EXPECT_EQ(g.download(kForeignPage), Verdict::Ask);
}

TEST(DownloadLimit, TheApplicationsPagesGetAFewAMinute) {
  Fixture f;
  for (std::size_t i = 0; i < DownloadLimit::kOwnPerMinute; ++i) {
    EXPECT_EQ(f.download(kOwnPage), Verdict::Start) << i;
    f.now += seconds(1);
  }
  f.now += seconds(49);  // the first went 59 s ago: still counts
  EXPECT_EQ(f.download(kOwnPage), Verdict::Ask);
  Fixture g;
  for (std::size_t i = 0; i < DownloadLimit::kOwnPerMinute; ++i) {
    ASSERT_EQ(g.download(i % 2 == 0 ? kOwnPage : "appres://localhost/x"), Verdict::Start);
  }
  g.now += seconds(60);  // a minute on: the share is back
  for (std::size_t i = 0; i < DownloadLimit::kOwnPerMinute; ++i) {
    EXPECT_EQ(g.download(kOwnPage), Verdict::Start) << i;
  }
  EXPECT_EQ(g.download(kOwnPage), Verdict::Ask);
}

TEST(DownloadLimit, ManySitesDoNotMakeTheUserForgetAnAnswer) {
  Fixture f;
  f.downloads(kForeignPage, 2);
  f.limit.answer(f.limit.site_of(kForeignPage), false);
  // Far more sites than it keeps, each starting one download.
  for (std::size_t i = 0; i < 10 * DownloadLimit::kMaxSites; ++i) {
    const std::string page = "http://site" + std::to_string(i) + ".test/";
    ASSERT_EQ(f.limit.download(f.limit.site_of(page), f.next++, f.now), Verdict::Start) << i;
  }
  EXPECT_EQ(f.download(kForeignPage), Verdict::Refuse);
}

}  // namespace
}  // namespace lumex::backend
