// Which page load a call belongs to, whatever order the engine reports a new document's commit
// and its first call in, and what an ended page load still does.
#include "bridge/page_load.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "events_fakes.h"

namespace lumex::bridge {
namespace {

using testing::RecordingWebview;

constexpr std::string_view kFirst = "11111111111111111111111111111111";
constexpr std::string_view kSecond = "22222222222222222222222222222222";

// A new document's first call and its commit may come in either order, after an earlier
// document or as the web view's first: every later call of the new document finds the one live
// page load it began, and the earlier document's calls are dropped.
TEST(PageLoads, ANewDocumentIsOnePageLoadWhicheverOfCommitAndFirstCallComesFirst) {
  const struct {
    const char* name;
    bool earlier_document;
    bool call_before_commit;
  } cases[] = {
      {"commit, then first call", false, false},
      {"first call, then commit", false, true},
      {"after a document: commit, then first call", true, false},
      {"after a document: first call, then commit", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageLoads pages;
    auto webview = std::make_shared<RecordingWebview>("main");
    std::shared_ptr<PageLoad> earlier;
    if (c.earlier_document) {
      pages.committed(webview);
      earlier = pages.for_call(webview, kFirst);
      ASSERT_NE(earlier, nullptr);
    }

    std::shared_ptr<PageLoad> page;
    if (c.call_before_commit) {
      page = pages.for_call(webview, kSecond);
      pages.committed(webview);
    } else {
      pages.committed(webview);
      page = pages.for_call(webview, kSecond);
    }
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->ended());
    EXPECT_EQ(page->token(), kSecond);
    for (int later = 0; later < 3; ++later) EXPECT_EQ(pages.for_call(webview, kSecond), page);
    EXPECT_EQ(pages.current(*webview), page);
    if (earlier != nullptr) {
      EXPECT_TRUE(earlier->ended());
      EXPECT_EQ(pages.for_call(webview, kFirst), nullptr);
    }
  }
}

// A web view's web process ends: its page load ends, late calls of its document are dropped,
// and the document that loads after it is a page load of its own.
TEST(PageLoads, AnEndedPageLoadDropsItsCallsAndDeliversNothing) {
  PageLoads pages;
  auto webview = std::make_shared<RecordingWebview>("main");
  pages.committed(webview);
  auto page = pages.for_call(webview, kFirst);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->deliver("E1\nx\nnull"));

  pages.ended(*webview);
  EXPECT_TRUE(page->ended());
  EXPECT_EQ(pages.current(*webview), nullptr);
  EXPECT_EQ(pages.for_call(webview, kFirst), nullptr);
  EXPECT_FALSE(page->deliver("E1\nx\nnull"));
  EXPECT_EQ(webview->scripts().size(), 1u);
  EXPECT_FALSE(page->store_body(Json("late")).has_value());

  pages.committed(webview);
  auto next = pages.for_call(webview, kSecond);
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, page);
  EXPECT_FALSE(next->ended());
}

// Calls without a token, or without a web view, belong to no page load.
TEST(PageLoads, ACallWithoutTokenOrWebviewHasNoPageLoad) {
  PageLoads pages;
  auto webview = std::make_shared<RecordingWebview>("main");
  pages.committed(webview);
  EXPECT_EQ(pages.for_call(webview, ""), nullptr);
  EXPECT_EQ(pages.for_call(nullptr, kFirst), nullptr);
  EXPECT_NE(pages.for_call(webview, kFirst), nullptr);
}

}  // namespace
}  // namespace lumex::bridge
