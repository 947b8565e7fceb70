#pragma once
// Which match of how many the find bar shows. The engine counts the matches of a search and
// moves between them; which of them is selected is counted here, from the steps the bar asked
// for (a new search selects the first match after the place the page is at).

#include <string>

namespace lumex::backend {

struct FindMatches {
  unsigned current = 0;  // 1-based; 0 with no match
  unsigned total = 0;
  bool more = false;  // more than `total`, the most the engine was asked to count
  friend bool operator==(const FindMatches&, const FindMatches&) = default;
};

// The most matches the engine counts of one search.
inline constexpr unsigned kMostCountedMatches = 1000;

// A new search found `count` matches (counts above `limit`, as the engine reports them, mean
// "more than `limit`"); the first one is selected.
FindMatches counted_matches(unsigned count, unsigned limit = kMostCountedMatches);

// One step to the next or the previous match, round from the last to the first and back.
FindMatches stepped(const FindMatches& matches, bool forward);

// The count as the bar shows it: "2/3", "0/0", "2/1000+".
std::string match_count_text(const FindMatches& matches);

// The count as a screen reader says it: "Match 2 of 3", "No matches", "Match 2 of more than
// 1000".
std::string match_count_spoken(const FindMatches& matches);

}  // namespace lumex::backend
