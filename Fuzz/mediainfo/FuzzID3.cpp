// ID3v1 and ID3v2 tags: reading, then writing back and removing.
#include "FuzzFile.h"
#include "QXID3Tag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = FuzzFile(data, size);
  qx::TQXID3v2Tag v2(path);
  qx::TQXID3v1Tag v1(path);
  if (v2.Size > 0) {
    v2.Title += "x";
    v2.Write();
    v2.Remove();
  }
  if (v1.Read()) v1.Remove();
  return 0;
}
