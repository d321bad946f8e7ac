#pragma once
// The splash window: the built-in splash picture on a borderless, centred,
// black window shaped by the picture's alpha. It is shown without blocking
// the event loop and closes itself after its time.

#include "QXForms.h"

namespace qx {

class TfrmSplash : public TQXFormEx {
 public:
  static constexpr int Width = 400, Height = 190;
  static constexpr int ShowMs = 1000;
  explicit TfrmSplash(TQXFormGroup& Group);
  // Centres the window on the primary screen, shows and paints it at once,
  // and hides it after ShowMs.
  void ShowFor(int Ms = ShowMs);
};

}  // namespace qx
