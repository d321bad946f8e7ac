#pragma once
// File-type registration on the freedesktop.org desktop: a .desktop file for
// the player (Play as its command, Enqueue as an action), the skin package
// type with an Install command, and the player as the default application of
// every checked file type in the user's mimeapps.list. The default a type had
// before the player took it is remembered in our settings, once.
//
// Everything goes to the user's XDG folders ($XDG_DATA_HOME/applications,
// $XDG_DATA_HOME/mime, $XDG_CONFIG_HOME/mimeapps.list); files are replaced
// atomically and lines of other programs are kept.

#include <string>
#include <string_view>
#include <vector>

namespace qx {

class TQXConfig;

inline constexpr char DesktopFileId[] = "quavix3.desktop";
inline constexpr char SkinDesktopFileId[] = "quavix3-skin.desktop";
inline constexpr char SkinPackageMimeType[] = "application/x-quavix3-skin";

// The checked extensions of the video, audio and playlist tables, lower case
// with the dot, each followed by ";".
std::string CheckedFileTypes(const TQXConfig& Settings);

// A path quoted for the Exec key of a .desktop file.
std::string DesktopExecQuote(std::string_view Path);

// The default desktop file of MimeType in a mimeapps.list text ("" for none),
// and the text with it set (the [Default Applications] group is made when
// missing).
std::string DefaultApplication(std::string_view MimeApps, std::string_view MimeType);
std::string SetDefaultApplication(std::string_view MimeApps, std::string_view MimeType, std::string_view DesktopId);

// Runs at start-up with the open settings store; failures are logged.
void RegisterFileTypes(TQXConfig& Settings);
// The same with the executable to register (tests).
void RegisterFileTypes(TQXConfig& Settings, const std::string& Executable);

}  // namespace qx
