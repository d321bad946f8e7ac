// Ogg Vorbis: pages, header packets, comments, and the repaginating rewrite.
#include "FuzzFile.h"
#include "QXOggTag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::TQXOggTag tag(FuzzFile(data, size));
  if (tag.Channels != 0) {
    tag.Duration();
    tag.Title = size % 2 ? std::string(300, 't') : "";  // grow or shrink the header
    tag.Artist += "a";                                   // replaces or adds an item
    tag.Track = uint16_t(tag.Track + 1);
    tag.Write();
  }
  return 0;
}
