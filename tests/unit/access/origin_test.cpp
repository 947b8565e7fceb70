/*
 * Sorts page addresses into local and remote, given an optional frontend address. A row's frontend
 * is parsed first, then the raw address goes to classify_origin together with it, and a remote
 * result must hand that address back unchanged. The table covers the frontend's own host, the two
 * built-in schemes, look-alike addresses and text that is no address.
 */
#include "access/origin.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace lumex::access {
namespace {

struct OriginCase {
  const char* frontend;  // nullptr: no frontend address
  const char* address;
  bool local;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OriginCase. The null check is needed because streaming a null character pointer is undefined.
void PrintTo(const OriginCase& c, std::ostream* os) {
  *os << (c.frontend != nullptr ? c.frontend : "(none)") << " <- " << c.address;
}

class Classify : public ::testing::TestWithParam<OriginCase> {};

TEST_P(Classify, LocalOrRemoteCarryingTheAddress) {
  const OriginCase& c = GetParam();
  // Stays empty for a null frontend, which is how the rows without a frontend address reach
  // classify_origin.
  std::optional<Url> frontend;
  if (c.frontend != nullptr) {
    auto parsed = Url::parse(c.frontend);
    // A frontend must at least parse. The mailto row passes this check too, and is then expected
    // to be remote even when the address is identical to it.
    ASSERT_TRUE(parsed.ok()) << c.frontend;
    frontend = *parsed;
  }
  const Origin origin = classify_origin(c.address, frontend);
  if (c.local) {
    EXPECT_EQ(origin.kind, Origin::Kind::Local) << c.address;
  } else {
    EXPECT_EQ(origin.kind, Origin::Kind::Remote) << c.address;
    // The text comes back as given, with no normalizing, even when it is empty or "null".
    EXPECT_EQ(origin.url, c.address);
  }
}

// Names no port, so the https default of 443 applies: ":443/x" is local, while ":80/" and ":8443/"
// are remote.
constexpr const char* kApp = "https://live.pavin.app/";
// Carries an explicit port, so an address that leaves the port out means 80 and does not match
// 47801.
constexpr const char* kLoopback = "http://127.0.0.1:47801/";

INSTANTIATE_TEST_SUITE_P(
    Table, Classify,
    ::testing::Values(
        // The remote application's host: any path, query, fragment or credentials.
        OriginCase{kApp, "https://live.pavin.app/", true},
        OriginCase{kApp, "https://live.pavin.app/deep/page?q=1#top", true},
        OriginCase{kApp, "https://live.pavin.app", true},
        OriginCase{kApp, "https://live.pavin.app:443/x", true},
        OriginCase{kApp, "https://user:pw@live.pavin.app/", true},
        OriginCase{kApp, "HTTPS://LIVE.Pavin.App/", true},
        // Another port, host or scheme.
        OriginCase{kApp, "https://live.pavin.app:8443/", false},
        OriginCase{kApp, "https://live.pavin.app:80/", false},
        OriginCase{kApp, "https://other.app/", false},
        OriginCase{kApp, "https://pavin.app/", false},
        OriginCase{kApp, "https://live.pavin.app.evil.example/", false},
        OriginCase{kApp, "https://evil.example/https://live.pavin.app/", false},
        OriginCase{kApp, "https://live.pavin.app@evil.example/", false},
        OriginCase{kApp, "https://evil.example#@live.pavin.app/", false},
        OriginCase{kApp, "https://evil.example?@live.pavin.app/", false},
        OriginCase{kApp, "https://evil.example\\@live.pavin.app/", false},
        OriginCase{kApp, "http://live.pavin.app/", false},
        OriginCase{kApp, "wss://live.pavin.app/", false},
        OriginCase{kApp, "file:///etc/passwd", false},
        OriginCase{kApp, "data:text/html,<p>hi</p>", false}, OriginCase{kApp, "about:blank", false},
        // The shell's own addresses, and nothing else on its schemes.
        OriginCase{kApp, "appres://localhost/index.html", true},
        OriginCase{kApp, "appres://localhost", true},
        OriginCase{kApp, "APPRES://localhost/?q#f", true},
        OriginCase{kApp, "bridge://localhost/plugin%3Awindow%7Ctitle", true},
        OriginCase{kApp, "appres://elsewhere/", false},
        OriginCase{kApp, "bridge://evil.example/plugin%3Awindow%7Ctitle", false},
        OriginCase{kApp, "bridge://127.0.0.1/", false},
        OriginCase{kApp, "appres://localhost:8080/", false},
        OriginCase{kApp, "bridge://localhost:0/", false},
        OriginCase{kApp, "appres://user@localhost/", false},
        OriginCase{kApp, "appres://localhost@evil.example/", false},
        OriginCase{kApp, "appres://LOCALHOST/", false},
        OriginCase{kApp, "appres://local%68ost/", false},
        OriginCase{kApp, "appres://localhost./", false},
        OriginCase{kApp, "appres://localhost\\@evil.example/", false},
        OriginCase{kApp, "appres:///index.html", false},
        OriginCase{kApp, "appres:localhost", false}, OriginCase{kApp, "appres:/localhost/x", false},
        // Not an address at all (an opaque Origin header is "null").
        OriginCase{kApp, "null", false}, OriginCase{kApp, "", false},
        OriginCase{kApp, "not a url", false},
        OriginCase{kApp, "https://live.pavin.app:99999/", false},
        // An explicit port in the frontend address must be matched exactly.
        OriginCase{kLoopback, "http://127.0.0.1:47801/scenario.html", true},
        OriginCase{kLoopback, "http://127.0.0.1:47802/", false},
        OriginCase{kLoopback, "http://127.0.0.1/", false},
        OriginCase{kLoopback, "http://localhost:47801/", false},
        // Without a frontend address the asset address is the base.
        OriginCase{nullptr, "appres://localhost/a", true},
        OriginCase{nullptr, "appres://elsewhere/a", false},
        OriginCase{nullptr, "https://live.pavin.app/", false},
        // A frontend address that cannot serve as a base admits nothing by itself.
        OriginCase{"mailto:someone@pavin.app", "mailto:someone@pavin.app", false}));

}  // namespace
}  // namespace lumex::access
