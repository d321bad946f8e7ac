// skin.xml reading (description, themes, info) must survive any document.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "QXSkinReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Xml(reinterpret_cast<const char*>(Data), Size);
  // The description also lists the colour presets and reads the information
  // block, through the same code as ListColorPresets and ReadSkinInfo.
  (void)qx::ReadSkinDescription(Xml);
  (void)qx::LoadColorPreset(Xml, "copper");
  return 0;
}
