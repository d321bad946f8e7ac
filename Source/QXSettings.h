#pragma once
// The keys of the settings file with their defaults, and the transfer of the
// process-wide settings records to and from a store, as start-up reads them and
// exit writes them back. Values outside their documented range are clamped so
// that a hand-edited file cannot push the player outside its own limits.

#include <string>
#include <string_view>

#include "QXConfig.h"
#include "UTypes.h"

namespace qx::keys {
inline constexpr std::string_view SplashScreen = "general/splashscreen";
inline constexpr std::string_view DockingDistance = "general/dockingdistance";
inline constexpr std::string_view ThreadPriority = "general/threadpriority";
inline constexpr std::string_view ShowIn = "general/showin";
inline constexpr std::string_view AutoHideMouse = "general/autohidemouse";
// Whole-number scale of the skinned windows, 1..4; 0 or absent: from the screen.
inline constexpr std::string_view WindowScale = "general/windowscale";
inline constexpr std::string_view Playback = "playback";
inline constexpr std::string_view Subtitles = "playback/subtitles";
inline constexpr std::string_view Audio = "playback/audio";
inline constexpr std::string_view Video = "playback/video";
inline constexpr std::string_view Equalizer = "playback/equalizer";
inline constexpr std::string_view AudioFilter = "playback/filters/audio";
inline constexpr std::string_view VideoFilter = "playback/filters/video";
inline constexpr std::string_view BlackList = "playback/filters/blacklist";
inline constexpr std::string_view Playlist = "playlist";
inline constexpr std::string_view TitleFormatting = "playlist/titleformatting";
inline constexpr std::string_view MetadataMethod = "playlist/metadatamethod";
// Attributes of "playlist": the playlist view's number and length columns
// (booleans, default on).
inline constexpr std::string_view ShowItemNumber = "shownumber";
inline constexpr std::string_view ShowItemLength = "showlength";
inline constexpr std::string_view Skin = "skin";
inline constexpr std::string_view HotKeysDefault = "hotkeys/default";
}  // namespace qx::keys

namespace qx {

// Bounds and visibility of one window ("main", "equalizer", "playlist", "video").
struct TWindowBounds {
  int X = 0;
  int Y = 0;
  int W = 0;
  int H = 0;
  bool Visible = false;
};

struct TSkinChoice {
  std::string File = "base";
  std::string ColorTheme;
};

// Reads the records in start-up order; fields the file lacks get the Part's
// defaults (not the values already in Settings).
void ReadRuntimeSettings(const TQXConfig& Config, TRuntimeSettings& Settings);
void WriteRuntimeSettings(TQXConfig& Config, const TRuntimeSettings& Settings);

TWindowBounds ReadWindowBounds(const TQXConfig& Config, std::string_view Name);
void WriteWindowBounds(TQXConfig& Config, std::string_view Name, const TWindowBounds& Bounds);

TSkinChoice ReadSkinChoice(const TQXConfig& Config);

// The subtitle encoding: "auto" lets each subtitle file's bytes decide;
// anything else is the name of the code page (as iconv spells it, e.g.
// "windows-1251") that subtitle files not in UTF-8 are read in.
inline constexpr std::string_view AutoSubtitleEncoding = "auto";
std::string ReadSubtitleEncoding(const TQXConfig& Config);
void WriteSubtitleEncoding(TQXConfig& Config, std::string_view Encoding);

}  // namespace qx
