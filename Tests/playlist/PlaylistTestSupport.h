#pragma once
// Small helpers shared by the playlist tests.

#include <string>
#include <vector>

#include "QXPlaylist.h"

namespace qxtest {

// A list whose entries have these file names (and captions).
void FillList(qx::TQXPlaylist& List, const std::vector<std::string>& Names);
std::vector<std::string> FileNames(const qx::TQXPlaylist& List);
std::vector<std::string> Captions(const qx::TQXPlaylist& List);
// Marks the entries at these indexes selected.
void Select(qx::TQXPlaylist& List, const std::vector<int>& Indexes);

}  // namespace qxtest
