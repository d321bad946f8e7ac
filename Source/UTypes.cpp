/*
 * Builds the default settings and the media record of an idle player, leaving whatever is not
 * assigned here to the member initialisers in the header.
 */
#include "UTypes.h"

#include "UFunctions.h"

namespace qx {

TRuntimeSettings InitialRuntimeSettings() {
  TRuntimeSettings s;
  s.ResizeBorder = 6;
  s.MouseAutoHide = 3;
  s.PlayOptions.VideoAutoHide = true;
  s.PlayOptions.TitleFormat = "%1 - %2";
  s.PlayOptions.MetadataMethod = MetadataOnLoad;
  s.PlayOptions.ShowIn = 0;
  s.AudioSettings.Volume = 100;
  // 100 is the neutral preamp; the member's own default of 0 is not.
  s.AudioSettings.Preamp = 100;
  return s;
}

TMediaInformation DefaultMediaInformation() {
  TMediaInformation info;
  info.Title = std::string(ApplicationTitle) + " " + ReleaseName;
  return info;
}

}  // namespace qx
