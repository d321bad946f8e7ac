/*
 * Checks how CopyID3v2ToID3v1 shortens fields and when it reports nothing to copy.
 */
#include <gtest/gtest.h>

#include "QXTagEditor.h"

using namespace qx;

// The copy to ID3v1 cuts by characters, never inside a UTF-8 sequence.
TEST(TagEditor, CopyToID3v1CutsCharacters) {
  std::string title;
  for (int i = 0; i < 40; ++i) title += "\xC3\xA9";  // é
  TID3v2Fields v2;
  v2.Title = title;
  v2.Year = "2024-05-01";
  v2.Track = "3/12";
  v2.Genre = "Rock";
  TID3v1Fields v1;
  ASSERT_TRUE(CopyID3v2ToID3v1(v2, v1));
  EXPECT_TRUE(v1.Present);
  // Each é takes two bytes, so 60 bytes are the 30 characters kept of 40.
  EXPECT_EQ(v1.Title, title.substr(0, 60));
  EXPECT_EQ(v1.Year, "2024");
  EXPECT_EQ(v1.Track, "3/");
  EXPECT_EQ(v1.Genre, "Rock");
  TID3v2Fields empty;
  // Present alone is not enough: with no field filled, the target stays untouched.
  empty.Present = true;
  TID3v1Fields untouched;
  EXPECT_FALSE(CopyID3v2ToID3v1(empty, untouched));
  EXPECT_FALSE(untouched.Present);
}
