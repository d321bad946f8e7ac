// Ogg Vorbis: pages, header packets, comments, and the repaginating rewrite.
#include "FuzzFile.h"
#include "QXOggTag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::TQXOggTag tag(FuzzFile(data, size));
  if (tag.Channels != 0) {
    tag.Duration();
    tag.Title = size % 2 ? std::string(300, 't') : "";  // grow or shrink the header
    tag.Write();
  }
  return 0;
}
