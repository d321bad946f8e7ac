/*
 * Copies the runtime settings, window bounds, subtitle encoding and skin choice between a
 * TQXConfig and plain records. The read side supplies defaults and forces many values into range,
 * while the write side stores the records as they are. Both sides must use the same keys and
 * attributes, or a setting is lost between runs. The write functions change only the store; the
 * file follows when the store is saved or destroyed.
 */
#include "QXSettings.h"

#include <algorithm>

namespace qx {

namespace {

// Clamps while the value is still an int. Narrowed first, a volume of 300 would wrap to 44 in a
// uint8_t; this way it becomes 100.
template <typename T>
T Clamped(int value, int low, int high) {
  return static_cast<T>(std::clamp(value, low, high));
}

// Shared by reading and writing so that the names agree: "band0", "band1" and so on.
std::string BandAttribute(int band) { return "band" + std::to_string(band); }

std::string WindowPath(std::string_view name) { return "windows/" + std::string(name); }

}  // namespace

void ReadRuntimeSettings(const TQXConfig& c, TRuntimeSettings& s) {
  s.DockingDistance = c.ReadInteger(keys::DockingDistance, "", 10);
  s.ThreadPriority = c.ReadInteger(keys::ThreadPriority, "", 0);
  // Two separate booleans in the file become one set of flags, replacing whatever ShowIn held
  // before.
  s.PlayOptions.ShowIn = (c.ReadBool(keys::ShowIn, "taskbar", true) ? ShowInTaskBar : 0) |
                         (c.ReadBool(keys::ShowIn, "systray", false) ? ShowInTray : 0);
  s.MouseAutoHide = Clamped<uint8_t>(c.ReadInteger(keys::AutoHideMouse, "", 3), 0, 255);

  TAudioSettings& a = s.AudioSettings;
  a.Volume = Clamped<uint8_t>(c.ReadInteger(keys::Audio, "volume", 100), 0, 100);
  a.Balance = Clamped<int8_t>(c.ReadInteger(keys::Audio, "balance", 0), -128, 127);
  a.Mute = c.ReadBool(keys::Audio, "mute", false);
  a.EqualizerEnabled = c.ReadBool(keys::Equalizer, "enabled", false);
  a.Preamp = Clamped<uint8_t>(c.ReadInteger(keys::Equalizer, "preamp", 100), 0, 200);
  for (int band = 0; band < EqualizerBandCount; ++band)
    a.Bands[band] = Clamped<int8_t>(c.ReadInteger(keys::Equalizer, BandAttribute(band), 0), -100, 100);

  TPlayOptions& p = s.PlayOptions;
  p.VideoAutoHide = c.ReadBool(keys::Video, "autohide", true);
  // Anything but RepeatOn, unknown numbers included, becomes RepeatOff; the metadata method below
  // falls back to MetadataOnLoad in the same way.
  p.Repeat = c.ReadInteger(keys::Playlist, "repeat", RepeatOff) == RepeatOn ? RepeatOn : RepeatOff;
  p.Shuffle = c.ReadBool(keys::Playlist, "shuffle", false);
  // The default applies only when the element is missing; one that is present but empty gives an
  // empty format. Longer text is cut to the maximum.
  p.TitleFormat = c.ReadString(keys::TitleFormatting, "", "%1 - %2").substr(0, TitleFormatMaxLength);
  p.MetadataMethod = c.ReadInteger(keys::MetadataMethod, "", MetadataOnLoad) == MetadataOnPlay ? MetadataOnPlay
                                                                                                 : MetadataOnLoad;
}

void WriteRuntimeSettings(TQXConfig& c, const TRuntimeSettings& s) {
  c.WriteInteger(keys::DockingDistance, "", s.DockingDistance);
  c.WriteInteger(keys::ThreadPriority, "", s.ThreadPriority);
  // The masked flag turns into a bool, so "1" is stored whatever the flag's own bit value is.
  c.WriteBool(keys::ShowIn, "taskbar", s.PlayOptions.ShowIn & ShowInTaskBar);
  c.WriteBool(keys::ShowIn, "systray", s.PlayOptions.ShowIn & ShowInTray);
  c.WriteInteger(keys::AutoHideMouse, "", s.MouseAutoHide);

  const TAudioSettings& a = s.AudioSettings;
  c.WriteInteger(keys::Audio, "volume", a.Volume);
  c.WriteInteger(keys::Audio, "balance", a.Balance);
  c.WriteBool(keys::Audio, "mute", a.Mute);
  c.WriteBool(keys::Equalizer, "enabled", a.EqualizerEnabled);
  c.WriteInteger(keys::Equalizer, "preamp", a.Preamp);
  for (int band = 0; band < EqualizerBandCount; ++band)
    c.WriteInteger(keys::Equalizer, BandAttribute(band), a.Bands[band]);

  const TPlayOptions& p = s.PlayOptions;
  c.WriteBool(keys::Video, "autohide", p.VideoAutoHide);
  c.WriteInteger(keys::Playlist, "repeat", p.Repeat);
  c.WriteBool(keys::Playlist, "shuffle", p.Shuffle);
  c.WriteString(keys::TitleFormatting, "", p.TitleFormat);
  c.WriteInteger(keys::MetadataMethod, "", p.MetadataMethod);
}

TWindowBounds ReadWindowBounds(const TQXConfig& c, std::string_view name) {
  const std::string path = WindowPath(name);
  // The order must match the members of TWindowBounds. A window without an entry comes back as all
  // zeros and not visible.
  return {c.ReadInteger(path, "x", 0), c.ReadInteger(path, "y", 0), c.ReadInteger(path, "w", 0),
          c.ReadInteger(path, "h", 0), c.ReadBool(path, "visible", false)};
}

void WriteWindowBounds(TQXConfig& c, std::string_view name, const TWindowBounds& b) {
  const std::string path = WindowPath(name);
  c.WriteInteger(path, "x", b.X);
  c.WriteInteger(path, "y", b.Y);
  c.WriteInteger(path, "w", b.W);
  c.WriteInteger(path, "h", b.H);
  c.WriteBool(path, "visible", b.Visible);
}

std::string ReadSubtitleEncoding(const TQXConfig& c) {
  const std::string encoding = c.ReadString(keys::Subtitles, "encoding", AutoSubtitleEncoding);
  // A missing or empty attribute already reads as "auto"; this catches one made up only of spaces
  // or tabs. Other names are returned untrimmed.
  const auto blank = encoding.find_first_not_of(" \t") == std::string::npos;
  return blank ? std::string(AutoSubtitleEncoding) : encoding;
}

void WriteSubtitleEncoding(TQXConfig& c, std::string_view encoding) {
  // An empty name is stored as "auto", which is also how it would be read back.
  c.WriteString(keys::Subtitles, "encoding", encoding.empty() ? AutoSubtitleEncoding : encoding);
}

TSkinChoice ReadSkinChoice(const TQXConfig& c) {
  // The fallback "base" repeats the default in TSkinChoice; keep the two alike.
  return {c.ReadString(keys::Skin, "file", "base"), c.ReadString(keys::Skin, "colortheme", "")};
}

}  // namespace qx
