#pragma once
// The media framework as the player uses it, over GStreamer: one graph
// (pipeline) per open media with its control, seeking and event operations,
// the walk over its filters (elements) and pins (pads), the filter registry
// with ranks and name-based class identifiers, and the audio output devices.
//
// Times at this interface are in 100-nanosecond units. Graph events (end of
// stream, errors) are announced through a callback on whatever thread the
// framework raises them; the receiver fetches them with GetEvent on its own
// thread.

#include <gst/gst.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "QXGuid.h"
#include "QXMediaType.h"
#include "QXResult.h"

namespace qx {

// Initialises GStreamer once per process and names its version in the log header.
void InitializeMediaFramework();
// Names GStreamer's version in the log header without initialising it.
void NoteMediaFrameworkVersion();

// --- Registry -------------------------------------------------------------

// The class identifier of an element factory: the version-5 identifier of
// "gstreamer-element-factory:" + its name.
TGUID FactoryClassId(std::string_view FactoryName);

struct TRegistryEntry {
  std::string FactoryName;
  std::string LongName;
  int Rank = 0;
  TGUID ClassId;
};

// Factories that decode, demultiplex or parse (the graph builder's candidates),
// with rank MARGINAL or above, best rank first. With Caps, only those whose
// sink accepts them.
std::vector<GstElementFactory*> DecoderFactories(const GstCaps* Caps);
std::vector<TRegistryEntry> QueryRegistry(const GstCaps* Caps);
TRegistryEntry RegistryEntryOf(GstElementFactory* Factory);

// --- Audio outputs --------------------------------------------------------

// Display names of the audio output devices the desktop offers, in its order.
std::vector<std::string> AudioOutputDevices();

// The audio output element for a configured name: "null" is the null output;
// empty or "Default" follows the desktop's default device; any other name is
// the device of that display name, or the default when there is none. Without
// any audio device the null output is used (and logged). Chosen receives the
// name of what was made.
GstElement* CreateAudioOutput(const std::string& Name, std::string& Chosen);

// A sink that discards in real time, for null outputs of audio and video.
GstElement* CreateNullOutput(const char* Name);

// --- Graph ----------------------------------------------------------------

enum class TGraphEventKind { Complete, ErrorAbort };

struct TGraphEvent {
  TGraphEventKind Kind = TGraphEventKind::Complete;
  std::string Text;
};

struct TPinInfo {
  std::string Name;
  bool IsOutput = false;
  bool Connected = false;
  std::string PeerFilter;  // across bin borders, the element on the far side
  std::string PeerPin;
  std::vector<TAMMediaType> MediaTypes;  // the connection's type, else what the pin offers
  std::string Caps;                      // the same as GStreamer caps text
};

struct TFilterInfo {
  std::string Name;
  std::string FactoryName;
  std::string DisplayName;  // the factory's long name
  TGUID ClassId;
  std::vector<TPinInfo> Pins;
};

TPinInfo PinInfoOf(GstPad* Pad);

class TQXGraph {
 public:
  TQXGraph();
  ~TQXGraph();  // stops the pipeline and frees it
  TQXGraph(const TQXGraph&) = delete;
  TQXGraph& operator=(const TQXGraph&) = delete;

  GstElement* Pipeline() const { return FPipeline; }
  // Takes ownership of a floating element; false when the name is taken.
  bool AddFilter(GstElement* Element);

  // Control. Stop pauses, seeks to the start and marks the graph stopped.
  HRESULT Run();
  HRESULT Pause();
  HRESULT Stop();
  // 1 stopped, 2 paused, 3 running: the state the graph is in or heading for.
  int GetState() const;

  // Brings the graph to paused and waits until it has pre-rolled; false with
  // the framework's message on an error or after TimeoutMs.
  bool Preroll(int TimeoutMs, std::string& Error);

  // Seeking, in 100-nanosecond units.
  bool GetDuration(int64_t& Duration) const;
  bool GetCurrentPosition(int64_t& Position) const;
  bool GetStopPosition(int64_t& Position) const;
  bool SetPositions(int64_t Current);
  bool SetRate(double Rate);
  double GetRate() const { return FRate; }

  // The latest title tag that reached an output: a station's song title
  // (ICY "StreamTitle") while a stream plays; "" before any.
  std::string StreamTitle() const;

  // Events: Notify runs on the framework's thread when an event is queued.
  void SetNotify(std::function<void()> Notify);
  bool GetEvent(TGraphEvent& Event, int TimeoutMs);

  // Every element of the graph, nested bins walked, in the order they were added.
  std::vector<TFilterInfo> EnumFilters() const;

 private:
  static GstBusSyncReply OnBusMessage(GstBus* Bus, GstMessage* Message, gpointer Self);
  bool Seek(int64_t PositionNs, double Rate);
  void KeepStreamTitle(GstMessage* TagMessage);

  GstElement* FPipeline = nullptr;
  GstBus* FBus = nullptr;
  bool FStopped = true;
  double FRate = 1.0;
  mutable std::mutex FNotifyLock;
  std::function<void()> FNotify;
  std::string FStreamTitle;  // under FNotifyLock
};

}  // namespace qx
