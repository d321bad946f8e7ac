// ID3v1 and ID3v2 tags: reading, then writing back and removing.
#include "FuzzFile.h"
#include "QXID3Tag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = FuzzFile(data, size);
  qx::TQXID3v2Tag v2(path);
  qx::TQXID3v1Tag v1(path);
  if (v2.Size > 0) {
    // An edit in place, one that replaces or adds a frame, one that removes frames.
    v2.Title += "x";
    v2.Comment += "c";
    v2.Artist.clear();
    v2.Write();
    v2.Remove();
  }
  if (v1.Read()) {
    v1.GenreId = size % 2 ? v1.GenreId : qx::ID3v1NoGenre;
    v1.Write();
    v1.Remove();
  }
  return 0;
}
