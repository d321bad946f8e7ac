#pragma once
// Container detection by content: a few fixed byte positions decide the kind.

#include <string>

namespace qx {

enum TFileFormat : int {
  ffUnknown = 0,
  ffAVI = 1,
  ffWAV = 2,
  ffCDA = 3,
  ffOggVorbis = 4,
  ffOggVideo = 5,
  ffRealMedia = 6,
  ffMPEG1 = 7,
  ffMPEG2 = 8,
  ffQuickTime = 9,
  ffMatroska = 10,
  ffMPEGAudio = 11,
  ffASF = 12,
};

// The container kind of the file at Path; ffUnknown when it cannot be opened.
TFileFormat GetFileFormat(const std::string& Path);
// A short English name of a kind ("AVI", "MPEG audio", ...).
const char* FileFormatName(TFileFormat Format);

}  // namespace qx
