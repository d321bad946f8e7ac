/*
 * Looks up compiled-in resources by name and decodes PNG pictures straight from their bytes; a
 * missing name fails before the decoder runs, with a message when Error is given.
 */
#include "QXSkinResources.h"

namespace qx {

// Generated from Resources/ by qx_embed_resources (cmake/EmbedResources.cmake).
std::string_view EmbeddedResource(std::string_view Name);

std::string_view FindResource(std::string_view Name) { return EmbeddedResource(Name); }

bool LoadPNGFromResource(TQXBitmap32& Bitmap, std::string_view Name, std::string* Error) {
  const std::string_view Data = FindResource(Name);
  if (Data.empty()) {
    if (Error) *Error = "no resource " + std::string(Name);
    return false;
  }
  return Bitmap.LoadPNGFromMemory(Data, Error);
}

}  // namespace qx
