// Embedded pictures: the whole file path (ID3v2 or Ogg, by content), then the
// input as one picture frame of each version, as a FLAC picture block, and as
// base64 text of one.
#include "FuzzFile.h"
#include "QXCoverArt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qx::TEmbeddedPicture picture;
  qx::ReadEmbeddedPicture(FuzzFile(data, size), picture);
  qx::ParseID3Picture(bytes, false, picture);
  qx::ParseID3Picture(bytes, true, picture);
  qx::ParseFLACPicture(bytes, picture);
  std::string block;
  if (qx::DecodeBase64(bytes, block)) qx::ParseFLACPicture(block, picture);
  qx::PictureExtension(picture.Data);
  return 0;
}
