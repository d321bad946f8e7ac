#pragma once
// The player's skinned windows together: the main window (the group's
// leader), the equaliser and the playlist window with its list view, and the
// skin that fills them. The application builds its start-up on this.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QXForms.h"
#include "QXPlaylistView.h"
#include "UEqualizer.h"
#include "USkin.h"

namespace qx {

class TQXPlayerWindows {
 public:
  // List is the playlist the list view shows; without one the windows keep
  // an empty list of their own (renders, benchmarks).
  explicit TQXPlayerWindows(IQXSkinOwner* Owner = nullptr, TQXPlaylist* List = nullptr);
  ~TQXPlayerWindows();
  TQXFormGroup Group;
  TQXFormEx Main{Group};
  TfrmEqualizer Equalizer{Group};
  TQXFormEx Playlist{Group};

 private:
  std::unique_ptr<TQXPlaylist> FOwnList;

 public:
  TQXPlaylistView PlaylistView;
  TQXSkin Skin;
  // Main at the top left of the primary screen's work area with the
  // equaliser docked below it and the playlist below that, all shown.
  void ShowDocked();
  // Files, folders, playlists and URLs dropped from other programs on the
  // main or playlist window, in the order the drop lists them: local files
  // as paths, anything else as the URL's text.
  std::function<void(const std::vector<std::string>& Paths)> OnFilesDropped;
};

// The paths of a drop's URLs: local files as paths, other URLs as text.
std::vector<std::string> DroppedPaths(const QList<QUrl>& Urls);

// On a Wayland session with X available the skinned windows run through
// XWayland, which gives them the global positions docking needs; a platform
// the user chose is kept. Call before the QApplication is made.
void PreferX11Platform();

}  // namespace qx
