// skin.xml reading (description, themes, info) must survive any document, and
// rendering a read description from the built-in pictures must stay in bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "QXSkinPreview.h"
#include "QXSkinReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Xml(reinterpret_cast<const char*>(Data), Size);
  const qx::TSkinDescription Skin = qx::ReadSkinDescription(Xml);
  (void)qx::LoadColorPreset(Xml, "copper");
  (void)qx::ListColorPresets(Xml);
  qx::TSkinInfo Info;
  (void)qx::ReadSkinInfo(Xml, Info);
  const qx::TSkinLocation Base = qx::LocateSkin("Base", true);
  for (size_t W = 0; W < qx::SkinWindowCount; ++W) {
    qx::TPreviewRequest Request;
    Request.Window = qx::TSkinWindowId(W);
    Request.Width = 300;
    Request.Height = 200;
    qx::TPreview Preview;
    std::string Error;
    qx::RenderSkinWindow(Base, Skin, Request, Preview, Error);
  }
  return 0;
}
