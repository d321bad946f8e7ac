#pragma once
// Adding a stream to the playlist by its address: the "Add URL" prompt.

#include <string>

class QWidget;

namespace qx {

class TQXPlaylist;

// An address the player can stream: a network scheme it knows and a host.
bool IsStreamAddress(const std::string& Text);

// Asks for an address and appends it to the list (its title and length are
// asked for like a dropped file's). An address the player cannot stream is
// refused with the reason, and the prompt comes back with it for correction.
// False when the user cancelled.
bool AddURLFromDialog(TQXPlaylist& List, QWidget* Parent);

}  // namespace qx
