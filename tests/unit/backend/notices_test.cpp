// What only the application's pages may do: desktop notifications and the load progress line.

#include <optional>
#include <string>

#include "backend/load_progress.h"
#include "backend/notification_policy.h"
#include "gtest/gtest.h"

namespace lumex::backend {
namespace {

// Wraps the parsed address in an optional because the functions under test take an application
// address that may be absent. The text must parse, as no error is checked here.
std::optional<Url> location(const char* text) { return Url::parse(text).value(); }

// Notifications and the load progress line are both for the application's own pages alone.
TEST(ApplicationPages, NotifyAndShowLoadProgressAlone) {
  const struct {
    const char* app;
    const char* address;
    bool own;
  } rows[] = {
      {"https://live.pavin.app/", "https://live.pavin.app", true},  // an origin, as the engine
      {"https://live.pavin.app/", "https://live.pavin.app/chat?room=1", true},
      {"https://live.pavin.app/", "https://LIVE.pavin.app:443/", true},
      {"https://live.pavin.app/", "appres://localhost/index.html", true},
      {"https://live.pavin.app/", "http://live.pavin.app", false},
      {"https://live.pavin.app/", "https://live.pavin.app:8443", false},
      {"https://live.pavin.app/", "https://pavin.app", false},
      {"https://live.pavin.app/", "https://live.pavin.app.evil.example", false},
      {"https://live.pavin.app/", "https://evil.example\\@live.pavin.app/", false},
      {"https://live.pavin.app/", "null", false},  // an opaque origin (sandboxed frame)
      {"https://live.pavin.app/", "data:text/html,hi", false},
      {"https://live.pavin.app/", "about:blank", false},
      {"https://live.pavin.app/", "", false},
      {"http://127.0.0.1:47801/", "http://127.0.0.1:47801", true},
      {"http://127.0.0.1:47801/", "http://127.0.0.1:47802", false},
      {"http://127.0.0.1:47801/", "http://localhost:47801", false},
  };
  // One table serves both functions, so a change to the rule in one of them alone fails here.
  for (const auto& row : rows) {
    EXPECT_EQ(may_notify(row.address, location(row.app)), row.own) << row.address;
    EXPECT_EQ(shows_load_progress(row.address, location(row.app)), row.own) << row.address;
  }
}

}  // namespace
}  // namespace lumex::backend
