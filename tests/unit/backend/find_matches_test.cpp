// The find bar's count: which match of how many, as shown and as spoken.

#include "backend/find_matches.h"

#include "gtest/gtest.h"

namespace lumex::backend {
namespace {

TEST(FindMatches, ANewSearchSelectsTheFirstMatch) {
  EXPECT_EQ(counted_matches(3), (FindMatches{1, 3, false}));
  EXPECT_EQ(counted_matches(0), (FindMatches{0, 0, false}));
  // The engine reports a count past the limit it was given as the largest unsigned number.
  EXPECT_EQ(counted_matches(~0U, 1000), (FindMatches{1, 1000, true}));
  EXPECT_EQ(counted_matches(1000, 1000), (FindMatches{1, 1000, false}));
}

TEST(FindMatches, StepsGoRoundBothWays) {
  FindMatches matches = counted_matches(3);
  std::vector<unsigned> forward;
  for (int i = 0; i < 4; ++i) forward.push_back((matches = stepped(matches, true)).current);
  EXPECT_EQ(forward, (std::vector<unsigned>{2, 3, 1, 2}));
  std::vector<unsigned> back;
  for (int i = 0; i < 3; ++i) back.push_back((matches = stepped(matches, false)).current);
  EXPECT_EQ(back, (std::vector<unsigned>{1, 3, 2}));
  // Nothing found: a step stays at none.
  EXPECT_EQ(stepped(counted_matches(0), true), counted_matches(0));
  EXPECT_EQ(stepped(counted_matches(0), false), counted_matches(0));
}

TEST(FindMatches, CountTexts) {
  const struct {
    FindMatches matches;
    const char* shown;
    const char* spoken;
  } rows[] = {
      {{2, 3, false}, "2/3", "Match 2 of 3"},
      {{0, 0, false}, "0/0", "No matches"},
      {{1, 1, false}, "1/1", "Match 1 of 1"},
      {{7, 1000, true}, "7/1000+", "Match 7 of more than 1000"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(match_count_text(row.matches), row.shown);
    EXPECT_EQ(match_count_spoken(row.matches), row.spoken);
  }
}

}  // namespace
}  // namespace lumex::backend
