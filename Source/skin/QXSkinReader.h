#pragma once
// Reads skin.xml text into a TSkinDescription. The reader never throws: a
// damaged document gives what could be read before the damage, malformed
// values their defaults, and ignored elements a warning each.

#include <string>
#include <string_view>
#include <vector>

#include "QXSkinFormat.h"

namespace qx {

TSkinDescription ReadSkinDescription(std::string_view Xml);

// The preset whose id equals Theme (both compared lower-cased); an empty
// preset for "None" or an unknown name. A repeated id is collected afresh.
TColorPreset LoadColorPreset(std::string_view Xml, std::string_view Theme);
// Every preset in file order, up to MaxListedPresets.
std::vector<TColorPreset> ListColorPresets(std::string_view Xml);
// The info block; true when its end tag was met.
bool ReadSkinInfo(std::string_view Xml, TSkinInfo& Info);

}  // namespace qx
