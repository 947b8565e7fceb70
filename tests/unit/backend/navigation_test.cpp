/*
 * Checks where an address may be opened, in the window, through the opener or nowhere, and the
 * script that hands an address over to the opener plugin.
 */
#include "backend/navigation.h"

#include <string>

#include "gtest/gtest.h"

namespace lumex::backend {
namespace {

TEST(Navigation, WindowShowsWebSchemesAndTheShellsOwnAddresses) {
  using T = NavigationTarget;
  // The shell's own schemes need the host to be exactly localhost, with no port or user name;
  // otherwise they go nowhere rather than to the opener. Text that is no address stays with the
  // window.
  const std::vector<std::pair<std::string, T>> cases = {
      {"https://a.example/", T::Window},
      {"http://127.0.0.1:1/", T::Window},
      {"about:blank", T::Window},
      {"data:text/html,x", T::Window},
      {"blob:https://a/1", T::Window},
      {"not a url", T::Window},
      {"appres://localhost/x", T::Window},
      {"bridge://localhost/", T::Window},
      {"appres://evil.example/", T::Nowhere},
      {"bridge://evil.example/plugin%3Aopener%7Copen_url", T::Nowhere},
      {"appres://localhost:1/", T::Nowhere},
      {"appres://a@localhost/", T::Nowhere},
      {"appres:///x", T::Nowhere},
      {"mailto:a@b.example", T::Opener},
      {"tel:+123", T::Opener},
      {"magnet:?xt=1", T::Opener},
      {"ssh://host/", T::Opener},
  };
  for (const auto& [url, target] : cases) EXPECT_EQ(navigation_target(url), target) << url;
}

TEST(Navigation, HandoffScriptQuotesTheAddress) {
  // The double quote and the line separator must come out as escapes, so the whole address remains
  // one string argument.
  const std::string script = open_elsewhere_script("mailto:a@b\"');alert(1)//\u2028", true);
  EXPECT_NE(script.find(R"(("mailto:a@b\"');alert(1)//\u2028", true))"), std::string::npos)
      << script;
  EXPECT_NE(script.find("plugin:opener|open_url"), std::string::npos);
}

}  // namespace
}  // namespace lumex::backend
