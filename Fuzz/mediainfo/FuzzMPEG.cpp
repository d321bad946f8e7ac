// MPEG audio frames: the frame search and the variable bit rate headers.
#include "FuzzFile.h"
#include "QXMPEGAudioTag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::TQXMPEGAudioTag tag(FuzzFile(data, size));
  return tag.Duration < 0;
}
