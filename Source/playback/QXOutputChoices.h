#pragma once
// The outputs a user can pick for playback, as the graph builder understands
// their names: what the preferences list, and what they store in
// playback/audio "output" and playback/video "output". The desktop's default
// ("Default", or an empty value) is not in these lists; it is always there.

#include <string>
#include <vector>

namespace qx {

struct TOutputChoice {
  std::string Name;     // stored in the settings file
  std::string Caption;  // shown to the user
  bool operator==(const TOutputChoice&) const = default;
};

// Every audio output device the desktop offers (by display name, in its
// order), then the null output.
std::vector<TOutputChoice> AudioOutputChoices();
// The outputs besides the player's own video window: the null output.
std::vector<TOutputChoice> VideoOutputChoices();

}  // namespace qx
