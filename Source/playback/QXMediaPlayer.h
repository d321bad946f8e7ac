#pragma once
// The media player core: the player's one handle on the media framework. It
// opens a file or stream into a graph (built by BuildGraph), reports the
// state, plays, pauses, stops, seeks, sets the rate and the volume, and works
// out where the video goes. Everything here runs on the application thread;
// graph events are announced through SetEventNotify on the framework's thread
// and fetched with GetEvent on the application thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "QXVideoPlacement.h"
#include "QXGraphLog.h"
#include "QXMediaFramework.h"
#include "QXGraphBuilder.h"
#include "UTypes.h"

namespace qx {

// Playback states of GetState.
inline constexpr int StateClosed = 0;
inline constexpr int StateStopped = 1;
inline constexpr int StatePaused = 2;
inline constexpr int StatePlaying = 3;

inline constexpr double MinimumRate = 0.5;
inline constexpr double MaximumRate = 2.0;

// The user's message for a failed OpenFile result.
const char* OpenFileMessage(HRESULT Result);

// A bitmap shown over the video (subtitles), kept for the video output to
// composite.
struct TOverlayBitmap {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;  // 32-bit, alpha in the top byte
  uint32_t KeyColour = 0;
  bool UseKey = false;
  float Alpha = 1;
  float Left = 0, Top = 0, Right = 1, Bottom = 1;  // fractions of the video
};

class TQXMediaPlayer {
 public:
  TQXMediaPlayer();
  ~TQXMediaPlayer();
  TQXMediaPlayer(const TQXMediaPlayer&) = delete;
  TQXMediaPlayer& operator=(const TQXMediaPlayer&) = delete;

  // Where the next opens read their settings; the default is the settings
  // file. Overrides apply to every following open.
  void SetSettingsFileName(const std::string& FileName) { FSettingsFile = FileName; }
  void SetBuildOverrides(std::function<void(TBuildSettings&)> Overrides) { FOverrides = std::move(Overrides); }
  void SetFrameCallback(TFrameCallback OnFrame) { FOnFrame = std::move(OnFrame); }

  HRESULT OpenFile(const std::string& Path);
  void CloseFile();

  int GetState() const;
  bool PlayPause();
  bool Pause();
  bool Stop();
  int64_t GetPosition() const;  // 100-nanosecond units
  int GetPositionMs() const;
  bool Seek(int64_t Position);  // clamped to 0 .. the stop position
  bool SetRate(double Rate);    // clamped to MinimumRate .. MaximumRate
  bool SetVolumeLevel(int Value);  // hundredths of a decibel, -5000 .. 0
  void ApplyVolume(const TAudioSettings& Settings);
  int GetChannels() const;

  // Geometry: stores the values; UpdateVideoPosition gives the place of the
  // video inside the control's client rectangle.
  void SetPanZoom(int8_t PanX, int8_t PanY, int8_t ZoomY, int8_t ZoomX);
  void SetAspect(uint8_t Mode, float RatioHeight, float RatioWidth);
  const TVideoGeometry& Geometry() const { return FGeometry; }
  bool UpdateVideoPosition(const TRect& Client, TRect& Destination) const;
  // The video size that shows it at Percent; false without open video.
  bool ZoomWindow(int Percent, int& Width, int& Height) const;

  // False when nothing is open; null Bitmap hides the overlay.
  bool SetOverlayBitmap(const TOverlayBitmap* Bitmap);
  const TOverlayBitmap* OverlayBitmap() const { return FOverlay.get(); }

  const TMediaInformation& MediaInformation() const { return FMedia; }
  IQXAudioFilterInterface* AudioFilter() const { return FAudioFilter; }
  // The audio tracks' selection (the audio filter's); null without the filter.
  IAMStreamSelect* StreamSelect() const { return FAudioFilter; }
  // Null unless the video filter is enabled and the media has video.
  IQXVideoFilterInterface* VideoFilter() const { return FVideoFilter; }
  const TQXGraphLog& GraphLog() const { return FGraphLog; }
  TQXGraph* Graph() const { return FGraph.get(); }
  // The stream's own title (a station's song); "" when none or nothing is open.
  std::string StreamTitle() const { return FGraph ? FGraph->StreamTitle() : std::string(); }

  void SetEventNotify(std::function<void()> Notify);
  bool GetEvent(TGraphEvent& Event, int TimeoutMs);

 private:
  HRESULT OpenGraph(const std::string& Path);

  std::string FSettingsFile;
  std::function<void(TBuildSettings&)> FOverrides;
  TFrameCallback FOnFrame;
  std::function<void()> FNotify;
  std::unique_ptr<TQXGraph> FGraph;
  TQXAudioFilter* FAudioFilter = nullptr;
  TQXVideoFilter* FVideoFilter = nullptr;
  GstElement* FVolume = nullptr;
  TQXGraphLog FGraphLog;
  TMediaInformation FMedia;
  TVideoGeometry FGeometry;
  std::unique_ptr<TOverlayBitmap> FOverlay;
};

}  // namespace qx
