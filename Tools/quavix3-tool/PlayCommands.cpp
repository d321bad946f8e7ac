// quavix3-tool play, graph, probe, filters: a headless player over the
// playback engine, the graph a file builds into, the duration probe, and the
// registry entries a black list can name.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "Json.h"
#include "ToolCommand.h"
#include "QXMediaPlayer.h"
#include "QXGraphBuilder.h"
#include "UFunctions.h"

namespace qxtool {

namespace {

constexpr const char* kPlayUsage =
    "usage: quavix3-tool play FILE [--seconds S] [--seek MS] [--rate R] [--bands V0,...,V9]\n"
    "                         [--preamp P] [--delay MS] [--audio-out NAME|null] [--auto]\n"
    "                         [--settings FILE] [--record OUT.wav]\n"
    "\n"
    "Plays FILE (or an http:// or mms:// stream) in real time. Prints an \"opened\" line\n"
    "(result code, duration, stream facts), a \"position\" line every 500 ms and an \"eos\"\n"
    "line at the end. --bands (ten values -100..100) and --preamp (0..200, 100 neutral)\n"
    "switch the equaliser on; --delay shifts the audio; --auto uses GStreamer's own\n"
    "graph building; --record also writes the audio after the player's audio filter\n"
    "to a WAV file. A failed open prints the result code and the user's message and\n"
    "exits with status 1.\n";

constexpr const char* kGraphUsage =
    "usage: quavix3-tool graph FILE [--auto] [--settings FILE] [--audio-out NAME|null]\n"
    "\n"
    "Builds the graph for FILE without playing it and prints its filters with their\n"
    "connections, the graph log (pins that found no partner, with their media types)\n"
    "and the result code. The audio goes to the null output unless --audio-out says\n"
    "otherwise.\n";

constexpr const char* kProbeUsage =
    "usage: quavix3-tool probe FILE\n\nPrints {\"duration_ms\": N}; 0 when the length cannot be found.\n";

constexpr const char* kFiltersUsage =
    "usage: quavix3-tool filters [--caps CAPS]\n"
    "\n"
    "Prints one line per registry entry the graph builder may choose from, best rank\n"
    "first: factory name, long name, rank and the class identifier a black list uses.\n"
    "With --caps, only the entries that accept those GStreamer caps.\n";

// The options of play that take a value. The flag --auto takes none and is therefore passed to
// ParseArgs in a separate list.
const std::set<std::string> kPlayOptions = {"seconds", "seek", "rate", "bands", "preamp", "delay",
                                            "audio-out", "settings", "record"};

std::string SettingsFile(const TArgs& args) { return args.Get("settings", qx::SettingsFileName()); }

// Must run before OpenFile, because the settings file and the overrides take part in building the
// graph. Values given on the command line replace those from the settings.
void ConfigurePlayer(qx::TQXMediaPlayer& player, const TArgs& args, const std::string& defaultAudioOut,
                     const std::string& recordFile) {
  player.SetSettingsFileName(SettingsFile(args));
  const bool automatic = args.Has("auto");
  const std::string audioOut = args.Get("audio-out", defaultAudioOut);
  // Captures copies, because the player keeps this function and calls it after ConfigurePlayer has
  // returned. An empty audioOut leaves the output from the settings in place, whereas RecordFile
  // is always set, to an empty name when nothing is to be recorded.
  player.SetBuildOverrides([=](qx::TBuildSettings& settings) {
    if (automatic) settings.IntelligentConnect = true;
    if (!audioOut.empty()) settings.AudioOutput = audioOut;
    settings.RecordFile = recordFile;
  });
}

std::vector<int8_t> ParseBands(const std::string& text) {
  std::vector<int8_t> bands;
  size_t start = 0;
  // The last item has no comma behind it, so its end is the length of the text. For \"5,7\" start
  // goes 0, 2, 4 and the loop stops at 4, past the length of 3. Because the test is <= and not <,
  // a trailing comma yields an empty last item, which goes to ParseInt.
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const long long value = ParseInt(text.substr(start, comma - start), "--bands");
    if (value < -128 || value > 127) throw TUsageError("--bands values must lie in -128..127");
    bands.push_back(static_cast<int8_t>(value));
    start = comma + 1;
  }
  if (bands.size() != 10) throw TUsageError("--bands needs ten values");
  return bands;
}

// A failed open gives the result code and the message for the user, and leaves out the media
// facts.
TJson OpenedLine(const qx::TQXMediaPlayer& player, qx::HRESULT result) {
  const qx::TMediaInformation& media = player.MediaInformation();
  TJson line = TJson::Object({{"event", "opened"}, {"result", static_cast<long long>(result)}});
  if (result != qx::S_OK) {
    line.Set("message", qx::OpenFileMessage(result));
    return line;
  }
  // Durations count units of 100 ns, 10000 to the millisecond: 35000000 becomes 3500 ms.
  line.Set("duration_ms", static_cast<long long>(media.Duration / 10000));
  line.Set("has_video", media.HasVideo);
  line.Set("width", media.VideoWidth);
  line.Set("height", media.VideoHeight);
  line.Set("frame_rate", media.FrameRate);
  line.Set("channels", player.GetChannels());
  return line;
}

// The filter belongs to the graph, so this can work only after a successful OpenFile. A graph
// without the filter is no error: a warning goes to stderr, which keeps stdout pure JSON, and
// playback goes on.
void ApplyAudioOptions(qx::TQXMediaPlayer& player, const TArgs& args) {
  qx::IQXAudioFilterInterface* filter = player.AudioFilter();
  const bool wantsFilter = args.Has("bands") || args.Has("preamp") || args.Has("delay");
  if (!filter) {
    if (wantsFilter) std::fprintf(stderr, "quavix3-tool: no audio filter in this graph; audio options ignored\n");
    return;
  }
  // The vector from ParseBands is a temporary that lives until the end of this statement, so the
  // pointer must not be used after the call.
  if (args.Has("bands")) filter->SetEQBands(ParseBands(args.Get("bands")).data());
  if (args.Has("preamp")) {
    const long long preamp = args.GetInt("preamp", 100);
    if (preamp < 0 || preamp > 200) throw TUsageError("--preamp must lie in 0..200");
    // Passed on in hundredths of a percent: the neutral 100 becomes 10000.
    filter->SetPreAmp(static_cast<uint32_t>(preamp * 100));
  }
  // Bands and pre-amplifier have an effect only with the equaliser on. The delay does not depend
  // on it, so --delay alone leaves the switch as it was.
  if (args.Has("bands") || args.Has("preamp")) filter->SetEQEnabled(qx::QXTrue);
  if (args.Has("delay")) filter->SetDelay(static_cast<int32_t>(args.GetInt("delay", 0)));
}

// Lets the recorder's file end properly, then moves it into place.
bool FinishRecording(qx::TQXMediaPlayer& player, bool reachedEnd, const std::string& temp, const std::string& target) {
  // Stopping early leaves the stream open, and a WAV writer completes its header at end of stream.
  // So that event is sent by hand, and up to 3 seconds are allowed for it to arrive. The outcome
  // of the wait is not looked at; the file is moved either way. The pipeline takes ownership of
  // the event sent.
  if (!reachedEnd && player.Graph()) {
    gst_element_send_event(player.Graph()->Pipeline(), gst_event_new_eos());
    qx::TGraphEvent event;
    player.GetEvent(event, 3000);
  }
  // The graph must let go of the file before it is renamed.
  player.CloseFile();
  std::error_code ec;
  // The overload with an error code reports failure without throwing. The temporary name lies
  // beside the target, so the rename stays within one directory, and on Linux it replaces an
  // existing file.
  std::filesystem::rename(temp, target, ec);
  return !ec;
}

// Opens the file, applies the options, starts playback and then reports positions until the stream
// ends, fails or the time is up. A failed open still prints its line and ends with status 1.
int RunPlay(const TWords& words) {
  const TArgs args = ParseArgs(words, kPlayOptions, {"auto"});
  if (args.Positional.size() != 1) throw TUsageError("play takes one FILE");
  const double seconds = args.GetDouble("seconds", 0);
  const std::string record = args.Get("record");
  // Recording goes to a name such as out.wav.part1234, so the target is not replaced until the
  // recording is finished. The process id keeps two runs with the same target apart.
  const std::string recordTemp = record.empty() ? "" : record + ".part" + std::to_string(getpid());
  qx::TQXMediaPlayer player;
  ConfigurePlayer(player, args, "", recordTemp);
  const qx::HRESULT result = player.OpenFile(args.Positional[0]);
  PrintJson(OpenedLine(player, result));
  if (result != qx::S_OK) return 1;
  ApplyAudioOptions(player, args);
  // Seek takes units of 100 ns, so 1500 ms becomes 15000000.
  if (args.Has("seek")) player.Seek(args.GetInt("seek", 0) * 10000);
  if (args.Has("rate")) player.SetRate(args.GetDouble("rate", 1.0));
  // Comes last so that seek position, rate and audio options are in place before playback starts.
  player.PlayPause();

  using TClock = std::chrono::steady_clock;
  const auto started = TClock::now();
  auto nextTick = started + std::chrono::milliseconds(500);
  int status = 0;
  bool ended = false;
  while (!ended) {
    // Tested once per round, and a round can wait 500 ms, so playback may run on until the next
    // tick: with --seconds 0.7 it stops at about 1.0 s. Zero or a missing option means no limit.
    if (seconds > 0 && TClock::now() - started >= std::chrono::duration<double>(seconds)) break;
    // Waiting for an event doubles as the pause between position lines. The time left is cut to
    // whole milliseconds, so the wait can end slightly early; the clock is therefore asked again
    // before a position is printed. A late round gives a negative wait, which becomes 0.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - TClock::now()).count();
    qx::TGraphEvent event;
    if (player.GetEvent(event, static_cast<int>(std::max<long long>(wait, 0)))) {
      // An error ends the loop as well, so FinishRecording then sends no end of stream of its own.
      ended = true;
      if (event.Kind == qx::TGraphEventKind::Complete) {
        PrintJson(TJson::Object({{"event", "eos"}, {"position_ms", player.GetPositionMs()}}));
      } else {
        PrintJson(TJson::Object({{"event", "error"}, {"text", event.Text}}));
        status = 1;
      }
    } else if (TClock::now() >= nextTick) {
      PrintJson(TJson::Object({{"event", "position"}, {"ms", player.GetPositionMs()}, {"state", player.GetState()}}));
      std::fflush(stdout);
      // Adding to the planned time, not to the present one, keeps the ticks from drifting when a
      // round is late.
      nextTick += std::chrono::milliseconds(500);
    }
  }
  // A recording that cannot be moved into place decides the exit status, even when playback itself
  // went well.
  if (!record.empty() && !FinishRecording(player, ended, recordTemp, record)) return Fail("cannot write " + record);
  return status;
}

// One inner array per media type of the pin, each holding the lines of its description.
TJson MediaTypeLines(const qx::TQXGraphLogItem& item) {
  TJson types = TJson::Array();
  for (size_t i = 0; i < item.SubItems.size(); ++i) {
    TJson lines = TJson::Array();
    for (const std::string& line : qx::MediaTypeDescription(item.SubItems[i], i)) lines.Push(line);
    types.Push(std::move(lines));
  }
  return types;
}

TJson FilterJson(const qx::TFilterInfo& filter) {
  TJson pins = TJson::Array();
  for (const qx::TPinInfo& pin : filter.Pins) {
    TJson entry = TJson::Object({{"name", pin.Name}, {"direction", pin.IsOutput ? "output" : "input"}});
    // A pin without a partner gets null. With a partner the text has the form filter::pin. Both
    // branches must be TJson for the conditional to have one type.
    entry.Set("connected_to", pin.Connected ? TJson(pin.PeerFilter + "::" + pin.PeerPin) : TJson());
    entry.Set("caps", pin.Caps);
    pins.Push(std::move(entry));
  }
  return TJson::Object({{"name", filter.Name},
                        {"factory", filter.FactoryName},
                        {"display_name", filter.DisplayName},
                        {"class_id", qx::GUIDToString(filter.ClassId)},
                        {"pins", std::move(pins)}});
}

// Opens the file but never calls PlayPause. After a failed open the filters and the log are still
// printed, as they show how far the build got and which pins found no partner.
int RunGraph(const TWords& words) {
  const TArgs args = ParseArgs(words, {"settings", "audio-out"}, {"auto"});
  if (args.Positional.size() != 1) throw TUsageError("graph takes one FILE");
  qx::TQXMediaPlayer player;
  ConfigurePlayer(player, args, "null", "");
  const qx::HRESULT result = player.OpenFile(args.Positional[0]);
  TJson filters = TJson::Array();
  // A failed open can leave no graph, and the list of filters then stays empty.
  if (player.Graph())
    for (const qx::TFilterInfo& filter : player.Graph()->EnumFilters()) filters.Push(FilterJson(filter));
  TJson log = TJson::Array();
  const qx::TQXGraphLog& graphLog = player.GraphLog();
  for (size_t i = 0; i < graphLog.Count(); ++i)
    log.Push(TJson::Object({{"name", graphLog.Item(i).Name}, {"media_types", MediaTypeLines(graphLog.Item(i))}}));
  TJson line = TJson::Object({{"result", static_cast<long long>(result)}, {"filters", std::move(filters)},
                              {"log", std::move(log)}});
  if (result != qx::S_OK) line.Set("message", qx::OpenFileMessage(result));
  PrintJson(line);
  return result == qx::S_OK ? 0 : 1;
}

int RunProbe(const TWords& words) {
  const TArgs args = ParseArgs(words, {});
  if (args.Positional.size() != 1) throw TUsageError("probe takes one FILE");
  const std::string& file = args.Positional[0];
  const int32_t duration = qx::ProbeMediaDuration(file);
  PrintJson(TJson::Object({{"duration_ms", duration}}));
  // A duration of 0 can mean an unknown length as well as an unreadable file, so readability is
  // tested separately for the exit status. The JSON line has been printed by then in either case.
  if (access(file.c_str(), R_OK) != 0) return Fail("cannot read " + file);
  return 0;
}

int RunFilters(const TWords& words) {
  const TArgs args = ParseArgs(words, {"caps"});
  if (!args.Positional.empty()) throw TUsageError("filters takes no FILE");
  // GStreamer must be initialised before the caps text is parsed and the registry is queried.
  qx::InitializeMediaFramework();
  // Null means no restriction: every entry the graph builder may choose from is listed.
  GstCaps* caps = nullptr;
  if (args.Has("caps")) {
    caps = gst_caps_from_string(args.Get("caps").c_str());
    // Parsing gave null here, so there is nothing to release before the throw.
    if (!caps) throw TUsageError("--caps is not valid GStreamer caps text");
  }
  for (const qx::TRegistryEntry& entry : qx::QueryRegistry(caps))
    PrintJson(TJson::Object({{"factory", entry.FactoryName},
                             {"long_name", entry.LongName},
                             {"rank", entry.Rank},
                             {"class_id", qx::GUIDToString(entry.ClassId)}}));
  // gst_caps_from_string handed over a reference, which is given back once the query is done.
  if (caps) gst_caps_unref(caps);
  return 0;
}

// These four objects connect the command names with their functions during static initialisation;
// the functions are not called from anywhere else here.
const TRegistration kPlay{"play", "play a media file headless, printing position and end of stream", kPlayUsage, RunPlay};
const TRegistration kGraph{"graph", "build the playback graph of a file and print it", kGraphUsage, RunGraph};
const TRegistration kProbe{"probe", "print the duration of a media file", kProbeUsage, RunProbe};
const TRegistration kFilters{"filters", "list the registry entries the graph builder may choose", kFiltersUsage,
                             RunFilters};

}  // namespace

}  // namespace qxtool
