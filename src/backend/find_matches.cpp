#include "backend/find_matches.h"

namespace lumex::backend {

FindMatches counted_matches(unsigned count, unsigned limit) {
  if (count == 0) return {};
  if (count > limit) return {1, limit, true};
  return {1, count, false};
}

FindMatches stepped(const FindMatches& matches, bool forward) {
  FindMatches next = matches;
  if (matches.total == 0) return next;
  if (forward) {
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
  if (matches.total == 0) return "No matches";
  return "Match " + std::to_string(matches.current) + " of " + (matches.more ? "more than " : "") +
         std::to_string(matches.total);
}

}  // namespace lumex::backend
