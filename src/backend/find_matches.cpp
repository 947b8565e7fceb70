/*
 * Tracks the find bar's position by arithmetic alone: a search's count becomes a FindMatches, each
 * step returns a moved copy, and two functions turn that state into shown or spoken text.
 */
#include "backend/find_matches.h"

#include "platform/translation.h"

namespace lumex::backend {

FindMatches counted_matches(unsigned count, unsigned limit) {
  if (count == 0) return {};
  // With a limit of 1000, a count of 1001 gives 1 of 1000 and `more`, while exactly 1000 is still
  // an exact total.
  if (count > limit) return {1, limit, true};
  return {1, count, false};
}

FindMatches stepped(const FindMatches& matches, bool forward) {
  FindMatches next = matches;
  if (matches.total == 0) return next;
  if (forward) {
    // With a total of 5, match 5 steps forward to 1, and match 1 steps back to 5.
    next.current = matches.current >= matches.total ? 1 : matches.current + 1;
  } else {
    next.current = matches.current <= 1 ? matches.total : matches.current - 1;
  }
  return next;
}

std::string match_count_text(const FindMatches& matches) {
  return std::to_string(matches.current) + "/" + std::to_string(matches.total) +
         (matches.more ? "+" : "");
}

std::string match_count_spoken(const FindMatches& matches) {
  if (matches.total == 0) return platform::tr("No matches");
  // The total, not the current match, chooses the plural form.
  const auto total = static_cast<unsigned long>(matches.total);
  // TRANSLATORS: what a screen reader says of the find bar's count, such as "Match 2 of 5".
  const char* text = matches.more ? platform::tr_n("Match {current} of more than {total}",
                                                   "Match {current} of more than {total}", total)
                                  : platform::tr_n("Match {current} of {total}",
                                                   "Match {current} of {total}", total);
  return platform::fill(text, {{"current", std::to_string(matches.current)},
                               {"total", std::to_string(matches.total)}});
}

}  // namespace lumex::backend
