/*
 * Builds playlists straight from names, without reading files, and copies entry fields out in list
 * order so tests can compare whole vectors.
 */
#include "PlaylistTestSupport.h"

namespace qxtest {

// Appends after existing entries; call Clear() first for a fresh list.
void FillList(qx::TQXPlaylist& list, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    qx::TQXPlaylistItem& item = list.Items().Add();
    item.FileName = name;
    item.Caption = name;
  }
}

std::vector<std::string> FileNames(const qx::TQXPlaylist& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.Items()[i].FileName);
  return names;
}

std::vector<std::string> Captions(const qx::TQXPlaylist& list) {
  std::vector<std::string> captions;
  for (int i = 0; i < list.Count(); ++i) captions.push_back(list.Items()[i].Caption);
  return captions;
}

void Select(qx::TQXPlaylist& list, const std::vector<int>& indexes) {
  // Earlier selections stay set, and indexes go unchecked here.
  for (int i : indexes) list.Items()[i].Selected = true;
}

}  // namespace qxtest
