#include "QXShuffle.h"

#include "QXRandom.h"

namespace qx {

TQXShuffle::TQXShuffle(int first) {
  Randomize();
  if (first >= 0) {
    FHistory.push_back(first);
    FPlayed.insert(first);
    FPosition = 0;
  }
}

void TQXShuffle::Truncate(int n) {
  for (size_t i = static_cast<size_t>(n); i < FHistory.size(); ++i) FPlayed.erase(FHistory[i]);
  FHistory.resize(static_cast<size_t>(n));
  if (FPosition > n - 1) FPosition = n - 1;
}

int TQXShuffle::Next(int n) {
  if (n <= 0) return -1;
  if (n < Count()) {
    Truncate(n);
    return FHistory[static_cast<size_t>(FPosition)];
  }
  if (Count() > 0 && FPosition < Count() - 1) return FHistory[static_cast<size_t>(++FPosition)];
  if (Count() == n) return -1;  // every entry has been played
  // Here count < n and the history's members are distinct, so an index is free.
  int pick;
  do {
    pick = static_cast<int>(Random(static_cast<uint32_t>(n)));
  } while (FPlayed.count(pick));
  FHistory.push_back(pick);
  FPlayed.insert(pick);
  FPosition = Count() - 1;
  return pick;
}

int TQXShuffle::Prev() {
  if (Count() > 0 && FPosition > 0) return FHistory[static_cast<size_t>(--FPosition)];
  return -1;
}

}  // namespace qx
