// quavix3-tool subtitles: read subtitle files as the player does.

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "Json.h"
#include "QXConfig.h"
#include "QXSettings.h"
#include "ToolCommand.h"
#include "USubtitles.h"
#include "USubtitlesRead.h"
#include "UFunctions.h"

namespace qxtool {

namespace {

// Loads one subtitle file and prints either its whole track or the text shown at one moment; a
// separate mode lists the known formats. RunSubtitles validates the options, settles the encoding
// and calls LoadSubtitles, which leaves the track pointer null when nothing loads. That case is
// not an error here: TrackJson prints format 0 with no items and the exit status stays 0.
constexpr const char* kUsage =
    "usage: quavix3-tool subtitles FILE [--fps F] [--format N] [--encoding NAME]\n"
    "       quavix3-tool subtitles FILE --at MS [--fps F] [--format N] [--encoding NAME]\n"
    "       quavix3-tool subtitles --formats\n"
    "\n"
    "Reads FILE as the player does and prints {\"format\": N, \"name\": ...,\n"
    "\"items\": [{\"start\": MS, \"end\": MS, \"text\": ...}, ...]}; when nothing loads,\n"
    "{\"format\": 0, \"name\": null, \"items\": []}. --format N (1..57) skips detection;\n"
    "--fps F is the video's frame rate for frame-counted formats (default: the\n"
    "file's own, else 23.976). --encoding NAME is the code page of files that are\n"
    "not UTF-8 (\"auto\" detects it; default: the settings file's choice).\n"
    "--at MS prints {\"text\": ...}, the text shown at MS.\n"
    "--formats lists the format indexes and names.\n";

int ListFormats() {
  TJson formats = TJson::Array();
  // Format indexes start at 1, because 0 means detection on input and "nothing loaded" in the
  // output.
  for (int i = 1; i <= qx::kSubtitleFormatCount; ++i)
    formats.Push(TJson::Object({{"index", i}, {"name", qx::SubtitleFormatName(i)}}));
  PrintJson(formats);
  return 0;
}

// Opens the settings anew for each call and returns the encoding stored there.
std::string SettingsEncoding() {
  const qx::TQXConfig config(qx::SettingsFileName(), qx::ConfigRoot);
  return qx::ReadSubtitleEncoding(config);
}

TJson TrackJson(const qx::TSubtitles* track) {
  if (!track) return TJson::Object({{"format", 0}, {"name", nullptr}, {"items", TJson::Array()}});
  TJson items = TJson::Array();
  for (const qx::TSubtitleItem& item : track->All())
    items.Push(TJson::Object({{"start", item.InitialTime}, {"end", item.FinalTime}, {"text", item.Text}}));
  return TJson::Object({{"format", static_cast<int>(track->FormatIndex())},
                        {"name", qx::SubtitleFormatName(track->FormatIndex())},
                        {"items", std::move(items)}});
}

int RunSubtitles(const TWords& words) {
  // "formats" is in the second list because it is a flag without a value; the others each take
  // one.
  const TArgs args = ParseArgs(words, {"fps", "format", "at", "encoding"}, {"formats"});
  if (args.Flags.count("formats")) {
    if (!args.Positional.empty()) throw TUsageError("--formats takes no FILE");
    return ListFormats();
  }
  if (args.Positional.size() != 1) throw TUsageError("expected one FILE");
  const double fps = args.GetDouble("fps", 0);
  // The condition is written as a negated range so that NaN, which fails every comparison, is
  // refused too. Zero passes and means that no rate was given.
  if (!(fps >= 0 && fps < 1000)) throw TUsageError("--fps must be between 0 and 1000");
  const long long format = args.GetInt("format", 0);
  if (format < 0 || format > qx::kSubtitleFormatCount) throw TUsageError("--format must be 0..57");
  // Clamping comes before the narrowing cast, so 3000000000 becomes 2147483647 instead of wrapping
  // to a negative time.
  const auto at = static_cast<int32_t>(std::clamp<long long>(args.GetInt("at", 0), INT32_MIN, INT32_MAX));

  const std::string& file = args.Positional[0];
  if (access(file.c_str(), R_OK) != 0) return Fail("cannot read " + file);
  std::unique_ptr<qx::TSubtitles> track;
  // The settings file is consulted only when --encoding is absent.
  const std::string encoding = args.Has("encoding") ? args.Get("encoding") : SettingsEncoding();
  qx::LoadSubtitles(track, file, static_cast<uint8_t>(format), false, true, static_cast<float>(fps), encoding);
  // Presence of the option decides, not its value, since 0 is a valid time to ask for.
  if (args.Has("at")) {
    PrintJson(TJson::Object({{"text", qx::GetSubtitleText(track.get(), at)}}));
    return 0;
  }
  PrintJson(TrackJson(track.get()));
  return 0;
}

const TRegistration kRegistration{"subtitles", "read subtitle files in any of the 57 formats", kUsage,
                                  RunSubtitles};

}  // namespace

}  // namespace qxtool
