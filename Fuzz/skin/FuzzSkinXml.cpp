// skin.xml reading (description, themes, info) must survive any document.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "QXSkinReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Xml(reinterpret_cast<const char*>(Data), Size);
  // The description also lists the colour presets and reads the information
  // block, through the same code as ListColorPresets and ReadSkinInfo.
  const qx::TSkinDescription Skin = qx::ReadSkinDescription(Xml);
  // Loading a preset parses the document again, a third of a run's time. A
  // document that lists none would only take the loader through the same
  // search for nothing; asking for one that is listed reaches its match.
  if (!Skin.Presets.empty()) (void)qx::LoadColorPreset(Xml, Skin.Presets[Size % Skin.Presets.size()].Id);
  return 0;
}
