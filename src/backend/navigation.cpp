#include "backend/navigation.h"

#include <array>

#include "access/origin.h"
#include "base/json.h"
#include "base/url.h"

namespace lumex::embedded {
extern const std::string_view js_open_elsewhere;
}  // namespace lumex::embedded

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
  // The script is a function expression; it is called here with the address as a JSON string
  // (ASCII only, so no line separator in it ends the literal) and the user's part.
  std::string_view function = embedded::js_open_elsewhere;
  while (!function.empty() && (function.back() == '\n' || function.back() == ' ')) {
    function.remove_suffix(1);
  }
  std::string script(function);
  script += '(';
  script += Json(std::string(url)).dump(-1, ' ', true);
  script += by_user ? ", true);" : ", false);";
  return script;
}

}  // namespace lumex::backend
