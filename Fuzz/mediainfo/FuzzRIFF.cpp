// RIFF files: AVI INFO (read and rewritten), WAV format, CD track descriptions.
#include "FuzzFile.h"
#include "QXAVITag.h"
#include "QXCDATag.h"
#include "QXWavTag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = FuzzFile(data, size);
  qx::TQXWavTag wav(path);
  qx::TQXCDATag cda(path);
  qx::TQXAVITag avi(path);
  if (avi.Status == qx::avsOK || avi.Status == qx::avsWalkFailed) {
    avi.Info[0] = "Title";
    avi.Write();
  }
  return 0;
}
