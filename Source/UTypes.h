#pragma once
// The shared records: settings, the current media, rectangles. Used by the
// shell, the playlist, the playback engine and the skin.

#include <cstdint>
#include <string>

namespace qx {

// A rectangle in pixels: left, top, right, bottom; right and bottom exclusive.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  bool operator==(const TRect&) const = default;
};

// Bits of TPlayOptions::ShowIn.
inline constexpr uint8_t ShowInTaskBar = 1 << 0;
inline constexpr uint8_t ShowInTray = 1 << 1;

// Values of TPlayOptions::Repeat.
inline constexpr uint8_t RepeatOff = 0;
inline constexpr uint8_t RepeatOn = 2;

// Values of TPlayOptions::MetadataMethod.
inline constexpr uint8_t MetadataOnLoad = 0;
inline constexpr uint8_t MetadataOnPlay = 1;

inline constexpr size_t TitleFormatMaxLength = 255;
inline constexpr int EqualizerBandCount = 10;

struct TPlayOptions {
  bool VideoAutoHide = false;
  bool Shuffle = false;
  uint8_t Repeat = RepeatOff;
  std::string TitleFormat;  // at most TitleFormatMaxLength characters
  uint8_t MetadataMethod = MetadataOnLoad;
  uint8_t ShowIn = 0;
};

struct TAudioSettings {
  uint8_t Volume = 0;  // 0..100
  int8_t Balance = 0;  // stored and restored only
  bool Mute = false;
  bool EqualizerEnabled = false;
  uint8_t Preamp = 0;  // 0..200, 100 neutral
  int8_t Bands[EqualizerBandCount] = {};  // -100..100
};

// The settings that start-up reads and exit writes, kept together so that one
// owner (the main window) holds them.
struct TRuntimeSettings {
  TPlayOptions PlayOptions;
  TAudioSettings AudioSettings;
  uint8_t MouseAutoHide = 0;  // seconds
  int DockingDistance = 0;    // pixels
  int ThreadPriority = 0;
  int ResizeBorder = 0;       // pixels
};

// The video effect switches of the video-filters menu (run time only, all
// off at start), in the menu's order.
struct TVideoEffects {
  bool Soften = false;
  bool Sharpen = false;
  bool Grayscale = false;
  bool Negative = false;
  bool FlipHorizontal = false;
  bool FlipVertical = false;
  bool Scanlines = false;
};

// The media that is open now. Duration is in 100-nanosecond units.
struct TMediaInformation {
  int VideoWidth = 0;
  int VideoHeight = 0;
  int64_t Duration = 0;
  double FrameRate = 0.0;
  bool HasVideo = false;
  std::string FileName;
  std::string Title;
};

// The run-time defaults in force before the settings file is read.
TRuntimeSettings InitialRuntimeSettings();

// The current-media record of a player with nothing open.
TMediaInformation DefaultMediaInformation();

}  // namespace qx
