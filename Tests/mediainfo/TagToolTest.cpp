/*
 * Runs the tags command as a separate process and judges it by exit status and printed JSON. Each
 * test makes its media once with MadeFile, edits a private copy, and asks for a new report to see
 * what reached the file. Reports are searched for fragments of text, so the order and spacing of
 * the JSON keys are part of what is tested.
 */
#include <gtest/gtest.h>

#include "TagFixtures.h"
#include "TestSupport.h"

using namespace qxtest;

namespace {

// Both MP3 tests share this one file. Its only tag is an ID3v2.4 one with the title "Sine", which
// the first report relies on.
std::string Tagged() {
  return MadeFile("tool.mp3", std::string(kSine) +
                                  " ! lamemp3enc target=bitrate bitrate=128 cbr=true ! taginject tags=title=Sine ! "
                                  "id3mux v2-version=4 ! filesink location=%s");
}

}  // namespace

// tags FILE reports the kind, each tag and the stream; set and remove change
// the file and the next report shows it.
TEST(TagTool, ShowSetRemove) {
  TTempDir dir;
  const std::string path = CopyTo(Tagged(), dir.Path(), "t.mp3");
  const std::string quoted = ShellQuote(path);
  TCommandResult shown = RunTool("tags " + quoted);
  ASSERT_EQ(shown.ExitStatus, 0) << shown.Stderr;
  EXPECT_NE(shown.Stdout.find("\"kind\": 11"), std::string::npos) << shown.Stdout;
  EXPECT_NE(shown.Stdout.find("\"id3v2\": {\"version\": 4"), std::string::npos) << shown.Stdout;
  EXPECT_NE(shown.Stdout.find("\"title\": \"Sine\""), std::string::npos) << shown.Stdout;
  EXPECT_NE(shown.Stdout.find("\"mpeg\": {\"version\": \"MPEG 1\", \"layer\": \"Layer III\", \"bitrate\": 128"),
            std::string::npos) << shown.Stdout;
  EXPECT_NE(shown.Stdout.find("\"vbr\": null"), std::string::npos) << shown.Stdout;
  // No ID3v1 tag exists yet, so the one found later comes from the set command.
  EXPECT_EQ(shown.Stdout.find("\"id3v1\""), std::string::npos) << shown.Stdout;

  // The single quotes are for the shell, which would otherwise split the value at its space.
  TCommandResult set = RunTool("tags set " + quoted + " --format id3v1 title=Old 'artist=Some One' track=4 genre=Rock");
  ASSERT_EQ(set.ExitStatus, 0) << set.Stderr;
  EXPECT_EQ(set.Stdout, "{\"written\": true}\n");
  // Writing the second format must leave the first alone: the next report has to show both "Old"
  // and "New ☃".
  set = RunTool("tags set " + quoted + " --format id3v2 'title=New ☃' comment=c");
  ASSERT_EQ(set.ExitStatus, 0) << set.Stderr;
  shown = RunTool("tags " + quoted);
  EXPECT_NE(shown.Stdout.find("\"id3v1\": {\"title\": \"Old\", \"artist\": \"Some One\""), std::string::npos)
      << shown.Stdout;
  EXPECT_NE(shown.Stdout.find("\"title\": \"New ☃\""), std::string::npos) << shown.Stdout;

  ASSERT_EQ(RunTool("tags remove " + quoted + " --format id3v1").ExitStatus, 0);
  ASSERT_EQ(RunTool("tags remove " + quoted + " --format id3v2").ExitStatus, 0);
  shown = RunTool("tags " + quoted);
  // The cut-off key matches id3v1 and id3v2 alike, so one search shows that both are gone.
  EXPECT_EQ(shown.Stdout.find("\"id3v"), std::string::npos) << shown.Stdout;
  // Removing a tag that is no longer there is a failure, not a silent success.
  EXPECT_EQ(RunTool("tags remove " + quoted + " --format id3v2").ExitStatus, 1);
}

// Wrong words are usage errors; files that cannot be read are failures.
TEST(TagTool, Errors) {
  TTempDir dir;
  const std::string path = ShellQuote(CopyTo(Tagged(), dir.Path(), "e.mp3"));
  // Status 2 covers an unknown format, an unknown field, a track number of 300, which does not fit
  // ID3v1's single byte, and a word without an equals sign.
  EXPECT_EQ(RunTool("tags set " + path + " --format ape title=x").ExitStatus, 2);
  EXPECT_EQ(RunTool("tags set " + path + " --format id3v2 colour=red").ExitStatus, 2);
  EXPECT_EQ(RunTool("tags set " + path + " --format id3v1 track=300").ExitStatus, 2);
  EXPECT_EQ(RunTool("tags set " + path + " --format id3v2 notanassignment").ExitStatus, 2);
  EXPECT_EQ(RunTool("tags " + ShellQuote(dir.File("missing.mp3"))).ExitStatus, 1);
  // Here the words are valid, but the file is an MP3 and has no Vorbis comment to set, so the
  // status is 1.
  EXPECT_EQ(RunTool("tags set " + path + " --format vorbis title=x").ExitStatus, 1);
}

// Each container shows its own structure; set reaches Vorbis comments and AVI INFO.
TEST(TagTool, OtherContainers) {
  TTempDir dir;
  const std::string ogg = ShellQuote(CopyTo(
      MadeFile("tool.ogg", std::string(kSine) + " ! vorbisenc ! oggmux ! filesink location=%s"), dir.Path(), "t.ogg"));
  const std::string avi = ShellQuote(CopyTo(MadeFile("tool.avi", "videotestsrc num-buffers=5 ! video/x-raw,width=64,"
                                                                 "height=48 ! avenc_mpeg4 ! avimux ! filesink location=%s"),
                                            dir.Path(), "t.avi"));
  // Used without a copy because this test only reads it.
  const std::string wav = ShellQuote(MadeFile("tool.wav", std::string(kSine) + " ! wavenc ! filesink location=%s"));
  ASSERT_EQ(RunTool("tags set " + ogg + " --format vorbis title=Ogg track=3").ExitStatus, 0);
  // The lower-case icmt has to come back as ICMT in the report below.
  ASSERT_EQ(RunTool("tags set " + avi + " --format avi INAM=Film icmt=Note").ExitStatus, 0);
  // The Ogg file appears twice, once for its stream facts and once for the edited fields. The AVI
  // fragment includes the closing braces, so any further item after ICMT would fail the match.
  const std::pair<std::string, std::string> cases[] = {
      {ogg, "\"kind\": 4, \"name\": \"Ogg Vorbis\", \"vorbis\": {\"channels\": 2, \"sample_rate\": 44100"},
      {ogg, "\"title\": \"Ogg\", \"artist\": \"\", \"album\": \"\", \"track\": 3"},
      {avi, "\"avi_info\": {\"status\": 0, \"info\": {\"INAM\": \"Film\", \"ICMT\": \"Note\"}}"},
      {wav, "\"wav\": {\"format_id\": 1, \"format\": \"PCM\", \"channels\": 2"},
  };
  for (const auto& [file, expected] : cases) {
    const TCommandResult shown = RunTool("tags " + file);
    EXPECT_EQ(shown.ExitStatus, 0) << file;
    EXPECT_NE(shown.Stdout.find(expected), std::string::npos) << shown.Stdout;
  }
}
