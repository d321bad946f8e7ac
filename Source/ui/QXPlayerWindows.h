#pragma once
// The player's skinned windows together: the main window (the group's
// leader), the equaliser and the playlist window, and the skin that fills
// them. The application builds its start-up on this.

#include "QXForms.h"
#include "UEqualizer.h"
#include "USkin.h"

namespace qx {

class TQXPlayerWindows {
 public:
  explicit TQXPlayerWindows(IQXSkinOwner* Owner = nullptr);
  TQXFormGroup Group;
  TQXFormEx Main{Group};
  TfrmEqualizer Equalizer{Group};
  TQXFormEx Playlist{Group};
  TQXSkin Skin;
  // Main at the top left of the primary screen's work area with the
  // equaliser docked below it and the playlist below that, all shown.
  void ShowDocked();
};

// On a Wayland session with X available the skinned windows run through
// XWayland, which gives them the global positions docking needs; a platform
// the user chose is kept. Call before the QApplication is made.
void PreferX11Platform();

}  // namespace qx
