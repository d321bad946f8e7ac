// Any bytes as a title drawn with a bitmap font (dragged to both ends, with
// its edges faded) and as a key name.

#include <cstddef>
#include <cstdint>
#include <string>

#include "QXControls.h"
#include "QXHotKey.h"
#include "QXTextControls.h"

namespace {

// Ignores each request a control makes of its host and only lends it a blank background, so that
// the title can be drawn and dragged without a window.
class TNoHost : public qx::IQXControlHost {
 public:
  TNoHost() : FFace(64, 16) {}
  const qx::TQXBitmap32& Background() const override { return FFace; }
  void Invalidate(const qx::TRect&) override {}
  void StartAnimation(qx::TQXGraphicControl*) override {}
  void StopAnimation(qx::TQXGraphicControl*) override {}
  void CaptureMouse(qx::TQXGraphicControl*) override {}
  void ReleaseMouse(qx::TQXGraphicControl*) override {}
  void PopupMenu(const std::string&, int, int) override {}
  void SetCursor(qx::TQXCursor) override {}

 private:
  qx::TQXBitmap32 FFace;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  (void)qx::ParseKeyName(Text);
  static TNoHost Host;
  // Kept from run to run, since the font image does not depend on the input; the closing MouseUp
  // ends the drag before the next text is set.
  static qx::TQXText Title = [] {
    qx::TQXText T;
    T.Image.SetSize(150, 18);
    T.Image.Clear(qx::Color32(255, 255, 255));
    T.SetBitmapFont(true);
    return T;
  }();
  Title.SetHost(&Host);
  // The left edge lies at -3, outside the 64 by 16 surface, so painting also meets a partly hidden
  // control.
  Title.SetBounds(qx::TRect{-3, 2, 40, 8});
  Title.SetText(Text);
  qx::TQXBitmap32 Surface = Host.Background();
  Title.Paint(Surface, qx::TRect{0, 0, 64, 16});
  Title.MouseDown(qx::TQXMouseButton::Left, 0, 10, 4);
  // Far beyond either side of the surface; the title is painted after each move, while still held.
  Title.MouseMove(0, 1000, 4);
  Title.Paint(Surface, qx::TRect{0, 0, 64, 16});
  Title.MouseMove(0, -1000, 4);
  Title.Paint(Surface, qx::TRect{0, 0, 64, 16});
  Title.MouseUp(qx::TQXMouseButton::Left, 0, -1000, 4);
  return 0;
}
