#pragma once
// The player's audio filter: a GStreamer element of our own ("qxaudiofilter",
// registered in the process at rank NONE so that autoplugging never picks it)
// that the graph builder puts between the decoded audio and the audio output.
// On the way it applies the pre-amplifier and the equaliser, hands every
// buffer to an optional PCM callback, shifts the time stamps by the user's
// delay, and keeps the last four seconds of what it passed on, indexed by the
// time at which the output plays it, so that a visualisation can fetch the
// samples heard now. AC-3 and DTS streams pass through untouched.
//
// With stream switching on, every audio stream of a file comes in on an input
// of its own (request pads "sink_%u", one per stream); only the selected one
// is passed on, and IAMStreamSelect switches between them and names them.
// With it off, the element has its one static input.
//
// TQXAudioFilter is the filter's logic, free of GStreamer so that it can be
// driven directly; the element feeds it caps, buffers, flushes and state
// changes. Settings are taken under the filter lock; the streaming thread
// reads them once per buffer.

#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "QXAudioFunctions.h"
#include "QXAudioTrackNames.h"
#include "QXAudioTypes.h"
#include "QXMediaType.h"

namespace qx {

inline constexpr int HistorySeconds = 4;
inline constexpr int PlayingFrames = 16384;

// One buffer on its way through the filter. Times are stream times in
// nanoseconds; RunningOffset turns them into the running time the output
// plays them at.
struct TAudioSample {
  uint8_t* Data = nullptr;
  int32_t Length = 0;  // in: bytes held; out: bytes to pass on (from Skip)
  bool HasTimes = false;
  int64_t Start = 0;
  int64_t Stop = 0;
  int64_t RunningOffset = 0;
  int32_t Skip = 0;   // out: leading bytes to cut (they would play before time zero)
  bool Drop = false;  // out: nothing of the buffer is left to play
};

// The samples kept for the visualisation: a ring of the last HistorySeconds of
// output, with the running time of its oldest byte.
class TAudioHistory {
 public:
  void Size(int SampleRate, int Channels, int BytesPerSample);
  void Clear();
  bool Allocated() const { return !FRing.empty(); }
  void Store(const uint8_t* Data, size_t Bytes, int64_t RunningStart);
  // PlayingFrames frames from running time T on (zero past the end of what is
  // held); false when T is not held.
  bool Copy(int64_t T, std::vector<uint8_t>& Out) const;
  int64_t EndTime() const;
  double NsPerByte() const { return FNsPerByte; }

 private:
  std::vector<uint8_t> FRing;
  size_t FStart = 0;
  size_t FFill = 0;
  double FBaseTime = 0;
  bool FHasBase = false;
  double FNsPerByte = 0;
  size_t FBlockAlign = 1;
};

class TQXAudioFilter final : public IQXAudioFilterInterface, public IAMStreamSelect {
 public:
  TQXAudioFilter();

  // IQXAudioFilterInterface
  HRESULT SetPCMCallBack(std::shared_ptr<IQXAudioFilterPCMCallBack> CallBack) override;
  HRESULT GetPlayingPCM(const uint8_t** Buffer, int32_t* Bytes, const TQXAudioFormat** Format) override;
  HRESULT GetDelay(int32_t* Delay) override;
  HRESULT SetDelay(int32_t Delay) override;
  HRESULT GetStreamSwitching(int32_t* Enabled) override;
  HRESULT SetStreamSwitching(int32_t Enabled) override;
  HRESULT GetFormat(const TQXAudioFormat** Format) override;
  HRESULT GetPreAmp(uint16_t* Level) override;
  HRESULT SetPreAmp(uint32_t Level) override;
  HRESULT GetEQBands(int8_t* Bands) override;
  HRESULT SetEQBands(const int8_t* Bands) override;
  HRESULT GetEQEnabled(int32_t* Enabled) override;
  HRESULT SetEQEnabled(int32_t Enabled) override;
  HRESULT GetBuffering(int32_t* Enabled) override;
  HRESULT SetBuffering(int32_t Enabled) override;

  // IAMStreamSelect: the inputs in the order they were added; names from
  // CollectNames, else "Audio Track " + (index + 1).
  HRESULT Count(int32_t* Streams) override;
  HRESULT Info(int32_t Index, std::optional<TAMMediaType>* MediaType, int32_t* Flags, int32_t* LanguageId,
               int32_t* Group, std::string* Name) override;
  // Switches through the switcher the element installed (position kept).
  HRESULT Enable(int32_t Index, int32_t Flags) override;

  // Inputs, from the element. AddInput gives the new input's index, or -1
  // when stream switching is off and the element keeps its single input.
  int AddInput();
  void InputConnected(int Index, const TAMMediaType& Type);
  void InputDisconnected(int Index);
  // What the demultiplexer tells of the stream: a language code (two or three
  // letters), a title, and whether it is marked as the one to play.
  void SetInputTags(int Index, const std::string& LanguageCode, const std::string& Title);
  void SetInputDefault(int Index);
  bool IsActiveInput(int Index) const { return FActiveInput.load(std::memory_order_acquire) == Index; }
  bool HasInputs() const;
  int ActiveInput() const { return FActiveInput.load(std::memory_order_acquire); }
  void SetActiveInput(int Index) { FActiveInput.store(Index, std::memory_order_release); }
  // Does the switch on the graph: stop the old input, make Index active, and
  // bring the graph back to its position. Installed by the element.
  void SetSwitcher(std::function<void(int Index)> Switcher);
  // Once the graph is built: the names from the side file of MediaFile, else
  // its AVI stream headers, for streams the demultiplexer tells nothing of
  // (the demultiplexer's tags, when there are any, name the streams when
  // asked); then switches to the stream marked as the one to start with.
  void CollectNames(const std::string& MediaFile);

  // The acceptance test without taking the format.
  HRESULT CheckTransform(const TAMMediaType& Type) const;
  // The acceptance test; on success the type's format becomes the filter's,
  // the callback hears of a changed format and the history is sized anew.
  HRESULT CheckInputType(const TAMMediaType& Type);

  // The per-buffer chain, on the streaming thread.
  HRESULT Transform(TAudioSample& Sample);

  // Streaming events and state changes.
  void StartStreaming();
  void BeginFlush();
  void EndFlush();
  void EndOfStream();
  void Run();
  void Pause();
  void Stop();

  // The running time the output plays now; set by the element.
  void SetClock(std::function<bool(int64_t&)> RunningTime);

 private:
  struct TAudioInput {
    bool Connected = false;
    std::optional<TAMMediaType> Type;
    std::string LanguageCode;
    std::string Title;
    bool Default = false;
  };
  bool IsEligible(int Index) const;
  bool AnyInputTagged() const;
  TTrackName NameOf(int Index) const;

  bool IsCompressed() const { return FFormat.IsAC3 || FFormat.IsDTS; }
  void SizeHistory();
  void ApplyDelay(TAudioSample& Sample, int32_t Delay) const;
  void CallBackPCM(TAudioSample& Sample, IQXAudioFilterPCMCallBack* CallBack);

  mutable std::recursive_mutex FLock;  // settings, format, flags
  std::mutex FHistoryLock;             // the history between streaming and reading threads
  TQXAudioFormat FFormat;
  TQXAudioFormat FFormatReported;
  TQXAudioFormat FPlayingFormat;
  TAMMediaType FInputType;
  std::shared_ptr<IQXAudioFilterPCMCallBack> FCallBack;
  std::function<bool(int64_t&)> FRunningTime;
  TAudioHistory FHistory;
  std::vector<uint8_t> FPlaying;
  TEqualizerSettings FEQ;
  // Each filter has an engine of its own, so that two graphs never share
  // one overlap store.
  TQXEqualizer FEngine;
  int32_t FDelay = 0;
  bool FStreamSwitching = true;
  std::atomic<bool> FBuffering = true;
  bool FRunning = false;
  bool FFlushing = false;
  bool FEndOfStream = false;
  int64_t FEndTime = 0;

  // Stream switching. Inputs and names under FLock; FSwitchLock serialises
  // whole switches (stop, switch, seek) without blocking the streaming thread.
  std::vector<TAudioInput> FInputs;
  std::atomic<int> FActiveInput = 0;
  TTrackNames FNames;
  std::mutex FSwitchLock;
  std::function<void(int)> FSwitcher;
};

// Registers the element type once; the graph builder calls it before use.
void RegisterQXAudioFilter();
// A new audio filter element named Name (floating reference).
GstElement* CreateQXAudioFilter(const char* Name);
// The filter behind an element made by CreateQXAudioFilter, else null. It
// lives as long as the element.
TQXAudioFilter* QXAudioFilterOf(GstElement* Element);

}  // namespace qx
