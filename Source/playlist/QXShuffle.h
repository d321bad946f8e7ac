#pragma once
// The order of shuffle play: the history of entry indexes played while shuffle
// is on and the position in it. "Previous" walks back through the history,
// "next" after "previous" replays it forwards, and new picks never repeat an
// entry until every entry has been played; then Next answers -1.
//
// The history holds indexes, not entries; it is cut only when the list has
// shrunk below its length. An index that no longer names an entry is refused
// by TQXPlaylist::SetCurrentItem, and the caller asks again.

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace qx {

class TQXShuffle {
 public:
  // First: the entry playing when shuffle is switched on (-1 for none); it
  // counts as played.
  explicit TQXShuffle(int First);

  // The next entry of a list of N entries, or -1 when there is none.
  int Next(int N);
  // The entry before the current one in the history, or -1.
  int Prev();

  int Count() const { return static_cast<int>(FHistory.size()); }
  int Position() const { return FPosition; }

 private:
  void Truncate(int N);
  std::vector<int> FHistory;
  std::unordered_set<int> FPlayed;  // the history's members, for the draw
  int FPosition = -1;
};

}  // namespace qx
