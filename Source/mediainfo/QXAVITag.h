#pragma once
// The text chunks of the RIFF INFO vocabulary in AVI files: read from the
// INFO lists (wherever they are outside the movie data), written back as one
// LIST INFO; every other chunk and list stays.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

inline constexpr int AVIInfoCount = 40;

// The INFO identifiers in slot order; the first ten are the ones the file
// properties dialog shows.
extern const std::array<const char*, AVIInfoCount> AVIInfoIDs;
// Captions of the first ten slots ("Title", "Director", ...).
extern const std::array<const char*, 10> AVIInfoCaptions;

enum TAVIStatus : int {
  avsOK = 0,
  avsNotOpened = 1,
  avsNoHeader = 2,
  avsNotRIFF = 3,
  avsTooShort = 4,
  avsNotAVI = 5,
  avsWalkFailed = 6,
  avsWriteFailed = 8,
};

class TQXAVITag {
 public:
  explicit TQXAVITag(std::string FileName);

  bool Read();
  // Replaces every INFO list by one holding the non-empty slots; the movie
  // data and its index keep their byte positions.
  bool Write();
  bool Remove();
  void Reset();
  bool Exists() const;

  // The slot of an INFO identifier (any case); -1 when it is not one of ours.
  static int SlotOf(std::string_view ID);

  std::string FileName;
  int Status = avsOK;
  std::array<std::string, AVIInfoCount> Info;
};

}  // namespace qx
