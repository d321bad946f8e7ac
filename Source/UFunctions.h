#pragma once
// Version identity, the folders and files the player keeps, and the tables of
// file extensions that decide what a file is.
//
// Paths are recomputed at every call: a settings file, default playlist or
// presets file placed beside the executable switches that one file to portable
// mode at once, without a restart.

#include <string>
#include <string_view>
#include <vector>

#include "UTypes.h"

namespace qx {

inline constexpr char ProductName[] = "Quavix3";
inline constexpr char MakerName[] = "Morvane";
inline constexpr char ApplicationTitle[] = "Morvane Quavix3";
inline constexpr char ReleaseName[] = "Night of the Reels";
inline constexpr int BetaNumber = 3;

std::string ReleaseTag();     // "BETA 3", or "FINAL" when the beta number is 0 or less
std::string VersionNumber();  // "3.00"
std::string AboutText();      // the About box's text

// The folder of the running executable, with a trailing '/'.
std::string ProgramFolder();
// Overrides ProgramFolder() (tests and the command-line tool); empty restores it.
void SetProgramFolderOverride(const std::string& folder);

// $XDG_DATA_HOME/Morvane/Quavix3 (default ~/.local/share/Morvane/Quavix3), no trailing '/'.
std::string DataFolder();
std::string PlaylistsFolder();
std::string PluginsFolder();      // beside the executable, no trailing '/'
std::string UserPluginsFolder();  // in the data folder, no trailing '/'
std::string TemplatesFolder();  // with a trailing '/'
std::string SettingsFileName();
std::string DefaultPlaylistFileName();
std::string EqualizerFileName();

// Extension tests: Ext is an extension with its dot, in any case.
bool IsVideoExtension(std::string_view Ext);
bool IsAudioExtension(std::string_view Ext);
bool IsPlaylistExtension(std::string_view Ext);
bool IsSubtitleExtension(std::string_view Ext);

// The extension tables themselves, upper case with the dot, in their fixed order.
const std::string_view* VideoExtensions(size_t& Count);
const std::string_view* AudioExtensions(size_t& Count);
const std::string_view* PlaylistExtensions(size_t& Count);
const std::string_view* SubtitleExtensions(size_t& Count);

// The whole of an existing regular file of at most MaxSize bytes; false
// otherwise (missing, a folder, unreadable or larger). Shared by every reader
// that parses a file in memory, so none can be made to allocate without bound.
bool ReadFileBytes(const std::string& Path, size_t MaxSize, std::string& Bytes);

// The extension of a path with its dot ("" when it has none); only the last
// path component is looked at.
std::string ExtractFileExt(std::string_view Path);
std::string UpperCase(std::string_view Text);  // ASCII only
// Text without leading and trailing blanks and control characters.
std::string_view TrimView(std::string_view Text);
// The line of Text at Pos without its line end (LF, CR LF or a lone CR, as
// classic Mac OS wrote); Pos moves to the next line. False at the end of Text.
bool NextLine(std::string_view Text, size_t& Pos, std::string_view& Line);
std::vector<std::string_view> SplitLines(std::string_view Text);
std::string LowerCase(std::string_view Text);  // ASCII only
// Whether A and B are the same text but for the case of ASCII letters.
bool SameTextIgnoringCase(std::string_view A, std::string_view B);

// Creates the data and playlists folders, logs, and returns the run-time defaults.
TRuntimeSettings InitialValues();
// Logs and returns the current-media record of a player with nothing open.
TMediaInformation DefaultValues();

}  // namespace qx
