#pragma once
// Graph building. The own procedure drives GStreamer's autoplugging with our
// registry query and the user's black list, then renders the decoded streams
// itself: audio through the player's audio filter and volume to the chosen
// audio output, video to the frame output, and every pad that found no
// partner into the graph log. The automatic procedure hands the path to
// playbin with its own sinks and inserts nothing of ours.

#include <gst/gst.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QXAudioFilter.h"
#include "QXConfig.h"
#include "QXGraphLog.h"
#include "QXMediaFramework.h"
#include "QXVideoFilter.h"

namespace qx {

struct TFilterListEntry {
  std::string Name;  // kept, never matched
  TGUID ClassId;
};

// Reads the black list inside the first "filters" element of the settings
// file FileName; false when the file ends before that element closes.
bool GetBlackAndWhiteList(const std::string& FileName, std::vector<TFilterListEntry>& List);
// Gives the settings file an empty black list when it has none, so that users
// find where entries go. False when the file could not be written.
bool EnsureFilterListSection(const std::string& FileName);
// The same on a store that is open anyway (the exit save); saved with it.
void EnsureFilterListSection(TQXConfig& Config);

// One decoded video frame, 32-bit BGRx rows (the layout of the player's
// 32-bit surfaces), handed over on a streaming thread.
struct TVideoFrame {
  int Width = 0;
  int Height = 0;
  int Stride = 0;
  const uint8_t* Pixels = nullptr;
  int64_t Time = 0;  // stream time, 100-nanosecond units
};
using TFrameCallback = std::function<void(const TVideoFrame&)>;

struct TBuildSettings {
  std::string SettingsFile;   // where the black list is read from
  std::string AudioOutput;    // "", "Default", "null" or a device's display name
  std::string VideoOutput;    // "", "Default" (the frame output) or "null"
  bool IntelligentConnect = false;
  bool AudioFilterEnabled = true;
  bool StreamSwitching = true;
  bool Buffering = true;
  bool DelayEnabled = false;
  int DelayValue = 0;  // milliseconds
  bool VideoFilterEnabled = false;
  std::string RecordFile;  // when set, the audio after the audio filter also goes to this WAV file
  TFrameCallback OnFrame;  // frames of the frame output (none: they are dropped)
};

// The settings of a build from the settings file FileName.
TBuildSettings ReadBuildSettings(const std::string& FileName);

// What a build leaves for the player.
struct TBuildOutcome {
  TQXGraphLog Log;
  TQXAudioFilter* AudioFilter = nullptr;  // lives with the graph
  TQXVideoFilter* VideoFilter = nullptr;  // lives with the graph; only when enabled
  GstElement* Volume = nullptr;           // an object with a "volume" property, owned by the graph
  bool HasAudio = false;
  bool HasVideo = false;
  int VideoWidth = 0;
  int VideoHeight = 0;
  double FrameRate = 0;
};

// 0 on success; 1 when the graph renders nothing; E_NOTIMPL when no source can
// be made; in the automatic mode E_FAIL when the framework cannot render.
HRESULT BuildGraph(const std::string& Path, TQXGraph& Graph, const TBuildSettings& Settings, TBuildOutcome& Outcome);

// The length of a media file in milliseconds, 0 when it cannot be found (also
// when one of its streams cannot be decoded). Safe on any thread.
int32_t ProbeMediaDuration(const std::string& Path);

}  // namespace qx
