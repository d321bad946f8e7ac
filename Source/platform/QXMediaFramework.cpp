/*
 * Wraps a GStreamer pipeline with control, seeking, event and inspection calls, and looks up
 * decoder factories and audio sinks. Messages reach OnBusMessage on the thread that posts them; it
 * stores titles, calls the notify callback, and leaves on the bus queue just what Preroll and
 * GetEvent pop later. FNotifyLock guards the callback and the title between those threads and the
 * callers. Stopped is a flag of the graph itself, as the pipeline is merely paused then. Positions
 * are nanoseconds inside and are converted at the public seeking methods.
 */
#include "QXMediaFramework.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "QXThreadPriority.h"
#include "UDebug.h"

namespace qx {

namespace {

// Results are divided by this and arguments multiplied by it: a position of 2,500,000,000 ns is
// reported as 25,000,000 units.
constexpr int64_t kNsPerUnit = 100;

// Gives back one reference when the holder goes out of scope, so a TPadRef must be built from a
// pointer whose reference the caller owns, not from a borrowed one.
template <typename T>
struct TUnref {
  void operator()(T* object) const {
    if (object) gst_object_unref(object);
  }
};
using TPadRef = std::unique_ptr<GstPad, TUnref<GstPad>>;

// The name arrives as an allocated copy, hence the g_free. A null object gives an empty string,
// which PinInfoOf relies on for a peer without a parent element.
std::string ObjectName(gpointer object) {
  if (!object) return {};
  gchar* name = gst_object_get_name(GST_OBJECT(object));
  std::string text = name ? name : "";
  g_free(name);
  return text;
}

// The pad on the far side of Pad's link, looking through the ghost pads of bins.
TPadRef ResolvedPeer(GstPad* pad) {
  TPadRef peer(gst_pad_get_peer(pad));
  // Each pass crosses one bin border, inwards or outwards. The limit of 16 hops ends the walk even
  // if the pads lead round in a circle.
  for (int hop = 0; peer && hop < 16; ++hop) {
    // Ghost pads are themselves a kind of proxy pad, so this test has to come before the proxy
    // test. From a ghost pad the walk goes inwards to its target; without a target the ghost pad
    // is the answer.
    if (GST_IS_GHOST_PAD(peer.get())) {
      TPadRef target(gst_ghost_pad_get_target(GST_GHOST_PAD(peer.get())));
      if (!target) return peer;
      peer = std::move(target);
    } else if (GST_IS_PROXY_PAD(peer.get())) {
      // The peer is the inner side of a ghost pad, so the walk goes outwards: the internal pad is
      // the ghost pad, and its peer lies outside the bin. When nothing is linked there, the peer
      // becomes null and the pin counts as not connected.
      TPadRef ghost(GST_PAD(gst_proxy_pad_get_internal(GST_PROXY_PAD(peer.get()))));
      if (!ghost) return peer;
      peer.reset(gst_pad_get_peer(ghost.get()));
    } else {
      return peer;
    }
  }
  return peer;
}

std::string CapsText(const GstCaps* caps) {
  gchar* text = caps ? gst_caps_to_string(caps) : nullptr;
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

// Each element added to the list carries a reference that the caller must release. Bins are
// replaced by their contents and do not appear themselves.
void CollectLeafElements(GstBin* bin, std::vector<GstElement*>& out) {
  std::vector<GstElement*> children;
  // Other threads may add or remove children, so the list is read under the bin's lock and a
  // reference keeps each child alive afterwards. The recursion waits until the lock is released.
  GST_OBJECT_LOCK(bin);
  for (GList* item = GST_BIN_CHILDREN(bin); item; item = item->next)
    children.push_back(GST_ELEMENT(gst_object_ref(item->data)));
  GST_OBJECT_UNLOCK(bin);
  std::reverse(children.begin(), children.end());  // the bin keeps its newest child first
  for (GstElement* child : children) {
    if (GST_IS_BIN(child)) {
      CollectLeafElements(GST_BIN(child), out);
      gst_object_unref(child);
    } else {
      out.push_back(child);
    }
  }
}

TFilterInfo FilterInfoOf(GstElement* element) {
  TFilterInfo info;
  info.Name = ObjectName(element);
  // The factory is borrowed from the element, so it is not unreferenced here.
  if (GstElementFactory* factory = gst_element_get_factory(element)) {
    info.FactoryName = ObjectName(factory);
    info.DisplayName = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME);
    info.ClassId = FactoryClassId(info.FactoryName);
  }
  GstIterator* pads = gst_element_iterate_pads(element);
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
    info.Pins.push_back(PinInfoOf(GST_PAD(g_value_get_object(&item))));
    // Drops the reference the value holds on this pad, so that the iterator can store the next one
    // in it.
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(pads);
  return info;
}

// The monitor is returned running; the caller has to stop it and then release it.
GstDeviceMonitor* StartAudioSinkMonitor() {
  GstDeviceMonitor* monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, "Audio/Sink", nullptr);
  gst_device_monitor_start(monitor);
  return monitor;
}

}  // namespace

void NoteMediaFrameworkVersion() {
  gchar* version = gst_version_string();
  SetMediaFrameworkVersion(version);
  g_free(version);
}

void InitializeMediaFramework() {
  static std::once_flag once;
  // Threads arriving together wait until the first has finished, so none of them goes on with a
  // half-initialised library.
  std::call_once(once, [] {
    DebugLog("Initialize Media Framework (GStreamer)");
    gst_init(nullptr, nullptr);
    NoteMediaFrameworkVersion();
  });
}

// --- Registry -------------------------------------------------------------

TGUID FactoryClassId(std::string_view factoryName) {
  // The prefix is part of the hashed name, so changing it would change the identifier of each
  // factory, including any that were saved earlier.
  return NameBasedGUID("gstreamer-element-factory:" + std::string(factoryName));
}

std::vector<GstElementFactory*> DecoderFactories(const GstCaps* caps) {
  InitializeMediaFramework();
  GList* list = gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_DECODABLE, GST_RANK_MARGINAL);
  if (caps) {
    // FALSE accepts a factory whose sink caps merely overlap the given ones, instead of requiring
    // them to cover the caps fully. The result is a new list, so the unfiltered one is freed
    // separately.
    GList* filtered = gst_element_factory_list_filter(list, caps, GST_PAD_SINK, FALSE);
    gst_plugin_feature_list_free(list);
    list = filtered;
  }
  list = g_list_sort(list, gst_plugin_feature_rank_compare_func);
  // The returned pointers carry no reference of their own, so callers must not unreference them.
  std::vector<GstElementFactory*> factories;
  for (GList* item = list; item; item = item->next) factories.push_back(GST_ELEMENT_FACTORY(item->data));
  // The registry keeps its features for the life of the process.
  gst_plugin_feature_list_free(list);
  return factories;
}

TRegistryEntry RegistryEntryOf(GstElementFactory* factory) {
  TRegistryEntry entry;
  entry.FactoryName = ObjectName(factory);
  entry.LongName = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME);
  entry.Rank = static_cast<int>(gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory)));
  entry.ClassId = FactoryClassId(entry.FactoryName);
  return entry;
}

std::vector<TRegistryEntry> QueryRegistry(const GstCaps* caps) {
  std::vector<TRegistryEntry> entries;
  for (GstElementFactory* factory : DecoderFactories(caps)) entries.push_back(RegistryEntryOf(factory));
  return entries;
}

// --- Audio outputs --------------------------------------------------------

std::vector<std::string> AudioOutputDevices() {
  InitializeMediaFramework();
  GstDeviceMonitor* monitor = StartAudioSinkMonitor();
  std::vector<std::string> names;
  GList* devices = gst_device_monitor_get_devices(monitor);
  for (GList* item = devices; item; item = item->next) {
    gchar* name = gst_device_get_display_name(GST_DEVICE(item->data));
    names.push_back(name ? name : "");
    g_free(name);
  }
  g_list_free_full(devices, gst_object_unref);
  gst_device_monitor_stop(monitor);
  gst_object_unref(monitor);
  return names;
}

GstElement* CreateNullOutput(const char* name) {
  GstElement* sink = gst_element_factory_make("fakesink", name);
  // By default fakesink takes data as fast as it comes, and a file would race to its end; with
  // sync it waits for the clock.
  g_object_set(sink, "sync", TRUE, nullptr);
  return sink;
}

GstElement* CreateAudioOutput(const std::string& name, std::string& chosen) {
  InitializeMediaFramework();
  if (name == "null") {
    chosen = "null";
    return CreateNullOutput("Null Audio Output");
  }
  GstDeviceMonitor* monitor = StartAudioSinkMonitor();
  GList* devices = gst_device_monitor_get_devices(monitor);
  GstElement* sink = nullptr;
  // The first device with a matching display name wins. If its element cannot be created, sink
  // stays null, the search goes on, and one of the fallbacks below sets chosen again.
  for (GList* item = devices; item && !sink && !name.empty() && name != "Default"; item = item->next) {
    gchar* display = gst_device_get_display_name(GST_DEVICE(item->data));
    if (display && name == display) {
      sink = gst_device_create_element(GST_DEVICE(item->data), nullptr);
      chosen = name;
    }
    g_free(display);
  }
  // Noted before the list is freed, since the choice between the null output and the default sink
  // depends on it.
  const bool anyDevice = devices != nullptr;
  g_list_free_full(devices, gst_object_unref);
  gst_device_monitor_stop(monitor);
  gst_object_unref(monitor);
  if (sink) return sink;
  if (!anyDevice) {
    DebugLog("* WARNING * No audio output device found: the audio plays to the null output");
    chosen = "null";
    return CreateNullOutput("Null Audio Output");
  }
  // The automatic sink follows the desktop's default device as it changes.
  chosen = "Default";
  return gst_element_factory_make("autoaudiosink", "Default Audio Output");
}

// --- Graph ----------------------------------------------------------------

TPinInfo PinInfoOf(GstPad* pad) {
  TPinInfo pin;
  pin.Name = ObjectName(pad);
  pin.IsOutput = GST_PAD_DIRECTION(pad) == GST_PAD_SRC;
  if (TPadRef peer = ResolvedPeer(pad)) {
    pin.Connected = true;
    pin.PeerPin = ObjectName(peer.get());
    GstElement* parent = gst_pad_get_parent_element(peer.get());
    pin.PeerFilter = ObjectName(parent);
    if (parent) gst_object_unref(parent);
  }
  // Current caps exist once the link has negotiated; before that the query tells what the pad
  // could handle. Both calls return a reference, so one unref serves either case.
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (!caps) caps = gst_pad_query_caps(pad, nullptr);
  pin.MediaTypes = MediaTypesFromCaps(caps);
  pin.Caps = CapsText(caps);
  if (caps) gst_caps_unref(caps);
  return pin;
}

TQXGraph::TQXGraph() {
  InitializeMediaFramework();
  FPipeline = gst_pipeline_new("Quavix3 Graph");
  // A new element has a floating reference; sinking it makes the graph the owner, matched by the
  // unref in the destructor.
  gst_object_ref_sink(FPipeline);
  FBus = gst_element_get_bus(FPipeline);
  gst_bus_set_sync_handler(FBus, OnBusMessage, this, nullptr);
}

TQXGraph::~TQXGraph() {
  // Going to NULL first ends the streaming threads, so none of them is still calling the handler
  // with this object when the handler is removed and the members go away.
  gst_element_set_state(FPipeline, GST_STATE_NULL);
  gst_bus_set_sync_handler(FBus, nullptr, nullptr, nullptr);
  gst_object_unref(FBus);
  gst_object_unref(FPipeline);
}

GstBusSyncReply TQXGraph::OnBusMessage(GstBus*, GstMessage* message, gpointer self) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_ERROR: {
      auto* graph = static_cast<TQXGraph*>(self);
      // The callback runs with this lock held, so it must not call SetNotify or StreamTitle, which
      // take the same lock. It cannot fetch the event itself either, because the message is queued
      // after this handler returns.
      std::lock_guard lock(graph->FNotifyLock);
      if (graph->FNotify) graph->FNotify();
      return GST_BUS_PASS;
    }
    // Kept on the queue because Preroll waits for it.
    case GST_MESSAGE_ASYNC_DONE:
      return GST_BUS_PASS;
    case GST_MESSAGE_TAG:
      static_cast<TQXGraph*>(self)->KeepStreamTitle(message);
      return GST_BUS_DROP;
    case GST_MESSAGE_STREAM_STATUS: {
      // Posted from the streaming thread itself as it enters and leaves its loop.
      GstStreamStatusType type = GST_STREAM_STATUS_TYPE_CREATE;
      gst_message_parse_stream_status(message, &type, nullptr);
      if (type == GST_STREAM_STATUS_TYPE_ENTER) PlaybackThreadStarted();
      if (type == GST_STREAM_STATUS_TYPE_LEAVE) PlaybackThreadEnded();
      return GST_BUS_DROP;
    }
    default:
      // Nobody reads the rest; dropping it keeps the queue from growing.
      return GST_BUS_DROP;
  }
}

void TQXGraph::KeepStreamTitle(GstMessage* message) {
  GstTagList* tags = nullptr;
  gst_message_parse_tag(message, &tags);
  gchar* title = nullptr;
  // Tag lists without a title leave the last one in place, so a message carrying just a bit rate,
  // for example, does not erase it.
  if (tags && gst_tag_list_get_string(tags, GST_TAG_TITLE, &title) && title) {
    std::lock_guard lock(FNotifyLock);
    FStreamTitle = title;
  }
  g_free(title);
  if (tags) gst_tag_list_unref(tags);
}

std::string TQXGraph::StreamTitle() const {
  std::lock_guard lock(FNotifyLock);
  return FStreamTitle;
}

bool TQXGraph::AddFilter(GstElement* element) { return gst_bin_add(GST_BIN(FPipeline), element); }

HRESULT TQXGraph::Run() {
  // A change that is still under way also counts as success; on failure FStopped keeps its former
  // value.
  if (gst_element_set_state(FPipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return E_FAIL;
  FStopped = false;
  return S_OK;
}

HRESULT TQXGraph::Pause() {
  if (gst_element_set_state(FPipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) return E_FAIL;
  FStopped = false;
  return S_OK;
}

HRESULT TQXGraph::Stop() {
  // The pipeline stays paused instead of going to READY or NULL, so it keeps its resources and a
  // later Run need not open the media again.
  if (gst_element_set_state(FPipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) return E_FAIL;
  Seek(0, FRate);
  FStopped = true;
  return S_OK;
}

int TQXGraph::GetState() const {
  if (FStopped) return 1;
  GstState current = GST_STATE_NULL, pending = GST_STATE_VOID_PENDING;
  // The zero timeout makes this a snapshot without waiting. A pipeline that is paused with PLAYING
  // pending reports 3.
  gst_element_get_state(FPipeline, &current, &pending, 0);
  const GstState target = pending != GST_STATE_VOID_PENDING ? pending : current;
  return target == GST_STATE_PLAYING ? 3 : 2;
}

bool TQXGraph::Preroll(int timeoutMs, std::string& error) {
  const GstStateChangeReturn change = gst_element_set_state(FPipeline, GST_STATE_PAUSED);
  // Live sources answer NO_PREROLL and deliver no data while paused, so waiting for ASYNC_DONE
  // would run into the timeout. A failed change goes on to the loop, where the error message
  // supplies the text.
  if (change == GST_STATE_CHANGE_SUCCESS || change == GST_STATE_CHANGE_NO_PREROLL) return true;
  // The deadline is fixed once and each wait gets what is left of it, so repeated waits cannot add
  // up to more than the timeout.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      error = "timed out while pre-rolling";
      return false;
    }
    GstMessage* message = gst_bus_timed_pop_filtered(
        FBus, left.count(), static_cast<GstMessageType>(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
    if (!message) continue;
    const bool done = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ASYNC_DONE;
    if (!done) {
      GError* gerror = nullptr;
      gst_message_parse_error(message, &gerror, nullptr);
      error = gerror ? gerror->message : "error";
      g_clear_error(&gerror);
    }
    gst_message_unref(message);
    return done;
  }
}

bool TQXGraph::GetDuration(int64_t& duration) const {
  gint64 ns = 0;
  // On failure the caller's variable is left as it was. A negative value means an unknown length.
  if (!gst_element_query_duration(FPipeline, GST_FORMAT_TIME, &ns) || ns < 0) return false;
  duration = ns / kNsPerUnit;
  return true;
}

bool TQXGraph::GetCurrentPosition(int64_t& position) const {
  gint64 ns = 0;
  if (!gst_element_query_position(FPipeline, GST_FORMAT_TIME, &ns) || ns < 0) return false;
  position = ns / kNsPerUnit;
  return true;
}

bool TQXGraph::GetStopPosition(int64_t& position) const { return GetDuration(position); }

bool TQXGraph::Seek(int64_t positionNs, double rate) {
  // FLUSH discards the data already queued so that the jump takes effect at once; ACCURATE asks
  // for the exact position instead of a nearby key frame.
  const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
  return gst_element_seek(FPipeline, rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, positionNs, GST_SEEK_TYPE_NONE,
                          GST_CLOCK_TIME_NONE);
}

bool TQXGraph::SetPositions(int64_t current) { return Seek(current * kNsPerUnit, FRate); }

bool TQXGraph::SetRate(double rate) {
  int64_t position = 0;
  GetCurrentPosition(position);
  if (!Seek(position * kNsPerUnit, rate)) return false;
  // GStreamer changes the rate through a seek. FRate follows only once that seek was accepted, so
  // GetRate and later seeks keep the last working rate after a refusal.
  FRate = rate;
  return true;
}

void TQXGraph::SetNotify(std::function<void()> notify) {
  std::lock_guard lock(FNotifyLock);
  FNotify = std::move(notify);
}

bool TQXGraph::GetEvent(TGraphEvent& event, int timeoutMs) {
  // The pop discards other messages that stand before a match, among them the ASYNC_DONE messages
  // that flushing seeks leave behind.
  GstMessage* message = gst_bus_timed_pop_filtered(FBus, static_cast<GstClockTime>(timeoutMs) * GST_MSECOND,
                                                   static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  if (!message) return false;
  // The default kind is Complete, so end of stream needs no branch of its own, and text from an
  // earlier error is cleared.
  event = {};
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    event.Kind = TGraphEventKind::ErrorAbort;
    event.Text = error ? error->message : "error";
    g_clear_error(&error);
  }
  gst_message_unref(message);
  return true;
}

std::vector<TFilterInfo> TQXGraph::EnumFilters() const {
  std::vector<GstElement*> elements;
  CollectLeafElements(GST_BIN(FPipeline), elements);
  std::vector<TFilterInfo> filters;
  for (GstElement* element : elements) {
    filters.push_back(FilterInfoOf(element));
    gst_object_unref(element);
  }
  return filters;
}

}  // namespace qx
