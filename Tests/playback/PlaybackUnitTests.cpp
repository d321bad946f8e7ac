// Identifiers, caps to media types, the graph log's words and codec table, the
// black list reader and the video geometry.

#include <gtest/gtest.h>

#include <memory>

#include "QXConfig.h"
#include "QXVideoPlacement.h"
#include "QXGraphLog.h"
#include "QXMediaFramework.h"
#include "TestSupport.h"
#include "QXMediaPlayer.h"
#include "QXGraphBuilder.h"

namespace qx {
namespace {

// Checks conversions, lookups and arithmetic that need no playing graph, comparing results with
// fixed expected values. Several tests walk a table of cases through one function and put the
// failing case into the message. The identifier text form checked first is what the log and black
// list tests use to compare class ids. Tests that read caps initialise the media framework
// themselves, and the black list tests work in a temporary directory of their own, so no test
// relies on another having run before it.
TEST(Guid, ParsesAndFormatsTheRegistryForm) {
  // Parsing accepts lower case digits, while formatting writes upper case with braces.
  const std::optional<TGUID> id = StringToGUID("{4d676f64-833b-4d32-890c-6ccc1a3a1359}");
  ASSERT_TRUE(id);
  EXPECT_EQ(GUIDToString(*id), "{4D676F64-833B-4D32-890C-6CCC1A3A1359}");
  // The braces are optional, and both spellings give the same identifier.
  EXPECT_EQ(StringToGUID("4D676F64-833B-4D32-890C-6CCC1A3A1359"), id);
  // Rejected in turn: no digits at all (twice), one digit too few, one too many, a plus where a
  // dash belongs, a digit that is not hexadecimal, and an opening brace without its closing one.
  for (const char* bad : {"", "{}", "{4D676F64-833B-4D32-890C-6CCC1A3A135}", "{4D676F64-833B-4D32-890C-6CCC1A3A13591}",
                          "{4D676F64+833B-4D32-890C-6CCC1A3A1359}", "{4D676F64-833B-4D32-890C-6CCC1A3A135G}",
                          "{4D676F64-833B-4D32-890C-6CCC1A3A1359"})
    EXPECT_FALSE(StringToGUID(bad)) << bad;
}

// A version 5 identifier is a hash of a namespace and a name, so a factory gets the same class id
// on every run and machine. The 5 that opens the third group, 50FF, marks the version.
TEST(Guid, FactoryClassIdIsTheVersion5NameIdentifier) {
  // uuid.uuid5(uuid.NAMESPACE_URL, "gstreamer-element-factory:avdec_mp3")
  EXPECT_EQ(GUIDToString(FactoryClassId("avdec_mp3")), "{FEDB0A77-7332-50FF-A928-862BDCBAB264}");
  // The wave tag fills the first field and the remaining fields are the same for all tags.
  EXPECT_EQ(GUIDToString(WaveFormatSubtype(0x55)), "{00000055-0000-0010-8000-00AA00389B71}");
  // The first character lands in the lowest byte: X, V, I, D are 58, 56, 49, 44 in hexadecimal,
  // which reads 0x44495658 as a number.
  EXPECT_EQ(FourCCSubtype("XVID").Data1, 0x44495658u);
}

TEST(MediaTypes, CapsMapOntoTypesTagsAndCodes) {
  InitializeMediaFramework();
  struct TCase {
    const char* Caps;
    TGUID Major;
    TGUID Sub;
    TGUID Format;
  };
  // Compressed audio is identified by its wave tag, video by its four-character code. A container
  // becomes a stream type and text a text type, both without a format block.
  const TCase cases[] = {
      {"audio/mpeg, mpegversion=1, layer=3, rate=44100, channels=2", guids::MEDIATYPE_Audio, WaveFormatSubtype(0x55),
       guids::FORMAT_WaveFormatEx},
      {"audio/x-raw, format=S16LE, rate=48000, channels=2, layout=interleaved", guids::MEDIATYPE_Audio,
       guids::MEDIASUBTYPE_PCM, guids::FORMAT_WaveFormatEx},
      {"audio/x-raw, format=F32LE, rate=48000, channels=2, layout=interleaved", guids::MEDIATYPE_Audio,
       guids::MEDIASUBTYPE_IEEE_FLOAT, guids::FORMAT_WaveFormatEx},
      {"audio/x-vorbis, rate=44100, channels=2", guids::MEDIATYPE_Audio, WaveFormatSubtype(0x674F),
       guids::FORMAT_WaveFormatEx},
      {"audio/x-ac3, rate=48000, channels=6", guids::MEDIATYPE_Audio, WaveFormatSubtype(0x2000),
       guids::FORMAT_WaveFormatEx},
      {"video/x-h264, width=320, height=240, framerate=25/1", guids::MEDIATYPE_Video, FourCCSubtype("H264"),
       guids::FORMAT_VideoInfo},
      {"video/x-xvid, width=320, height=240", guids::MEDIATYPE_Video, FourCCSubtype("XVID"), guids::FORMAT_VideoInfo},
      {"video/x-raw, format=I420, width=320, height=240", guids::MEDIATYPE_Video, FourCCSubtype("I420"),
       guids::FORMAT_VideoInfo},
      {"application/ogg", guids::MEDIATYPE_Stream, *StringToGUID("{D2855FA9-61A7-4DB0-B979-71F297C17A04}"), GUID_NULL},
      {"text/x-raw, format=utf8", guids::MEDIATYPE_Text, GUID_NULL, GUID_NULL},
      // Raw pictures of no known layout have no subtype.
      {"video/x-raw, width=320, height=240", guids::MEDIATYPE_Video, GUID_NULL, guids::FORMAT_VideoInfo},
      {"video/x-raw, format=QX12, width=320, height=240", guids::MEDIATYPE_Video, GUID_NULL, guids::FORMAT_VideoInfo},
  };
  // GStreamer reports a question it refuses as a critical message: none may
  // come from mapping any caps.
  int criticals = 0;
  // The handler is process-wide. The lambda captures nothing, since GLib takes a plain function
  // pointer, so the counter travels through the user data argument.
  const GLogFunc previous = g_log_set_default_handler(
      [](const gchar*, GLogLevelFlags level, const gchar*, gpointer count) {
        // The level is a set of bits that can carry extra flags, hence the mask instead of a
        // comparison.
        if (level & G_LOG_LEVEL_CRITICAL) ++*static_cast<int*>(count);
      },
      &criticals);
  // A shared_ptr runs its deleter even for a null pointer, which makes this a scope guard. An
  // ASSERT below leaves the test early, and without the guard GLib would go on counting into a
  // variable that no longer exists.
  const std::shared_ptr<void> restore(nullptr, [previous](void*) { g_log_set_default_handler(previous, nullptr); });
  for (const TCase& c : cases) {
    GstCaps* caps = gst_caps_from_string(c.Caps);
    // Counting from here ties a critical message to the caps that caused it.
    const int before = criticals;
    const std::vector<TAMMediaType> types = MediaTypesFromCaps(caps);
    // The caps are released before the types are read, so the types must not refer back into them.
    gst_caps_unref(caps);
    EXPECT_EQ(criticals, before) << c.Caps;
    // Fatal, because the lines below read the first element.
    ASSERT_EQ(types.size(), 1u) << c.Caps;
    EXPECT_EQ(types[0].MajorType, c.Major) << c.Caps;
    EXPECT_EQ(types[0].SubType, c.Sub) << c.Caps;
    EXPECT_EQ(types[0].FormatType, c.Format) << c.Caps;
  }
}

TEST(MediaTypes, WaveFormatBlockCarriesTheStreamFacts) {
  InitializeMediaFramework();
  GstCaps* caps = gst_caps_from_string("audio/x-raw, format=S24LE, rate=96000, channels=6, layout=interleaved");
  // With an empty result, at() throws and fails the test, where indexing would be undefined.
  const TAMMediaType type = MediaTypesFromCaps(caps).at(0);
  gst_caps_unref(caps);
  const std::optional<TWaveFormatEx> wave = WaveFormatOf(type);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->Tag, WAVE_FORMAT_PCM);
  EXPECT_EQ(wave->Channels, 6);
  EXPECT_EQ(wave->SamplesPerSec, 96000u);
  EXPECT_EQ(wave->BitsPerSample, 24);
  // One frame is 6 channels of 24 bits: 6 * 24 / 8 = 18 bytes.
  EXPECT_EQ(wave->BlockAlign, 18);
  // This 18 is the size of the bare wave format structure and equals the block alignment only by
  // coincidence.
  EXPECT_EQ(type.FormatSize(), 18u);
  // A type without a wave format block yields an empty optional.
  EXPECT_FALSE(WaveFormatOf(TAMMediaType{}));
}

TEST(GraphLog, CodecTableNamesKeysPerSection) {
  struct TCase {
    const char* Section;
    const char* Key;
    const char* Name;
  };
  // A key the section does not know comes back unchanged as its own name. Keys belong to one
  // section, so 2000 is a codec under audio but not under video, and the section name is
  // case-sensitive: "Video" finds nothing. The blank in "DIB " is part of the key.
  const TCase cases[] = {
      {"video", "XVID", "XviD MPEG-4"}, {"video", "DIB ", "Full Frames (Uncompressed)"}, {"video", "ZZZZ", "ZZZZ"},
      {"video", "SV10", "Sorenson Media Video R1"}, {"audio", "2000", "Dolby AC3"}, {"audio", "674f", "Ogg Vorbis 1"},
      {"audio", "0055", "MPEG Layer-3"}, {"video", "2000", "2000"}, {"audio", "XVID", "XVID"}, {"Video", "XVID", "XVID"},
  };
  for (const TCase& c : cases) EXPECT_EQ(CodecName(c.Section, c.Key), c.Name) << c.Section << " " << c.Key;
}

TEST(GraphLog, CodecKeysComeFromTheSubtypesFirstField) {
  std::string section, key;
  // A wave tag gives the audio section and its value as four lower case hexadecimal digits,
  // zero-padded, so 0x3A becomes 003a.
  CodecKey(WaveFormatSubtype(0x2000), section, key);
  EXPECT_EQ(section + ":" + key, "audio:2000");
  CodecKey(WaveFormatSubtype(0x3A), section, key);
  EXPECT_EQ(key, "003a");
  EXPECT_EQ(CodecName(section, key), "003a");  // the table writes this key in upper case
  CodecKey(FourCCSubtype("XVID"), section, key);
  // A four-character code gives the video section and is turned back into its characters.
  EXPECT_EQ(section + ":" + key, "video:XVID");
}

TEST(GraphLog, DescribesTypesInThePlatformsWords) {
  TQXGraphLog log;
  TQXGraphLogItem& item = log.Add();
  item.Name = "mpegaudioparse0::src";
  // The values after the subtype are the fixed-size flag, the temporal compression flag and the
  // sample size; the 18 bytes at the end appear as cbFormat.
  item.AddMediaType({guids::MEDIATYPE_Audio, WaveFormatSubtype(0x55), false, false, 1, guids::FORMAT_WaveFormatEx,
                     std::vector<uint8_t>(18)});
  item.AddMediaType({guids::MEDIATYPE_Audio, guids::MEDIASUBTYPE_PCM, true, false, 4, GUID_NULL, {}});
  log.Add().Name = "extra";
  // Drops the newest item only, so the item filled above stays at index 0.
  log.DeleteLast();
  ASSERT_EQ(log.Count(), 1u);
  // The second argument is just the number in the heading. The description ends with an empty
  // line.
  EXPECT_EQ(MediaTypeDescription(log.Item(0).SubItems[0], 0),
            (std::vector<std::string>{"Media Type 0", "--------------------",
                                      "majortype: MEDIATYPE_Audio {73647561-0000-0010-8000-00AA00389B71}",
                                      "subtype: MPEG Layer-3 {00000055-0000-0010-8000-00AA00389B71}",
                                      "formattype: FORMAT_WaveFormatEx {05589F81-C356-11CE-BF01-00AA0055595A}",
                                      "bFixedSizeSamples: 0", "bTemporalCompression: 0", "lSampleSize: 1",
                                      "cbFormat: 18", ""}));
  const std::vector<std::string> pcm = MediaTypeDescription(log.Item(0).SubItems[1], 1);
  // PCM is shown by its constant's name, whereas the MPEG subtype above took its name from the
  // codec table.
  EXPECT_EQ(pcm[3], "subtype: MEDIASUBTYPE_PCM {00000001-0000-0010-8000-00AA00389B71}");
  EXPECT_EQ(pcm[4], "formattype: FORMAT_Null {00000000-0000-0000-0000-000000000000}");
  // An identifier made from an arbitrary name stands for one the tables lack; it reads as unknown,
  // which is kept apart from the null identifier.
  EXPECT_EQ(MajorTypeName(NameBasedGUID("x")), "MEDIATYPE_Unknown");
  EXPECT_EQ(FormatTypeName(NameBasedGUID("x")), "FORMAT_Unknown");
  EXPECT_EQ(MajorTypeName(GUID_NULL), "MEDIATYPE_Null");
}

TEST(BlackList, ReadsTheFirstFiltersSection) {
  qxtest::TTempDir dir;
  struct TCase {
    std::string Xml;
    bool Ok;
    std::vector<std::string> Guids;
  };
  const std::string a = "{FEDB0A77-7332-50FF-A928-862BDCBAB264}", b = "{4D676F64-833B-4D32-890C-6CCC1A3A1359}";
  // The result is true once a filters section exists, even with no black list in it. Element names
  // match in any case, an entry with a malformed guid is skipped without ending the list, and
  // filters outside the black list are ignored. Only the first section counts: an empty one hides
  // a filled one after it. Unclosed XML is a failure.
  const std::vector<TCase> cases = {
      {"<Quavix3.Configuration/>", false, {}},
      {"<Quavix3.Configuration><playback><filters><blacklist><filter name='x' guid='" + a + "'/>" +
           "<FILTER name='y' guid='not a guid'/><filter name='z' guid='" + b + "'/></blacklist>"
           "<filter name='outside' guid='" + a + "'/></filters></playback></Quavix3.Configuration>",
       true, {a, b}},
      {"<r><filters><blacklist/></filters><filters><blacklist><filter guid='" + a + "'/></blacklist></filters></r>",
       true, {}},
      {"<r><Filters><BlackList><filter guid='" + b + "'/></BlackList></Filters></r>", true, {b}},
      {"<r><filters><blacklist><filter guid='" + a + "'/></blacklist>", false, {}},
      {"<r><playback><filters/></playback></r>", true, {}},
  };
  for (const TCase& c : cases) {
    const std::string file = dir.File("settings.xml");
    qxtest::WriteFile(file, c.Xml);
    std::vector<TFilterListEntry> list;
    EXPECT_EQ(GetBlackAndWhiteList(file, list), c.Ok) << c.Xml;
    std::vector<std::string> guids;
    for (const TFilterListEntry& entry : list) guids.push_back(GUIDToString(entry.ClassId));
    // The list's contents are checked only on success; after a failure nothing is expected of
    // them.
    if (c.Ok) {
      EXPECT_EQ(guids, c.Guids) << c.Xml;
    }
  }
  std::vector<TFilterListEntry> list;
  EXPECT_FALSE(GetBlackAndWhiteList(dir.File("missing.xml"), list));
}

TEST(BlackList, FirstStartGetsAnEmptySection) {
  qxtest::TTempDir dir;
  const std::string file = dir.File("settings.xml");
  // Nothing has been written to this path yet, so the call has to create the file as well as the
  // section.
  ASSERT_TRUE(EnsureFilterListSection(file));
  std::vector<TFilterListEntry> list;
  EXPECT_TRUE(GetBlackAndWhiteList(file, list));
  EXPECT_TRUE(list.empty());
  // A settings file that cannot be parsed must be refused and left byte for byte as it was, or the
  // user's other settings would be lost.
  qxtest::WriteFile(file, "<broken");
  EXPECT_FALSE(EnsureFilterListSection(file));
  EXPECT_EQ(qxtest::ReadFile(file), "<broken");
}

TEST(VideoGeometry, PlacesAspectZoomAndPan) {
  struct TCase {
    TRect Client;
    int W, H;
    TVideoGeometry G;
    TRect Expected;
  };
  TVideoGeometry original, stretched, wide, zoomed, panned;
  // Each geometry departs from the default in one respect, so a failing case points at one rule.
  stretched.AspectMode = AspectStretched;
  wide.AspectMode = AspectCustom;
  wide.RatioWidth = 16;
  wide.RatioHeight = 9;
  zoomed.ZoomX = 50;
  zoomed.ZoomY = -50;
  panned.PanX = 10;
  panned.PanY = -20;
  // The picture is fitted, then centred with fractions dropped. In 400x400, 320x240 becomes
  // 400x300 with 50 above and below; in 400x100 it becomes 133 wide starting at 133; at 16:9 it is
  // 225 high from 87 to 312. Zoom is a percentage added around the centre: +50 makes 400 into 600,
  // from -100 to 500, and -50 halves 300 to 150. Pan moves without resizing, here 32 right and 48
  // up.
  const TCase cases[] = {
      {{0, 0, 400, 400}, 320, 240, original, {0, 50, 400, 350}},
      {{0, 0, 400, 100}, 320, 240, original, {133, 0, 266, 100}},
      {{0, 0, 400, 400}, 320, 240, stretched, {0, 0, 400, 400}},
      {{0, 0, 400, 400}, 320, 240, wide, {0, 87, 400, 312}},
      {{0, 0, 400, 300}, 320, 240, zoomed, {-100, 75, 500, 225}},
      {{0, 0, 640, 480}, 320, 240, panned, {32, -48, 672, 432}},
  };
  for (const TCase& c : cases) {
    TRect d;
    ASSERT_TRUE(VideoDestination(c.Client, c.W, c.H, c.G, d));
    EXPECT_EQ(d, c.Expected) << c.Client.Width() << "x" << c.Client.Height();
  }
  TRect d;
  // Without a picture size or with a client area of no width there is no destination, and the call
  // says so.
  EXPECT_FALSE(VideoDestination({0, 0, 400, 400}, 0, 0, original, d));
  EXPECT_FALSE(VideoDestination({0, 0, 0, 400}, 320, 240, original, d));
}

TEST(VideoGeometry, MulDivRoundsHalvesAwayFromZero) {
  EXPECT_EQ(MulDiv(240, 400, 320), 300);
  // 2.5 becomes 3 and -2.5 becomes -3; a zero divisor gives -1 instead of a fault, as with the
  // Windows function of this name.
  EXPECT_EQ(MulDiv(5, 1, 2), 3);
  EXPECT_EQ(MulDiv(-5, 1, 2), -3);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
  int w = 0, h = 0;
  // Here the percentage is the whole size, so 150 gives 480x360, unlike ZoomX above, where 50
  // means half as much again.
  ZoomedVideoSize(150, 320, 240, w, h);
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 360);
}

TEST(Player, OpenResultsHaveTheirMessages) {
  EXPECT_STREQ(OpenFileMessage(E_INVALIDARG), "FILE DOESN'T EXISTS!");
  EXPECT_STREQ(OpenFileMessage(E_UNEXPECTED), "Can't create graph!");
  EXPECT_STREQ(OpenFileMessage(E_NOTIMPL), "FORMAT NOT SUPPORTED!");
  // S_FALSE counts as success in the usual HRESULT test, yet here it means nothing could be
  // rendered, so callers must compare with S_OK.
  EXPECT_STREQ(OpenFileMessage(S_FALSE), "CANNOT RENDER MEDIA!");
  // The scheme is matched in any case but only at the very start of the path.
  EXPECT_TRUE(IsStreamPath("HTTP://example.org/a.mp3"));
  EXPECT_TRUE(IsStreamPath("mms://example.org/a"));
  EXPECT_TRUE(IsStreamPath("Https://example.org/live"));
  EXPECT_FALSE(IsStreamPath("/http://x"));
}

}  // namespace
}  // namespace qx
