/*
 * Writes the sentences and HTML pages that stand in for a page that failed to load or whose
 * process ended. load_failure_page() and page_stopped_page() each choose a note and a button, get
 * their sentence from the matching text function, and hand it all to notice_page(), which lays out
 * both. The text functions return plain, unescaped text; escaping happens once, in notice_page().
 * retry_delay() stands apart and only computes the wait between attempts. No state is kept between
 * calls.
 */
#include "backend/load_failure.h"

#include <algorithm>

#include "backend/markup.h"
#include "base/url.h"
#include "platform/translation.h"

namespace lumex::backend {

namespace {

std::string host_of(std::string_view address) {
  if (auto url = Url::parse(address); url && url->host() && !url->host()->empty()) {
    return *url->host();
  }
  return std::string(address);
}

// A page of the window's own: the application's name and mark, a sentence, a note and one button
// that reloads (the page is shown under the address it stands for, so that loads it again).
struct NoticePage {
  // The two references point into the caller's failure or stop record, so a NoticePage must not
  // outlive it; here each one is a temporary that lasts for a single notice_page() call. `text` is
  // held by value because it comes from a function's returned string.
  const std::string& app_name;
  const std::string& mark_uri;
  // This and `button_id` go into the markup unescaped, so they must stay fixed identifiers such as
  // "failure" or "retry".
  const char* text_id;
  std::string text;
  const char* note;
  const char* button_id;
  const char* button;
  bool focus_button;
};

// Joins the page from fixed markup and escaped values. A new field holding text or an address
// needs escape_markup() too, or a character such as < or " in it would change the markup.
std::string notice_page(const NoticePage& notice) {
  const std::string name = escape_markup(notice.app_name);
  std::string page =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + name +
      "</title><style>"
      "html{height:100%}body{margin:0;min-height:100%;display:flex;align-items:center;"
      "justify-content:center;font:15px/1.5 system-ui,sans-serif;color:#222;background:#f6f6f6}"
      "main{max-width:30em;padding:2em;text-align:center}img{width:96px;height:96px}"
      "h1{font-size:1.4em;margin:.5em 0}button{font:inherit;padding:.4em 1.6em;margin-top:1em}"
      "@media (prefers-color-scheme:dark){body{color:#eee;background:#222}}"
      "</style></head><body><main>";
  // Without an icon the image is left out altogether. Its alt text is empty because the heading
  // below already gives the name.
  if (!notice.mark_uri.empty()) {
    page += "<img alt=\"\" src=\"";
    page += escape_markup(notice.mark_uri);
    page += "\">";
  }
  page += "<h1>" + name + "</h1><p id=\"";
  page += notice.text_id;
  page += "\">";
  page += escape_markup(notice.text);
  page += "</p><p>";
  page += escape_markup(notice.note);  // translations are text too
  page += "</p><button id=\"";
  page += notice.button_id;
  // Both branches also close the quote of the id attribute: "retry" unfocused gives id="retry",
  // and "reload" focused gives id="reload" autofocus.
  page += notice.focus_button ? "\" autofocus" : "\"";
  page += " onclick=\"location.reload()\">";
  page += escape_markup(notice.button);
  page += "</button></main></body></html>";
  return page;
}

// Gives the second sentence of a certificate failure. `Other`, and any value without a case of its
// own, ends at the general sentence after the switch.
const char* certificate_text(CertificateFault fault) {
  switch (fault) {
    case CertificateFault::UnknownIssuer:
      return platform::tr(
          "Its certificate is not signed by an authority this computer trusts; it may be "
          "self-signed.");
    case CertificateFault::Expired:
      return platform::tr("Its certificate has expired.");
    case CertificateFault::NotYetValid:
      return platform::tr("Its certificate is not valid yet; check this computer's date and time.");
    case CertificateFault::WrongHost:
      return platform::tr("Its certificate was made out to another name.");
    case CertificateFault::Revoked:
      return platform::tr("Its certificate has been revoked.");
    case CertificateFault::Insecure:
      return platform::tr("Its certificate is signed in a way that is no longer safe.");
    case CertificateFault::Other:
      break;
  }
  return platform::tr("Its certificate could not be verified.");
}

}  // namespace

// load_failure_page() picks its note by this rule, so the page promises another try only for the
// kinds accepted here.
bool retries_by_itself(LoadFailureKind kind) { return kind != LoadFailureKind::NotSecure; }

std::string load_failure_text(const LoadFailure& failure) {
  const std::string host = host_of(failure.address);
  switch (failure.kind) {
    case LoadFailureKind::HostNotFound:
      return platform::fill(
          platform::tr(
              "The address {host} could not be found. Check the connection to the network."),
          {{"host", host}});
    case LoadFailureKind::CannotConnect:
      return platform::fill(
          platform::tr(
              "The server at {host} could not be reached. Check the connection to the network."),
          {{"host", host}});
    case LoadFailureKind::TimedOut:
      return platform::fill(platform::tr("The server at {host} took too long to answer."),
                            {{"host", host}});
    case LoadFailureKind::NotSecure:
      // The sentence and the reason are translated apart and joined by a space. For an expired
      // certificate at example.org the English reads "The connection to example.org is not secure,
      // so the page was not loaded. Its certificate has expired."
      return platform::fill(platform::tr("The connection to {host} is not secure, so the page "
                                         "was not loaded."),
                            {{"host", host}}) +
             " " + certificate_text(failure.certificate);
    case LoadFailureKind::Other:
      break;
  }
  return platform::fill(platform::tr("The page at {host} could not be loaded."), {{"host", host}});
}

std::string load_failure_page(const LoadFailure& failure) {
  const char* note = retries_by_itself(failure.kind)
                         ? platform::tr("It will try again by itself.")
                         : platform::tr("Choose Retry once the connection can be trusted.");
  // The values follow the field order of NoticePage. The last one leaves Retry without the focus.
  return notice_page({failure.app_name, failure.mark_uri, "failure", load_failure_text(failure),
                      note, "retry", platform::tr("Retry"), false});
}

std::string page_stopped_text(const PageStopped& stopped) {
  // TRANSLATORS: {name} is the application's name, PAVIN.
  return platform::fill(stopped.out_of_memory
                            ? platform::tr("{name} used too much memory and was stopped.")
                            : platform::tr("{name} stopped unexpectedly."),
                        {{"name", stopped.app_name}});
}

std::string page_stopped_page(const PageStopped& stopped) {
  // `reloading` decides both the note and the focus, so the button is focused just when the page
  // says it waits.
  const char* note = stopped.reloading
                         ? platform::tr("It is being loaded again.")
                         : platform::tr(
                               "It stopped several times within a minute, so it waits "
                               "for you.");
  // While it waits, Enter chooses Reload.
  return notice_page({stopped.app_name, stopped.mark_uri, "stopped", page_stopped_text(stopped),
                      note, "reload", platform::tr("Reload"), !stopped.reloading});
}

std::chrono::seconds retry_delay(int attempt) {
  // Attempts below 1 count as the first and those above 7 as the seventh, which keeps the shift
  // between 0 and 6 however long the retries go on.
  const int exponent = std::clamp(attempt, 1, 7) - 1;
  // Attempts 1 to 5 wait 2, 4, 8, 16 and 32 seconds; the sixth would be 64 and is cut to 60, as
  // are all later ones.
  return std::chrono::seconds(std::min(60, 2 << exponent));
}

}  // namespace lumex::backend
