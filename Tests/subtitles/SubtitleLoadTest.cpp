// Loading a track from a file, the time lookup, and the tool's subtitles
// command.

#include <gtest/gtest.h>

#include "SubtitleSamples.h"
#include "TestSupport.h"
#include "USubtitles.h"

namespace qx {
namespace {

constexpr char kSubRip[] = "1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nB\r\n";

class SubtitleLoad : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, std::string_view bytes) {
    const std::string path = FDir.File(name);
    qxtest::WriteFile(path, bytes);
    return path;
  }
  qxtest::TTempDir FDir;
  std::unique_ptr<TSubtitles> FTrack;
};

// Walk in stored order; stop at the first entry that has not ended.
TEST_F(SubtitleLoad, TextAtTime) {
  ASSERT_TRUE(LoadSubtitles(FTrack, Write("a.srt", kSubRip), 0, false, true, 0));
  const struct {
    int32_t Time;
    const char* Text;
  } cases[] = {{500, ""}, {1000, "A"}, {1500, "A"}, {2000, "A"}, {2500, ""}, {4000, "B"}, {4001, ""}};
  for (const auto& c : cases) EXPECT_EQ(GetSubtitleText(FTrack.get(), c.Time), c.Text) << c.Time;
  EXPECT_EQ(GetSubtitleText(nullptr, 1500), "");
}

// Appending moves the new entries behind the last end; a failed load frees
// even a track that held entries.
TEST_F(SubtitleLoad, AppendAndFailure) {
  ASSERT_TRUE(LoadSubtitles(FTrack, Write("a.srt", "1\n00:00:00,000 --> 00:01:00,000\nFirst\n"), 0, false, true, 0));
  ASSERT_TRUE(LoadSubtitles(FTrack, Write("b.srt", kSubRip), 0, true, false, 0));
  ASSERT_EQ(FTrack->Count(), 3);
  EXPECT_EQ(FTrack->Items(1).InitialTime, 61000);
  EXPECT_EQ(FTrack->Items(2).FinalTime, 64000);
  EXPECT_EQ(FTrack->Capacity(), 3);  // shrunk to fit
  EXPECT_FALSE(LoadSubtitles(FTrack, Write("prose.txt", "Just some words.\n"), 0, true, false, 0));
  EXPECT_EQ(FTrack, nullptr);
}

TEST_F(SubtitleLoad, FilesThatLoadNothing) {
  const std::string subRip = Write("ok.srt", kSubRip);
  const struct {
    std::string Path;
    uint8_t Format;
  } cases[] = {
      {FDir.File("missing.srt"), 0},
      {Write("empty.srt", ""), 0},
      {Write("blank.srt", "\r\n   \r\n\t\n"), 0},
      {subRip, 58},  // no such format
      {subRip, 22},  // a forced format that finds nothing
  };
  for (const auto& c : cases) {
    FTrack = std::make_unique<TSubtitles>();
    EXPECT_FALSE(LoadSubtitles(FTrack, c.Path, c.Format, false, true, 0)) << c.Path;
    EXPECT_EQ(FTrack, nullptr);
  }
  // 128 and above read as negative bytes: detect.
  EXPECT_TRUE(LoadSubtitles(FTrack, subRip, 200, false, true, 0));
  EXPECT_EQ(FTrack->FormatIndex(), 48);
}

// Lines that each start an entry whose text runs to the end of the file
// would make a track quadratic in the file; the track stays a small multiple
// of the file instead.
TEST_F(SubtitleLoad, HostileFileStaysBounded) {
  const struct {
    uint8_t Format;
    const char* Line;
  } cases[] = {{38, "1.000000000xxx1.000000000\n"}, {8, "xx 00:00:01:00\n"}};
  for (const auto& c : cases) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += c.Line;
    ASSERT_TRUE(LoadSubtitles(FTrack, Write("hostile.txt", text), c.Format, false, true, 0));
    size_t stored = 0;
    for (const TSubtitleItem& item : FTrack->All()) stored += item.Text.size();
    EXPECT_LT(stored, 8 * text.size() + (2u << 20)) << int(c.Format);
  }
  // The bound never cuts a genuine file short, however small its entries.
  std::string tiny;
  for (int i = 10; i < 100010; ++i) tiny += "{" + std::to_string(i) + "}{" + std::to_string(i) + "}a\n";
  ASSERT_TRUE(LoadSubtitles(FTrack, Write("tiny.sub", tiny), 0, false, true, 25));
  EXPECT_EQ(FTrack->Count(), 100000);
}

// Files in the legacy code page and in UTF-16 reach the track as UTF-8.
TEST_F(SubtitleLoad, Encodings) {
  const std::string srt = "1\r\n00:00:01,000 --> 00:00:02,000\r\n";
  auto utf16 = [](std::string_view ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
      const char unit[2] = {bigEndian ? '\0' : c, bigEndian ? c : '\0'};
      out.append(unit, 2);
    }
    return out;
  };
  std::string utf16le = utf16(srt, false) + std::string("\xE9\x00\xAC\x20", 4);  // é €
  std::string utf16be = utf16(srt, true) + std::string("\x00\xE9\x20\xAC", 4);
  const struct {
    std::string Bytes;
    const char* Text;
  } cases[] = {
      {srt + "Caf\xE9 \x93quoted\x94 \x80", "Caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x82\xAC"},
      {"\xEF\xBB\xBF" + srt + "Caf\xC3\xA9", "Caf\xC3\xA9"},
      {srt + "Caf\xC3\xA9", "Caf\xC3\xA9"},
      {utf16le, "\xC3\xA9\xE2\x82\xAC"},
      {utf16be, "\xC3\xA9\xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(LoadSubtitles(FTrack, Write("enc.srt", c.Bytes), 0, false, true, 0));
    EXPECT_EQ(FTrack->FormatIndex(), 48);
    EXPECT_EQ(FTrack->Items(0).Text, c.Text);
  }
}

// --- quavix3-tool subtitles ---

TEST_F(SubtitleLoad, ToolListsItems) {
  const std::string path = Write("a.srt", kSubRip);
  auto result = qxtest::RunTool("subtitles " + qxtest::ShellQuote(path));
  EXPECT_EQ(result.ExitStatus, 0) << result.Stderr;
  EXPECT_EQ(result.Stdout,
            "{\"format\": 48, \"name\": \"SubRip\", \"items\": [{\"start\": 1000, \"end\": 2000, \"text\": \"A\"}, "
            "{\"start\": 3000, \"end\": 4000, \"text\": \"B\"}]}\n");
  result = qxtest::RunTool("subtitles " + qxtest::ShellQuote(path) + " --at 3500");
  EXPECT_EQ(result.Stdout, "{\"text\": \"B\"}\n");
  result = qxtest::RunTool("subtitles " + qxtest::ShellQuote(Write("m.sub", "{25}{50}Hi\n")) + " --fps 50");
  EXPECT_EQ(result.Stdout, "{\"format\": 22, \"name\": \"MicroDVD\", \"items\": [{\"start\": 500, \"end\": 1000, \"text\": \"Hi\"}]}\n");
  // --encoding names the code page of files that are not UTF-8 ("Привет" in Windows-1251).
  const std::string cp1251 = qxtest::ShellQuote(Write("r.srt", "1\n00:00:01,000 --> 00:00:02,000\n\xCF\xF0\xE8\xE2\xE5\xF2\n"));
  result = qxtest::RunTool("subtitles " + cp1251 + " --at 1500 --encoding windows-1251");
  EXPECT_EQ(result.Stdout, "{\"text\": \"Привет\"}\n");
  result = qxtest::RunTool("subtitles " + cp1251 + " --at 1500 --encoding koi8-r");
  EXPECT_EQ(result.Stdout, "{\"text\": \"оПХБЕР\"}\n");
  result = qxtest::RunTool("subtitles " + qxtest::ShellQuote(path) + " --format 22");
  EXPECT_EQ(result.Stdout, "{\"format\": 0, \"name\": null, \"items\": []}\n");
  EXPECT_EQ(result.ExitStatus, 0);
}

TEST_F(SubtitleLoad, ToolFormatsAndErrors) {
  auto result = qxtest::RunTool("subtitles --formats");
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_NE(result.Stdout.find("{\"index\": 1, \"name\": \"Adobe Encore DVD\"}"), std::string::npos) << result.Stdout;
  EXPECT_NE(result.Stdout.find("{\"index\": 57, \"name\": \"ZeroG\"}"), std::string::npos);
  EXPECT_EQ(qxtest::RunTool("subtitles").ExitStatus, 2);
  EXPECT_EQ(qxtest::RunTool("subtitles x.srt --fps fast").ExitStatus, 2);
  EXPECT_EQ(qxtest::RunTool("subtitles x.srt --format 99").ExitStatus, 2);
}

}  // namespace
}  // namespace qx
