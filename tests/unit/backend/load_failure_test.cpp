// The window's own page for a load that failed: what it says, and when it promises to retry.

#include "backend/load_failure.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace lumex::backend {
namespace {

// The name is escaped as HTML text, so its angle brackets and ampersand come out as entities,
// while the image address appears unchanged in the src attribute. The sentence names the host, not
// the whole address, and the page has a Retry button without any script element.
TEST(LoadFailure, PageNamesTheApplicationAndWhatFailedAndOffersRetry) {
  const LoadFailure failure{"PAVIN <&>", "data:image/png;base64,AA==", "https://live.pavin.app/",
                            LoadFailureKind::HostNotFound};
  const std::string page = load_failure_page(failure);
  EXPECT_NE(page.find("<h1>PAVIN &lt;&amp;&gt;</h1>"), std::string::npos);
  EXPECT_NE(page.find("src=\"data:image/png;base64,AA==\""), std::string::npos);
  EXPECT_NE(page.find("The address live.pavin.app could not be found."), std::string::npos);
  EXPECT_NE(page.find(">Retry</button>"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST(LoadFailure, EveryKindHasItsOwnSentence) {
  std::vector<std::string> texts;
  for (auto kind :
       {LoadFailureKind::HostNotFound, LoadFailureKind::CannotConnect, LoadFailureKind::TimedOut,
        LoadFailureKind::NotSecure, LoadFailureKind::Other}) {
    texts.push_back(load_failure_text({"A", "", "http://127.0.0.1:1/x", kind}));
    EXPECT_NE(texts.back().find("127.0.0.1"), std::string::npos) << texts.back();
  }
  // Sorting puts equal sentences side by side, so unique() returns the end only if no two kinds
  // share one.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());
}

TEST(LoadFailure, RetriesBackOffToAMinute) {
  std::vector<long> delays;
  // Attempts count from 1 and the delay doubles each time: attempt 5 waits 32, attempt 6 would
  // wait 64 but is held at 60, as are the later ones.
  for (int attempt = 1; attempt <= 9; ++attempt) delays.push_back(retry_delay(attempt).count());
  EXPECT_EQ(delays, (std::vector<long>{2, 4, 8, 16, 32, 60, 60, 60, 60}));
}

TEST(LoadFailure, ARefusedCertificateSaysWhyAndPromisesNoRetry) {
  struct Case {
    CertificateFault fault;
    const char* reason;
  };
  const Case cases[] = {
      {CertificateFault::UnknownIssuer, "not signed by an authority this computer trusts"},
      {CertificateFault::Expired, "has expired"},
      {CertificateFault::NotYetValid, "not valid yet"},
      {CertificateFault::WrongHost, "made out to another name"},
      {CertificateFault::Revoked, "has been revoked"},
      {CertificateFault::Insecure, "no longer safe"},
      {CertificateFault::Other, "could not be verified"},
  };
  for (const Case& c : cases) {
    // The fault is the last field and may be left out, as the other tests do; here it picks the
    // reason given after the common opening sentence.
    const LoadFailure failure{"A", "", "https://live.pavin.app/", LoadFailureKind::NotSecure,
                              c.fault};
    const std::string text = load_failure_text(failure);
    EXPECT_NE(text.find("The connection to live.pavin.app is not secure"), std::string::npos);
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    const std::string page = load_failure_page(failure);
    // The page must agree with retries_by_itself(): no promise for a refused certificate, but the
    // button stays so the user can still try by hand.
    EXPECT_EQ(page.find("try again by itself"), std::string::npos);
    EXPECT_NE(page.find(">Retry</button>"), std::string::npos);
  }
  EXPECT_FALSE(retries_by_itself(LoadFailureKind::NotSecure));
  EXPECT_TRUE(retries_by_itself(LoadFailureKind::CannotConnect));
  EXPECT_NE(load_failure_page({"A", "", "https://a/", LoadFailureKind::TimedOut})
                .find("It will try again by itself."),
            std::string::npos);
}

}  // namespace
}  // namespace lumex::backend
