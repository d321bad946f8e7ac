// Shuffle order: permutations without repeats, history walks, shrinking lists.

#include "QXShuffle.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace qx;

// Every index comes once, then shuffle play ends.
TEST(Shuffle, DrawsAPermutationThenEnds) {
  TQXShuffle shuffle(-1);
  EXPECT_EQ(shuffle.Prev(), -1);
  std::vector<int> drawn;
  for (int i = 0; i < 50; ++i) drawn.push_back(shuffle.Next(50));
  std::sort(drawn.begin(), drawn.end());
  for (int i = 0; i < 50; ++i) EXPECT_EQ(drawn[i], i);
  EXPECT_EQ(shuffle.Next(50), -1);
  EXPECT_EQ(shuffle.Next(0), -1);
}

// The entry playing at creation counts as played and is where Prev returns to.
TEST(Shuffle, TheFirstEntryCountsAsPlayed) {
  TQXShuffle shuffle(1);
  const int a = shuffle.Next(3);
  EXPECT_EQ(shuffle.Prev(), 1);
  EXPECT_EQ(shuffle.Next(3), a);
  const int b = shuffle.Next(3);
  EXPECT_EQ(std::min(a, b), 0);
  EXPECT_EQ(std::max(a, b), 2);
  EXPECT_EQ(shuffle.Next(3), -1);
}

// Going back and forth replays the history before anything new is drawn.
TEST(Shuffle, NextAfterPrevReplaysTheHistory) {
  TQXShuffle shuffle(-1);
  const int a = shuffle.Next(10);
  const int b = shuffle.Next(10);
  const int c = shuffle.Next(10);
  EXPECT_EQ(shuffle.Prev(), b);
  EXPECT_EQ(shuffle.Prev(), a);
  EXPECT_EQ(shuffle.Prev(), -1);
  EXPECT_EQ(shuffle.Next(10), b);
  EXPECT_EQ(shuffle.Next(10), c);
  EXPECT_EQ(shuffle.Count(), 3);
  const int d = shuffle.Next(10);
  EXPECT_TRUE(d != a && d != b && d != c);
}

// A list that shrank below the history cuts it and answers from the clamped position.
TEST(Shuffle, AShrunkListTruncatesTheHistory) {
  TQXShuffle shuffle(-1);
  std::vector<int> drawn;
  for (int i = 0; i < 4; ++i) drawn.push_back(shuffle.Next(5));
  EXPECT_EQ(shuffle.Next(2), drawn[1]);
  EXPECT_EQ(shuffle.Count(), 2);
  EXPECT_EQ(shuffle.Position(), 1);
}
