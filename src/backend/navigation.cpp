/*
 * Sorts an address by its parsed scheme into one of three destinations, and writes the script that
 * hands an address to the opener from inside the page. The two functions share no state: the first
 * only classifies, and the second builds text that has no effect until the page runs it.
 */
#include "backend/navigation.h"

#include <array>

#include "access/origin.h"
#include "base/json.h"
#include "base/url.h"

namespace lumex::backend {

NavigationTarget navigation_target(std::string_view url) {
  constexpr std::array<std::string_view, 6> kWeb = {"http", "https", "about",
                                                    "data", "blob",  "file"};
  auto parsed = Url::parse(url);
  if (!parsed) return NavigationTarget::Window;  // the engine reports what it cannot parse itself
  // Every address on a shell scheme is settled here, so none of them can fall through to the
  // opener.
  if (access::on_shell_scheme(*parsed)) {
    return access::is_shell_address(url) ? NavigationTarget::Window : NavigationTarget::Nowhere;
  }
  for (std::string_view scheme : kWeb) {
    if (parsed->scheme() == scheme) return NavigationTarget::Window;
  }
  return NavigationTarget::Opener;
}

std::string open_elsewhere_script(std::string_view url, bool by_user) {
  // Dumped as an ASCII-only JSON string, so quotes, backslashes and line breaks in the address
  // stay inside the script's string literal.
  const std::string quoted = Json(std::string(url)).dump(-1, ' ', true);
  return "(function (url, byUser) {\n"
         "  function refused(reason) {\n"
         "    console.warn('Not opened: ' + url + (reason ? ' (' + reason + ')' : ''));\n"
         "  }\n"
         "  if (!byUser) return refused('no click or key of the user led to it');\n"
         "  var internals = window.__LUMEX_INTERNALS__;\n"
         "  if (!internals || typeof internals.invoke !== 'function') return refused('');\n"
         "  try {\n"
         "    Promise.resolve(internals.invoke('plugin:opener|open_url', { url: url }))\n"
         "      .catch(refused);\n"
         "  } catch (error) {\n"
         "    refused(error);\n"
         "  }\n"
         "})(" +
         quoted + (by_user ? ", true);" : ", false);");
}

}  // namespace lumex::backend
