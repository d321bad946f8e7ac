/*
 * Opens one file or stream at a time into a graph and passes playback, volume and placement
 * requests on to it. OpenFile closes what was open, checks the path and lets OpenGraph build the
 * graph and copy the outcome into the members, which CloseFile resets. The filter and volume
 * pointers are borrowed from the graph and hold only while FGraph lives.
 */
#include "QXMediaPlayer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "UDebug.h"
#include "UFunctions.h"

namespace qx {

namespace {

bool IsExistingFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

const char* OpenFileMessage(HRESULT result) {
  if (result == E_INVALIDARG) return "FILE DOESN'T EXISTS!";
  if (result == E_UNEXPECTED) return "Can't create graph!";
  if (result == E_NOTIMPL) return "FORMAT NOT SUPPORTED!";
  return "CANNOT RENDER MEDIA!";
}

TQXMediaPlayer::TQXMediaPlayer() {
  DebugLog("Initialize Media Core");
  // GStreamer starts with the first graph: its registry costs about 2 MiB
  // that a player started without media does not need yet.
  NoteMediaFrameworkVersion();
  FMedia = DefaultMediaInformation();
}

TQXMediaPlayer::~TQXMediaPlayer() {
  CloseFile();
  DebugLog("Close Media Core");
}

HRESULT TQXMediaPlayer::OpenFile(const std::string& path) {
  DebugLog("Function: OpenFile (" + path + ")");
  // Closing comes before the path check, so a wrong path also ends the media that was open.
  CloseFile();
  if (!IsStreamPath(path) && !IsExistingFile(path)) {
    DebugLog("Function: OpenFile... FAILED!");
    return E_INVALIDARG;
  }
  const HRESULT result = OpenGraph(path);
  // Compared with S_OK because BuildGraph returns the positive 1 when nothing is rendered, which a
  // test for negative codes would let through. CloseFile then drops the graph that OpenGraph left
  // behind.
  if (result != S_OK) {
    CloseFile();
    DebugLog("Function: OpenFile... FAILED!");
    return result;
  }
  DebugLog("Function: OpenFile... Success!");
  return S_OK;
}

// The probed milliseconds are widened to 64 bits before the factor 10000, since a 32-bit product
// would overflow beyond about 214 seconds.
HRESULT TQXMediaPlayer::OpenGraph(const std::string& path) {
  FGraph = std::make_unique<TQXGraph>();
  FGraph->SetNotify(FNotify);
  TBuildSettings settings = ReadBuildSettings(FSettingsFile.empty() ? SettingsFileName() : FSettingsFile);
  // OnFrame is set after the overrides have run, so the callback from SetFrameCallback wins over
  // theirs.
  if (FOverrides) FOverrides(settings);
  settings.OnFrame = FOnFrame;
  TBuildOutcome outcome;
  const HRESULT built = BuildGraph(path, *FGraph, settings, outcome);
  // Taken before the result is tested, and kept by CloseFile, so a failed open can still show
  // which pins found no partner.
  FGraphLog = outcome.Log;
  if (built != S_OK) {
    DebugLog("FAIL: BuildGraph");
    return built;
  }
  FAudioFilter = outcome.AudioFilter;
  FVideoFilter = outcome.VideoFilter;
  FVolume = outcome.Volume;
  FMedia.FileName = path;
  // Streams without a length header (MP3 without a Xing frame) tell it only
  // after more than the pre-roll has been parsed; the probe reads further.
  if (!FGraph->GetDuration(FMedia.Duration) && !IsStreamPath(path))
    FMedia.Duration = int64_t{ProbeMediaDuration(path)} * 10000;
  if (outcome.HasVideo) {
    FMedia.HasVideo = true;
    // Each side has its own fallback: 0 x 480 becomes 320 x 480.
    FMedia.VideoWidth = outcome.VideoWidth < 1 ? 320 : outcome.VideoWidth;
    FMedia.VideoHeight = outcome.VideoHeight < 1 ? 240 : outcome.VideoHeight;
    FMedia.FrameRate = outcome.FrameRate;
  }
  FGraph->Stop();
  return S_OK;
}

void TQXMediaPlayer::CloseFile() {
  if (!FGraph) return;
  DebugLog("Procedure: CloseFile");
  // The callback is removed before the teardown starts, and the borrowed pointers are cleared
  // before reset destroys what they point to.
  FGraph->SetNotify(nullptr);
  FAudioFilter = nullptr;
  FVideoFilter = nullptr;
  FVolume = nullptr;
  FGraph.reset();
  FOverlay.reset();
  FMedia = DefaultMediaInformation();
  DebugLog("Procedure: CloseFile... Success!");
}

int TQXMediaPlayer::GetState() const { return FGraph ? FGraph->GetState() : StateClosed; }

bool TQXMediaPlayer::PlayPause() {
  if (!FGraph) return false;
  return (GetState() == StatePlaying ? FGraph->Pause() : FGraph->Run()) == S_OK;
}

// Unlike PlayPause, this does not start a stopped graph; it only switches between playing and
// paused.
bool TQXMediaPlayer::Pause() {
  const int state = GetState();
  if (state == StatePlaying) return FGraph->Pause() == S_OK;
  if (state == StatePaused) return FGraph->Run() == S_OK;
  return false;
}

bool TQXMediaPlayer::Stop() { return FGraph && FGraph->Stop() == S_OK; }

int64_t TQXMediaPlayer::GetPosition() const {
  int64_t position = 0;
  if (FGraph) FGraph->GetCurrentPosition(position);
  return position;
}

int TQXMediaPlayer::GetPositionMs() const { return static_cast<int>(GetPosition() / 10000); }

bool TQXMediaPlayer::Seek(int64_t position) {
  if (!FGraph) return false;
  int64_t stop = 0;
  // Without a known stop position only the lower bound of 0 applies.
  if (FGraph->GetStopPosition(stop)) position = std::min(position, stop);
  return FGraph->SetPositions(std::max<int64_t>(position, 0));
}

bool TQXMediaPlayer::SetRate(double rate) {
  return FGraph && FGraph->SetRate(std::clamp(rate, MinimumRate, MaximumRate));
}

bool TQXMediaPlayer::SetVolumeLevel(int value) {
  if (!FVolume) return false;
  // Hundredths of a decibel become a linear amplitude factor: 0 gives 1, -2000 gives 0.1.
  const double linear = std::pow(10.0, std::clamp(value, -5000, 0) / 2000.0);
  // g_object_set is variadic and converts nothing, so the value has to be a double.
  g_object_set(FVolume, "volume", linear, nullptr);
  return true;
}

void TQXMediaPlayer::ApplyVolume(const TAudioSettings& settings) {
  // A volume of 100 gives 0 and 80 gives -1000, a factor of about 0.32.
  SetVolumeLevel(settings.Mute ? -5000 : settings.Volume * 50 - 5000);
}

int TQXMediaPlayer::GetChannels() const {
  if (!FAudioFilter) return 0;
  const TQXAudioFormat* format = nullptr;
  FAudioFilter->GetFormat(&format);
  // More than two channels are reported as 2.
  return std::clamp(format->Channels, 0, 2);
}

// Zoom takes Y before X, the reverse of pan; the equal types let a swap compile unnoticed.
void TQXMediaPlayer::SetPanZoom(int8_t panX, int8_t panY, int8_t zoomY, int8_t zoomX) {
  FGeometry.PanX = panX;
  FGeometry.PanY = panY;
  FGeometry.ZoomY = zoomY;
  FGeometry.ZoomX = zoomX;
}

void TQXMediaPlayer::SetAspect(uint8_t mode, float ratioHeight, float ratioWidth) {
  FGeometry.AspectMode = mode;
  FGeometry.RatioHeight = ratioHeight;
  FGeometry.RatioWidth = ratioWidth;
}

bool TQXMediaPlayer::UpdateVideoPosition(const TRect& client, TRect& destination) const {
  return FMedia.HasVideo && VideoDestination(client, FMedia.VideoWidth, FMedia.VideoHeight, FGeometry, destination);
}

bool TQXMediaPlayer::ZoomWindow(int percent, int& width, int& height) const {
  if (!FGraph || !FMedia.HasVideo) return false;
  ZoomedVideoSize(percent, FMedia.VideoWidth, FMedia.VideoHeight, width, height);
  return true;
}

bool TQXMediaPlayer::SetOverlayBitmap(const TOverlayBitmap* bitmap) {
  if (!FGraph || !FMedia.HasVideo) return false;
  // The bitmap is copied with its pixels, so the caller keeps its own.
  FOverlay = bitmap ? std::make_unique<TOverlayBitmap>(*bitmap) : nullptr;
  return true;
}

void TQXMediaPlayer::SetEventNotify(std::function<void()> notify) {
  // Stored as well as passed on, so graphs opened later get it too.
  FNotify = std::move(notify);
  if (FGraph) FGraph->SetNotify(FNotify);
}

bool TQXMediaPlayer::GetEvent(TGraphEvent& event, int timeoutMs) {
  return FGraph && FGraph->GetEvent(event, timeoutMs);
}

}  // namespace qx
