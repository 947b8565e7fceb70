#include "platform/linux/notify_arguments.h"

#include <glib.h>

#include <memory>

#include "platform/linux/glib_owners.h"

namespace lumex::platform::freedesktop {

namespace {

// The bus carries only valid UTF-8 and its strings end at the first NUL: each bad byte and each
// NUL becomes U+FFFD, so nothing after one is lost and nothing slips past the checks.
std::string valid_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t start = 0;;) {
    const std::size_t nul = text.find('\0', start);
    const std::string_view part =
        text.substr(start, nul == std::string_view::npos ? nul : nul - start);
    const GTextPtr valid(g_utf8_make_valid(part.data(), static_cast<gssize>(part.size())));
    out += valid.get();
    if (nul == std::string_view::npos) return out;
    out += "\uFFFD";
    start = nul + 1;
  }
}

bool blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

NotifyArguments notify_arguments(const DesktopNotice& notice, const NotifierIdentity& identity,
                                 bool service_reads_markup) {
  NotifyArguments arguments;
  arguments.app_name = valid_text(identity.app_name);
  arguments.app_icon = valid_text(identity.identifier);
  // A service shows nothing useful for an empty headline: the application's name stands in.
  arguments.summary = valid_text(blank(notice.title) ? identity.app_name : notice.title);
  arguments.body = valid_text(notice.body);
  if (service_reads_markup) {
    const GTextPtr escaped(
        g_markup_escape_text(arguments.body.data(), static_cast<gssize>(arguments.body.size())));
    arguments.body = escaped.get();
  }
  arguments.actions = {std::string(kDefaultAction), "Open"};
  // Names the desktop entry, so the desktop shows the notification as the application's.
  if (!arguments.app_icon.empty())
    arguments.hints.emplace_back("desktop-entry", arguments.app_icon);
  return arguments;
}

}  // namespace lumex::platform::freedesktop
