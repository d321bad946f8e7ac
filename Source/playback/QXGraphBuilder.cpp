/*
 * Turns a file path or stream address into a pre-rolled GStreamer pipeline and reports what it
 * found, and also measures file lengths and reads the black list and build settings. BuildGraph
 * either hands the job to playbin or links a source to a decodebin, whose signals then drive the
 * rest: one handler offers decoder factories, another attaches an output chain to each decoded
 * pad. These handlers run while pre-roll is in progress and share one TBuildContext, so it is
 * filled before the signals are connected and read back under its lock afterwards. AddChain does
 * the adding, linking and undoing for the output chains.
 */
#include "QXGraphBuilder.h"

#include <gst/app/gstappsink.h>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <pugixml.hpp>

#include "QXConfig.h"
#include "QXVideoPlacement.h"
#include "QXSettings.h"
#include "QXXMLReader.h"
#include "UDebug.h"
#include "UFunctions.h"

namespace qx {

namespace {

// Upper limit handed to Preroll by both build paths. Pads can still be arriving when it runs out,
// which is why the results are read under the context's lock.
constexpr int kPrerollTimeoutMs = 20000;
constexpr char kContextKey[] = "quavix3-build";

// What the signal handlers of one own build share; owned by the decoder bin,
// so it lives exactly as long as the handlers can run.
struct TBuildContext {
  TBuildSettings Settings;
  // Filled before the signals are connected and only read afterwards, so OnAutoplugFactories looks
  // at it without taking Lock.
  std::vector<TGUID> BlackList;
  // Borrowed from the graph; the context never releases it.
  GstElement* Pipeline = nullptr;
  // Guards the log, the element pointers and the counters below, which the pad handlers change
  // while BuildOwnGraph may be reading them.
  std::mutex Lock;
  TQXGraphLog Log;
  GstElement* AudioFilter = nullptr;
  // Doubles as the mark that audio is already rendered: while it is null, the next raw audio pad
  // gets the full output chain.
  GstElement* Volume = nullptr;
  // Likewise marks that video is taken; later video pads go to a null output.
  GstElement* VideoSink = nullptr;
  GstElement* VideoFilter = nullptr;
  // Counts attempts, including failed ones, so the element names derived from it stay unique
  // within the pipeline.
  int AudioStreams = 0;
  int NullOutputs = 0;
};

// False for directories, devices and stream addresses, and also when stat fails.
bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string Name(gpointer object) {
  // gst_object_get_name returns a copy that must be freed; a null object gives an empty name.
  gchar* name = object ? gst_object_get_name(GST_OBJECT(object)) : nullptr;
  std::string text = name ? name : "";
  g_free(name);
  return text;
}

// A log entry for a pad that found no partner, with every type it offers.
void RecordUnconnected(TBuildContext& context, GstPad* pad, GstCaps* caps) {
  // This returns a new reference, or null for a pad without a parent element, so the release below
  // is conditional.
  GstElement* parent = gst_pad_get_parent_element(pad);
  TQXGraphLogItem& item = context.Log.Add();
  item.Name = Name(parent) + "::" + Name(pad);
  if (parent) gst_object_unref(parent);
  for (const TAMMediaType& type : MediaTypesFromCaps(caps)) item.AddMediaType(type);
  DebugLog("* WARNING * No filter connects the pin " + item.Name);
}

// The result is a floating reference that no one owns yet. Callers may put a null straight into a
// chain, because AddChain checks every entry.
GstElement* Make(const char* factory, const std::string& name) {
  GstElement* element = gst_element_factory_make(factory, name.c_str());
  if (!element) DebugLog("FAIL: cannot create the element " + std::string(factory));
  return element;
}

// Adds Chain to the pipeline, links it in order, from Pad (when given) and on
// to Onward (when given), and starts it. On failure removes it again.
bool AddChain(TBuildContext& context, GstPad* pad, const std::vector<GstElement*>& chain, GstPad* onward = nullptr) {
  // One missing element rejects the whole chain before anything enters the pipeline. The others
  // are still floating, so each reference is sunk and then dropped to destroy it.
  for (GstElement* element : chain) {
    if (element) continue;
    for (GstElement* made : chain)
      if (made) gst_object_unref(gst_object_ref_sink(made));
    return false;
  }
  // The bin takes over the floating references here. Linking comes after, since elements must
  // share a parent to be linked with gst_element_link.
  for (GstElement* element : chain) gst_bin_add(GST_BIN(context.Pipeline), element);
  bool linked = true;
  for (size_t i = 1; i < chain.size() && linked; ++i) linked = gst_element_link(chain[i - 1], chain[i]);
  if (pad) {
    // The first element needs an always-present pad named "sink", and with Onward the last needs
    // one named "src". The pad is fetched even if an earlier link failed, so that the release
    // below stays balanced.
    GstPad* sink = gst_element_get_static_pad(chain.front(), "sink");
    linked = linked && gst_pad_link(pad, sink) == GST_PAD_LINK_OK;
    gst_object_unref(sink);
  }
  if (onward) {
    GstPad* source = gst_element_get_static_pad(chain.back(), "src");
    linked = linked && gst_pad_link(source, onward) == GST_PAD_LINK_OK;
    gst_object_unref(source);
  }
  if (!linked) {
    for (GstElement* element : chain) {
      // An element must be in the NULL state before its last reference goes. Removal drops the
      // bin's reference, so callers must not use their element pointers after a false result.
      gst_element_set_state(element, GST_STATE_NULL);
      gst_bin_remove(GST_BIN(context.Pipeline), element);
    }
    return false;
  }
  // Started from the output back to the input, so that each element is ready before the one in
  // front of it can push data.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) gst_element_sync_state_with_parent(*it);
  return true;
}

// A queue behind a tee that lets decoding run only a little ahead of the output.
GstElement* ShortQueue(const char* name) {
  GstElement* queue = Make("queue", name);
  // Zero switches off the buffer and byte limits, which leaves 100 ms of queued data as the only
  // bound.
  if (queue) g_object_set(queue, "max-size-buffers", 0, "max-size-bytes", 0, "max-size-time", 100 * GST_MSECOND, nullptr);
  return queue;
}

// A second branch from Tee into a WAV file.
bool AddRecorder(TBuildContext& context, GstElement* tee) {
  GstElement* file = Make("filesink", "Recorder File");
  // At the pace of the output, so that a stopped playback records what was heard.
  if (file) g_object_set(file, "location", context.Settings.RecordFile.c_str(), "async", FALSE, "sync", TRUE, nullptr);
  // A tee has no fixed outputs, so a pad is requested for this branch. The reference returned
  // belongs to this function and is dropped once the chain is linked.
  GstPad* branch = gst_element_request_pad_simple(tee, "src_%u");
  const bool added = AddChain(context, branch, {ShortQueue("Recorder Queue"), Make("audioconvert", "Recorder Converter"),
                                                Make("wavenc", "Recorder Encoder"), file});
  gst_object_unref(branch);
  return added;
}

// The converter and tempo of one decoded audio stream; the first stream's
// keep the plain names.
std::vector<GstElement*> StreamHead(int stream) {
  // Stream 1 gives "Tempo", stream 2 gives "Tempo 2"; a bin refuses two elements of the same name.
  const std::string suffix = stream > 1 ? " " + std::to_string(stream) : "";
  return {Make("audioconvert", "Audio Converter" + suffix), Make("scaletempo", "Tempo" + suffix)};
}

// A further audio stream into an input of its own on the audio filter.
bool AddAudioStream(TBuildContext& context, GstPad* pad) {
  // The filter hands out one input per request. If the chain cannot be built, the input is given
  // back, so that the filter is not left with an input that gets no data.
  GstPad* input = gst_element_request_pad_simple(context.AudioFilter, "sink_%u");
  if (!input) return false;
  const bool added = AddChain(context, pad, StreamHead(++context.AudioStreams), input);
  if (!added) gst_element_release_request_pad(context.AudioFilter, input);
  gst_object_unref(input);
  return added;
}

// Builds the shared audio output for the first raw audio pad. Without stream switching the order
// is converter, tempo, filter, tee and queue, volume, converter, resampler, output, where filter
// and tee with its queue are optional. With switching, the chain starts at the filter and the
// converter and tempo become a separate head for each stream. A false result sends the pad to a
// null output.
bool RenderAudio(TBuildContext& context, GstPad* pad) {
  const TBuildSettings& s = context.Settings;
  std::vector<GstElement*> chain;
  GstElement* filter = nullptr;
  if (s.AudioFilterEnabled) {
    filter = CreateQXAudioFilter(QXAudioFilterGraphName);
    if (TQXAudioFilter* logic = QXAudioFilterOf(filter)) {
      logic->SetStreamSwitching(QXBool(s.StreamSwitching));
      logic->SetBuffering(QXBool(s.Buffering));
      // Set before the first buffer, so that the pre-rolled one is shifted too.
      if (s.DelayEnabled) logic->SetDelay(s.DelayValue);
    }
    chain.push_back(filter);
  }
  GstElement* tee = nullptr;
  if (!s.RecordFile.empty()) {
    tee = Make("tee", "Recorder Tee");
    chain.push_back(tee);
    // The playback side needs a queue of its own behind the tee, so that each branch runs in its
    // own thread and neither holds up the other during pre-roll.
    chain.push_back(ShortQueue("Output Queue"));
  }
  GstElement* volume = Make("volume", "Volume");
  std::string chosen;
  chain.insert(chain.end(), {volume, Make("audioconvert", "Output Converter"),
                             Make("audioresample", "Output Resampler"), CreateAudioOutput(s.AudioOutput, chosen)});
  // With stream switching every stream enters the filter by an input of its
  // own, the first one included; otherwise the one stream runs straight on.
  const bool switching = filter && s.StreamSwitching;
  if (!switching) {
    const std::vector<GstElement*> head = StreamHead(++context.AudioStreams);
    chain.insert(chain.begin(), head.begin(), head.end());
  }
  // With switching nothing is linked in front yet, because the filter's inputs exist only on
  // request. On failure the context is still untouched, so the next audio pad can try again.
  if (!AddChain(context, switching ? nullptr : pad, chain)) return false;
  // A recorder that cannot be built is only logged; playback goes on without it.
  if (tee && !AddRecorder(context, tee)) DebugLog("FAIL: cannot record to " + s.RecordFile);
  DebugLog("Audio output: " + chosen);
  // Stored before AddAudioStream runs, since that function requests its input from this very
  // field.
  context.AudioFilter = filter;
  context.Volume = volume;
  return !switching || AddAudioStream(context, pad);
}

// Called by the appsink on a streaming thread for each new frame. It does not take the context's
// lock and uses only Settings. A frame that cannot be described or mapped is skipped with
// GST_FLOW_OK, so playback continues.
GstFlowReturn OnVideoSample(GstAppSink* sink, gpointer data) {
  auto* context = static_cast<TBuildContext*>(data);
  GstSample* sample = gst_app_sink_pull_sample(sink);
  // No sample means the stream has ended or the sink is stopping.
  if (!sample) return GST_FLOW_EOS;
  GstVideoInfo info;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstMapInfo map;
  if (context->Settings.OnFrame && gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
      gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    // GStreamer counts in nanoseconds and OnFrame gets units of 100 ns: a frame at 40 ms arrives
    // as 40,000,000 and is passed on as 400,000. A frame without a time stamp is passed as 0.
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    context->Settings.OnFrame({GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                               GST_VIDEO_INFO_PLANE_STRIDE(&info, 0), map.data,
                               GST_CLOCK_TIME_IS_VALID(pts) ? static_cast<int64_t>(pts / 100) : 0});
    // The pixel pointer given to OnFrame ends its life here, so the receiver must copy whatever it
    // wants to keep.
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

// The frame output: decoded frames in the layout of the player's surfaces,
// handed to the user interface at their presentation time.
GstElement* CreateFrameOutput(TBuildContext* context) {
  GstElement* sink = Make("appsink", "Quavix3 Video Output");
  if (!sink) return nullptr;
  GstCaps* caps = gst_caps_from_string("video/x-raw, format=(string)BGRx");
  // With at most two waiting frames and dropping enabled, a slow receiver loses old frames instead
  // of stalling the decoder.
  g_object_set(sink, "caps", caps, "sync", TRUE, "max-buffers", 2, "drop", TRUE, nullptr);
  gst_caps_unref(caps);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = OnVideoSample;
  // The context is passed without a destroy function, so it must outlive this sink. In both build
  // paths it is attached to the decoder or the player for that purpose.
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, context, nullptr);
  return sink;
}

GstElement* CreateVideoOutput(TBuildContext& context) {
  // Only the exact text "null" selects the silent sink; any other value gives the frame output.
  if (context.Settings.VideoOutput == "null") return CreateNullOutput("Null Video Output");
  return CreateFrameOutput(&context);
}

// Chain for the first raw video pad: optional filter with its converter, then a converter and
// scaler that bring the frames to what the sink accepts. A sink that could not be created travels
// as null and makes AddChain refuse the chain.
bool RenderVideo(TBuildContext& context, GstPad* pad) {
  std::vector<GstElement*> chain;
  GstElement* filter = nullptr;
  if (context.Settings.VideoFilterEnabled) {
    // The converter in front stays in passthrough until an effect asks for YUY2.
    filter = CreateQXVideoFilter(QXVideoFilterGraphName);
    chain = {Make("videoconvert", "Video Filter Converter"), filter};
  }
  GstElement* sink = CreateVideoOutput(context);
  chain.insert(chain.end(), {Make("videoconvert", "Video Converter"), Make("videoscale", "Video Scaler"), sink});
  if (!AddChain(context, pad, chain)) return false;
  // Set only after success, so that a failed first video pad does not keep a later one from being
  // rendered.
  context.VideoSink = sink;
  context.VideoFilter = filter;
  return true;
}

void LinkToNullOutput(TBuildContext& context, GstPad* pad) {
  // An unlinked pad would stop its demultiplexer; a sink that neither waits
  // nor blocks takes what nobody renders.
  GstElement* sink = gst_element_factory_make("fakesink", ("Unrendered " + std::to_string(++context.NullOutputs)).c_str());
  // With async off, this sink does not take part in pre-roll, so the pipeline need not wait for a
  // buffer on a stream that may be sparse.
  g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
  AddChain(context, pad, {sink});
}

// Runs for each pad the decoder exposes. For a file with one video and two audio streams, the
// video and the first audio stream get outputs; the second audio stream enters the audio filter
// when switching is on and is otherwise logged and drained.
void OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
  auto* context = static_cast<TBuildContext*>(data);
  std::lock_guard lock(context->Lock);
  // Current caps exist only once the format has been negotiated; before that, the query tells what
  // the pad could deliver.
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (!caps) caps = gst_pad_query_caps(pad, nullptr);
  // Empty caps have no first structure to ask for a name, so they give an empty one, which matches
  // no branch below.
  const std::string name = gst_caps_get_size(caps) ? gst_structure_get_name(gst_caps_get_structure(caps, 0)) : "";
  bool rendered = false;
  // Requires an existing filter as well as the setting, because further streams can only enter
  // through its inputs.
  const bool switching = context->AudioFilter && context->Settings.StreamSwitching;
  if (name == "audio/x-raw" && !context->Volume) rendered = RenderAudio(*context, pad);
  else if (name == "audio/x-raw" && switching) rendered = AddAudioStream(*context, pad);
  else if (name == "video/x-raw" && !context->VideoSink) rendered = RenderVideo(*context, pad);
  if (!rendered) {
    RecordUnconnected(*context, pad, caps);
    LinkToNullOutput(*context, pad);
  }
  gst_caps_unref(caps);
}

// The decoder found no element for this pad. It is only logged, since there is no decoded stream
// to attach an output to.
void OnUnknownType(GstElement*, GstPad* pad, GstCaps* caps, gpointer data) {
  auto* context = static_cast<TBuildContext*>(data);
  std::lock_guard lock(context->Lock);
  RecordUnconnected(*context, pad, caps);
}

// The list holds class ids, so the factory's name is first mapped to its id and then compared.
bool IsBlackListed(const TBuildContext& context, GstElementFactory* factory) {
  const TGUID id = FactoryClassId(Name(factory));
  return std::find(context.BlackList.begin(), context.BlackList.end(), id) != context.BlackList.end();
}

// The signal's signature demands a GValueArray, which GLib marks as deprecated.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
// Our own registry query replaces the decoder bin's: best rank first, the
// black-listed factories left out.
GValueArray* OnAutoplugFactories(GstElement*, GstPad*, GstCaps* caps, gpointer data) {
  auto* context = static_cast<TBuildContext*>(data);
  std::vector<GstElementFactory*> factories = DecoderFactories(caps);
  // The size is only a reservation. If every factory is left out the array stays empty, which
  // makes the decoder treat the type as unknown and emit "unknown-type".
  GValueArray* result = g_value_array_new(static_cast<guint>(factories.size()));
  for (GstElementFactory* factory : factories) {
    if (IsBlackListed(*context, factory)) continue;
    GValue value = G_VALUE_INIT;
    g_value_init(&value, GST_TYPE_ELEMENT_FACTORY);
    g_value_set_object(&value, factory);
    // Append copies the value, including its reference to the factory, so the local one is unset
    // on each round. The finished array belongs to the emitter of the signal.
    g_value_array_append(result, &value);
    g_value_unset(&value);
  }
  return result;
}
G_GNUC_END_IGNORE_DEPRECATIONS

GstElement* CreateSource(const std::string& path) {
  if (IsStreamPath(path)) {
    GstElement* source = nullptr;
    // The HTTP source asks for ICY metadata, which carries the stations' song titles.
    if (!LowerCase(path).starts_with("mms://")) source = gst_element_factory_make("souphttpsrc", "Quavix3 SHOUTcast Source");
    if (source) {
      g_object_set(source, "location", path.c_str(), "iradio-mode", TRUE, nullptr);
      return source;
    }
    // Reached for mms addresses and when the HTTP source is not installed: GStreamer then picks a
    // source by the address's scheme. The result may be null, which BuildOwnGraph checks.
    return gst_element_make_from_uri(GST_URI_SRC, path.c_str(), "Quavix3 Source File", nullptr);
  }
  GstElement* source = gst_element_factory_make("filesrc", "Quavix3 Source File");
  if (source) g_object_set(source, "location", path.c_str(), nullptr);
  return source;
}

std::vector<TGUID> ReadBlackList(const std::string& settingsFile) {
  std::vector<TFilterListEntry> list;
  if (!GetBlackAndWhiteList(settingsFile, list)) {
    // Without the section nothing is black-listed: a first start must play.
    DebugLog("* WARNING * GetBlackAndWhiteList: the settings file has no filter list; no filter is black-listed");
    // Adds the missing section to the file, unless there is no file name to write to. The outcome
    // is not checked, as the build can proceed either way.
    if (!settingsFile.empty()) EnsureFilterListSection(settingsFile);
  } else {
    DebugLog("GetBlackAndWhiteList... Success!");
  }
  std::vector<TGUID> ids;
  for (const TFilterListEntry& entry : list) ids.push_back(entry.ClassId);
  return ids;
}

// Needs a pre-rolled sink, because its pad has no current caps before. Whatever cannot be read
// leaves the outcome's value unchanged.
void ReadVideoFacts(GstElement* sink, TBuildOutcome& outcome) {
  GstPad* pad = gst_element_get_static_pad(sink, "sink");
  GstCaps* caps = pad ? gst_pad_get_current_caps(pad) : nullptr;
  GstVideoInfo info;
  if (caps && gst_video_info_from_caps(&info, caps)) {
    outcome.VideoWidth = GST_VIDEO_INFO_WIDTH(&info);
    outcome.VideoHeight = GST_VIDEO_INFO_HEIGHT(&info);
    // A stream of variable rate states 0/1 and is left out here; 30000/1001 gives about 29.97.
    if (GST_VIDEO_INFO_FPS_N(&info) > 0 && GST_VIDEO_INFO_FPS_D(&info) > 0)
      outcome.FrameRate = static_cast<double>(GST_VIDEO_INFO_FPS_N(&info)) / GST_VIDEO_INFO_FPS_D(&info);
  }
  if (caps) gst_caps_unref(caps);
  if (pad) gst_object_unref(pad);
}

// Returns E_NOTIMPL if the source or decoder cannot be created or linked, S_FALSE if pre-roll
// fails or nothing could be rendered, and S_OK as soon as audio or video plays. The log is handed
// over in the S_FALSE case too, so the caller can see which pads found no partner.
HRESULT BuildOwnGraph(const std::string& path, TQXGraph& graph, const TBuildSettings& settings,
                      TBuildOutcome& outcome) {
  auto* context = new TBuildContext;
  context->Settings = settings;
  context->BlackList = ReadBlackList(settings.SettingsFile);
  context->Pipeline = graph.Pipeline();
  GstElement* source = CreateSource(path);
  GstElement* decoder = gst_element_factory_make("decodebin", "Quavix3 Decoder");
  if (!source || !decoder) {
    // Nothing owns the context or the elements at this point, so all are released by hand.
    delete context;
    if (source) gst_object_unref(gst_object_ref_sink(source));
    if (decoder) gst_object_unref(gst_object_ref_sink(decoder));
    return E_NOTIMPL;
  }
  // From here on the decoder owns the context, and no later return may delete it.
  g_object_set_data_full(G_OBJECT(decoder), kContextKey, context,
                         [](gpointer data) { delete static_cast<TBuildContext*>(data); });
  // Connected before pre-roll, as the decoder emits these signals once data starts to flow.
  g_signal_connect(decoder, "autoplug-factories", G_CALLBACK(OnAutoplugFactories), context);
  g_signal_connect(decoder, "unknown-type", G_CALLBACK(OnUnknownType), context);
  g_signal_connect(decoder, "pad-added", G_CALLBACK(OnPadAdded), context);
  graph.AddFilter(source);
  graph.AddFilter(decoder);
  if (!gst_element_link(source, decoder)) return E_NOTIMPL;

  std::string error;
  const bool prerolled = graph.Preroll(kPrerollTimeoutMs, error);
  if (!prerolled) DebugLog("FAIL: " + error);
  // After a timeout a handler may still be adding a chain; the lock waits for it and gives a
  // consistent view.
  std::lock_guard lock(context->Lock);
  outcome.Log = context->Log;
  // Elements alone are not enough: a failed pre-roll counts as having neither audio nor video.
  outcome.HasAudio = prerolled && context->Volume;
  outcome.HasVideo = prerolled && context->VideoSink;
  if (!outcome.HasAudio && !outcome.HasVideo) return S_FALSE;
  outcome.Volume = context->Volume;
  outcome.AudioFilter = QXAudioFilterOf(context->AudioFilter);
  if (outcome.AudioFilter && settings.StreamSwitching) outcome.AudioFilter->CollectNames(IsStreamPath(path) ? "" : path);
  outcome.VideoFilter = QXVideoFilterOf(context->VideoFilter);
  if (outcome.HasVideo) ReadVideoFacts(context->VideoSink, outcome);
  return S_OK;
}

std::string UriOf(const std::string& path) {
  if (IsStreamPath(path)) return path;
  gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
  std::string text = uri ? uri : "";
  g_free(uri);
  return text;
}

// Lets playbin choose source, decoders and streams. The black list, the recorder and the audio and
// video filters play no part here, and the outcome's log and filter pointers are not set.
HRESULT BuildAutomaticGraph(const std::string& path, TQXGraph& graph, const TBuildSettings& settings,
                            TBuildOutcome& outcome) {
  GstElement* player = gst_element_factory_make("playbin", "Quavix3 Automatic Graph");
  if (!player) return E_FAIL;
  std::string chosen;
  // The context only feeds the frame output here; the player owns it.
  auto* context = new TBuildContext;
  context->Settings = settings;
  g_object_set_data_full(G_OBJECT(player), kContextKey, context,
                         [](gpointer data) { delete static_cast<TBuildContext*>(data); });
  GstElement* videoSink = CreateVideoOutput(*context);
  g_object_set(player, "uri", UriOf(path).c_str(), "audio-sink", CreateAudioOutput(settings.AudioOutput, chosen),
               "video-sink", videoSink, "audio-filter", gst_element_factory_make("scaletempo", "Tempo"), nullptr);
  graph.AddFilter(player);
  std::string error;
  if (!graph.Preroll(kPrerollTimeoutMs, error)) {
    DebugLog("FAIL: " + error);
    return E_FAIL;
  }
  // playbin knows its stream counts only after it has pre-rolled.
  gint audioStreams = 0, videoStreams = 0;
  g_object_get(player, "n-audio", &audioStreams, "n-video", &videoStreams, nullptr);
  outcome.HasAudio = audioStreams > 0;
  outcome.HasVideo = videoStreams > 0;
  // playbin has a volume property of its own, so it takes the place of the separate volume
  // element.
  outcome.Volume = player;
  if (outcome.HasVideo && videoSink) ReadVideoFacts(videoSink, outcome);
  return S_OK;
}

}  // namespace

// Reads token by token and compares names without regard to case. True means that a complete
// filters section was found, even an empty one; false means that the input ended before that.
// Entries outside the black list are passed over.
bool GetBlackAndWhiteList(const std::string& fileName, std::vector<TFilterListEntry>& list) {
  std::unique_ptr<TQXXMLReader> reader = TQXXMLReader::FromFile(fileName);
  bool inSection = false, inBlackList = false;
  while (reader->Next()) {
    const std::string name = LowerCase(reader->Name());
    const TXMLTokenKind kind = reader->Kind();
    if (!inSection) {
      // A self-closing section never delivers an end tag, so it is answered at once as an empty
      // list.
      if (name == "filters" && kind == TXMLTokenKind::EmptyTag) {
        list.clear();
        return true;
      }
      if (name == "filters" && kind == TXMLTokenKind::StartTag) {
        inSection = true;
        list.clear();
      }
      continue;
    }
    if (name == "filters" && kind == TXMLTokenKind::EndTag) return true;
    // Any tag but an opening one ends the black list, so a self-closing one contains nothing.
    if (name == "blacklist" && kind != TXMLTokenKind::Text) inBlackList = kind == TXMLTokenKind::StartTag;
    if (!inBlackList || name != "filter" || kind != TXMLTokenKind::EmptyTag) continue;
    // An entry with an unreadable guid is skipped on its own; the entries around it still count.
    const std::optional<TGUID> id = StringToGUID(reader->Attribute("guid"));
    if (id) list.push_back({reader->Attribute("name"), *id});
    else DebugLog("* WARNING * GetBlackAndWhiteList: skipped a filter with an invalid guid");
  }
  return false;
}

void EnsureFilterListSection(TQXConfig& config) {
  // An existing section is left as it is, and the configuration is then not marked as modified.
  if (config.FindNode(keys::BlackList)) return;
  config.FindNode(keys::BlackList, true);
  config.MarkModified();
}

bool EnsureFilterListSection(const std::string& fileName) {
  TQXConfig config(fileName, ConfigRoot);
  // Saving after a failed load could replace the user's file with a nearly empty one, so nothing
  // is written.
  if (config.LoadFailed()) return false;
  EnsureFilterListSection(config);
  return config.Save();
}

// The last argument of each read is the default. RecordFile and OnFrame are not read from the
// file; the caller has to set them on the result.
TBuildSettings ReadBuildSettings(const std::string& fileName) {
  const TQXConfig c(fileName, ConfigRoot);
  TBuildSettings s;
  s.SettingsFile = fileName;
  s.AudioOutput = c.ReadString(keys::Audio, "output", "Default");
  s.VideoOutput = c.ReadString(keys::Video, "output", "Default");
  s.IntelligentConnect = c.ReadBool(keys::Playback, "intelligentconnect", false);
  s.AudioFilterEnabled = c.ReadBool(keys::AudioFilter, "enabled", true);
  s.StreamSwitching = c.ReadBool(keys::AudioFilter, "switching", true);
  s.Buffering = c.ReadBool(keys::AudioFilter, "buffering", true);
  s.DelayEnabled = c.ReadBool(keys::AudioFilter, "delay", false);
  s.DelayValue = c.ReadInteger(keys::AudioFilter, "delayvalue", 0);
  s.VideoFilterEnabled = c.ReadBool(keys::VideoFilter, "enabled", false);
  return s;
}

HRESULT BuildGraph(const std::string& path, TQXGraph& graph, const TBuildSettings& settings, TBuildOutcome& outcome) {
  // Done before any graph is built, as RenderAudio creates the audio filter while the pipeline is
  // already pre-rolling.
  RegisterQXAudioFilter();
  if (settings.IntelligentConnect) return BuildAutomaticGraph(path, graph, settings, outcome);
  return BuildOwnGraph(path, graph, settings, outcome);
}

// Length in milliseconds, or 0 if it cannot be determined. The call blocks while the file is
// examined, with a discovery timeout of 10 seconds.
int32_t ProbeMediaDuration(const std::string& path) {
  // Turns stream addresses away before any network access.
  if (!IsRegularFile(path)) return 0;
  InitializeMediaFramework();
  GstDiscoverer* discoverer = gst_discoverer_new(10 * GST_SECOND, nullptr);
  if (!discoverer) return 0;
  GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, UriOf(path).c_str(), nullptr);
  int32_t duration = 0;
  if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
    const GstClockTime ns = gst_discoverer_info_get_duration(info);
    // 205,500,000,000 ns gives 205,500 ms. The minimum is taken in 64 bits before the cast, so
    // lengths beyond about 24.8 days stop at INT32_MAX instead of wrapping.
    if (GST_CLOCK_TIME_IS_VALID(ns)) duration = static_cast<int32_t>(std::min<GstClockTime>(ns / GST_MSECOND, INT32_MAX));
  }
  // Discovery can return an info object even when its result is an error, so it is released
  // outside the success branch.
  if (info) gst_discoverer_info_unref(info);
  g_object_unref(discoverer);
  return duration;
}

}  // namespace qx
