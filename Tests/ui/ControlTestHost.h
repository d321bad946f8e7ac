#pragma once
// A window stand-in for the windowless controls: it records what the
// controls ask of their window and runs the animation clock tick by tick.

#include <set>
#include <string>
#include <vector>

#include "QXControls.h"

namespace qx::test {

struct TMenuRequest {
  std::string Id;
  int X = 0, Y = 0;
  bool operator==(const TMenuRequest&) const = default;
};

class TRecordingHost : public IQXControlHost {
 public:
  explicit TRecordingHost(int Width = 64, int Height = 64, TColor32 Face = Color32(10, 20, 30));

  const TQXBitmap32& Background() const override { return FFace; }
  void Invalidate(const TRect& Rect) override { Invalidated.push_back(Rect); }
  void StartAnimation(TQXGraphicControl* Control) override { Animating.insert(Control); }
  void StopAnimation(TQXGraphicControl* Control) override { Animating.erase(Control); }
  void CaptureMouse(TQXGraphicControl* Control) override { Captured = Control; }
  void ReleaseMouse(TQXGraphicControl* Control) override {
    if (Captured == Control) Captured = nullptr;
  }
  void PopupMenu(const std::string& MenuId, int X, int Y) override { Menus.push_back({MenuId, X, Y}); }
  void SetCursor(TQXCursor) override {}

  // Ticks of the clock (AnimationTickMs apart) to every registered control.
  void Tick(int Count = 1);
  bool IsAnimating(const TQXGraphicControl& Control) const { return Animating.count(const_cast<TQXGraphicControl*>(&Control)) > 0; }
  // The face with the control painted over it, as the window composes it.
  TQXBitmap32 Render(TQXGraphicControl& Control) const;
  // Adds the control to this host at the given window rectangle.
  void Place(TQXGraphicControl& Control, const TRect& Bounds);

  std::vector<TRect> Invalidated;
  std::set<TQXGraphicControl*> Animating;
  TQXGraphicControl* Captured = nullptr;
  std::vector<TMenuRequest> Menus;
  int64_t NowMs = 0;

 private:
  TQXBitmap32 FFace;
};

// A sprite sheet of solid blocks: each entry paints Rect in Colour.
struct TBlock {
  TRect Rect;
  TColor32 Colour;
};
TQXBitmap32 SolidSheet(int Width, int Height, const std::vector<TBlock>& Blocks);

}  // namespace qx::test
