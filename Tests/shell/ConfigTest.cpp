#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pugixml.hpp>

#include "QXConfig.h"
#include "QXSettings.h"
#include "TestSupport.h"

using qx::TQXConfig;
using qxtest::ReadFile;
using qxtest::TTempDir;
using qxtest::WriteFile;

namespace {

constexpr const char* kSample = R"(<?xml version="1.0"?>
<Quavix3.Configuration>
  <general>
    <dockingdistance></dockingdistance>
    <showin taskbar="2" systray="256"/>
    <unknown keep="me">text</unknown>
  </general>
  <playback>
    <audio volume="" mute="true" balance="-12"/>
    <equalizer band0="-7" band1="x7"/>
  </playback>
</Quavix3.Configuration>
)";

}  // namespace

// The reading rules: empty attributes give the default, empty text does not,
// numbers must be decimal, booleans look at the low byte only.
TEST(Config, ReadRules) {
  TTempDir dir;
  const std::string file = dir.File("Settings.xml");
  ASSERT_TRUE(WriteFile(file, kSample));
  const TQXConfig c(file, qx::ConfigRoot);
  EXPECT_EQ(c.ReadInteger("playback/audio", "volume", 100), 100);
  EXPECT_EQ(c.ReadString("general/dockingdistance", "", "10"), "");
  EXPECT_EQ(c.ReadInteger("general/dockingdistance", "", 10), 10);
  EXPECT_TRUE(c.ReadBool("general/showin", "taskbar", false));
  EXPECT_FALSE(c.ReadBool("general/showin", "systray", true));
  EXPECT_FALSE(c.ReadBool("playback/audio", "mute", false));  // "true" is not a number
  EXPECT_EQ(c.ReadInteger("playback/audio", "balance", 0), -12);
  EXPECT_EQ(c.ReadInteger("playback/equalizer", "band0", 0), -7);
  EXPECT_EQ(c.ReadInteger("playback/equalizer", "band1", 3), 3);
  EXPECT_EQ(c.ReadString("general/unknown", "", "d"), "text");
  EXPECT_EQ(c.ReadString("no/such/path", "x", "d"), "d");
  EXPECT_FALSE(c.Modified());
}

// A store that only read leaves the file byte for byte, and unknown content
// survives a save that changed something else.
TEST(Config, SavesOnlyWhenModifiedAndKeepsUnknownContent) {
  TTempDir dir;
  const std::string file = dir.File("Settings.xml");
  ASSERT_TRUE(WriteFile(file, kSample));
  { const TQXConfig c(file, qx::ConfigRoot); (void)c.ReadInteger("playback/audio", "volume", 1); }
  EXPECT_EQ(ReadFile(file), kSample);

  { TQXConfig c(file, qx::ConfigRoot); c.WriteInteger("playback/audio", "volume", 55); }
  const TQXConfig again(file, qx::ConfigRoot);
  EXPECT_EQ(again.ReadInteger("playback/audio", "volume", 0), 55);
  EXPECT_EQ(again.ReadString("general/unknown", "keep", ""), "me");
  EXPECT_EQ(again.ReadString("general/unknown", "", ""), "text");
}

// Writing into a file without the path creates each missing element at the
// end of its parent; the first write creates a missing file.
TEST(Config, WriteCreatesMissingElementsAtTheEnd) {
  TTempDir dir;
  const std::string file = dir.File("Settings.xml");
  {
    TQXConfig c(file, qx::ConfigRoot);
    c.WriteString("general/splashscreen", "", "0");
    c.WriteBool("windows/video", "visible", true);
  }
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(file.c_str()));
  const pugi::xml_node root = doc.document_element();
  EXPECT_STREQ(root.name(), "Quavix3.Configuration");
  EXPECT_STREQ(root.last_child().name(), "windows");
  EXPECT_STREQ(root.last_child().first_child().name(), "video");
  EXPECT_STREQ(root.last_child().first_child().attribute("visible").value(), "1");
}

// With several elements of one name, the first one is used.
TEST(Config, FirstOfSeveralElementsWins) {
  TTempDir dir;
  const std::string file = dir.File("s.xml");
  WriteFile(file, "<r><a v='1'/><a v='2'/></r>");
  TQXConfig c(file, "r");
  EXPECT_EQ(c.ReadInteger("a", "v", 0), 1);
  c.WriteInteger("a", "v", 3);
  c.Save();
  EXPECT_EQ(TQXConfig(file, "r").ReadInteger("a", "v", 0), 3);
  EXPECT_NE(ReadFile(file).find("v=\"2\""), std::string::npos);
}

// Failures never destroy a file: a malformed file is never overwritten, and a
// store without a file name never writes.
TEST(Config, NeverOverwritesWhatItCouldNotRead) {
  TTempDir dir;
  const std::string file = dir.File("Settings.xml");
  const std::string damaged = "<Quavix3.Configuration><general><dock";
  WriteFile(file, damaged);
  {
    TQXConfig c(file, qx::ConfigRoot);
    EXPECT_TRUE(c.LoadFailed());
    EXPECT_EQ(c.ReadInteger("general/dockingdistance", "", 10), 10);
    c.WriteInteger("general/dockingdistance", "", 5);
    EXPECT_FALSE(c.Save());
  }
  EXPECT_EQ(ReadFile(file), damaged);

  TQXConfig nameless("", qx::ConfigRoot);
  nameless.WriteString("a", "", "b");
  EXPECT_TRUE(nameless.Save());
  EXPECT_EQ(nameless.ReadString("a", "", ""), "b");
}

// Clear removes every child of the element and marks the store modified.
TEST(Config, ClearRemovesChildren) {
  TTempDir dir;
  const std::string file = dir.File("s.xml");
  WriteFile(file, "<r><hotkeys><default><hotkey a='1'/><hotkey a='2'/></default></hotkeys></r>");
  { TQXConfig c(file, "r"); c.Clear("hotkeys/default"); }
  const TQXConfig c(file, "r");
  EXPECT_TRUE(c.FindNode("hotkeys/default"));
  EXPECT_FALSE(c.FindNode("hotkeys/default").first_child());
}

// The records round-trip through a file, and hand-edited values outside their
// range are clamped.
TEST(Config, RuntimeSettingsRoundTripAndClamp) {
  TTempDir dir;
  const std::string file = dir.File("s.xml");
  qx::TRuntimeSettings written = qx::InitialRuntimeSettings();
  written.AudioSettings.Volume = 42;
  written.AudioSettings.Bands[9] = -100;
  written.PlayOptions.Repeat = qx::RepeatOn;
  written.PlayOptions.TitleFormat = "%2 — %1";
  { TQXConfig c(file, qx::ConfigRoot); qx::WriteRuntimeSettings(c, written); }
  qx::TRuntimeSettings read;
  qx::ReadRuntimeSettings(TQXConfig(file, qx::ConfigRoot), read);
  EXPECT_EQ(read.AudioSettings.Volume, 42);
  EXPECT_EQ(read.AudioSettings.Bands[9], -100);
  EXPECT_EQ(read.PlayOptions.Repeat, qx::RepeatOn);
  EXPECT_EQ(read.PlayOptions.TitleFormat, "%2 — %1");

  { TQXConfig c(file, qx::ConfigRoot); c.WriteInteger("playback/audio", "volume", 900);
    c.WriteInteger("playback/equalizer", "band0", -300); }
  qx::ReadRuntimeSettings(TQXConfig(file, qx::ConfigRoot), read);
  EXPECT_EQ(read.AudioSettings.Volume, 100);
  EXPECT_EQ(read.AudioSettings.Bands[0], -100);
}

// The subtitle encoding is "auto" until the user names a code page; a blank
// value means "auto" again.
TEST(Config, SubtitleEncoding) {
  TTempDir dir;
  const std::string file = dir.File("s.xml");
  EXPECT_EQ(qx::ReadSubtitleEncoding(TQXConfig(file, qx::ConfigRoot)), "auto");
  { TQXConfig c(file, qx::ConfigRoot); qx::WriteSubtitleEncoding(c, "windows-1251"); }
  EXPECT_NE(ReadFile(file).find("<subtitles encoding=\"windows-1251\""), std::string::npos) << ReadFile(file);
  EXPECT_EQ(qx::ReadSubtitleEncoding(TQXConfig(file, qx::ConfigRoot)), "windows-1251");
  { TQXConfig c(file, qx::ConfigRoot); c.WriteString("playback/subtitles", "encoding", "  "); }
  EXPECT_EQ(qx::ReadSubtitleEncoding(TQXConfig(file, qx::ConfigRoot)), "auto");
}

// A save killed at any moment leaves either the old or the new file, never a
// damaged one.
TEST(Config, KilledSaveLeavesAValidFile) {
  TTempDir dir;
  const std::string file = dir.File("Settings.xml");
  { TQXConfig c(file, qx::ConfigRoot); c.WriteString("marker", "", "old"); }
  const std::string big(4 << 20, 'x');
  for (int delayUs : {0, 2000, 10000, 30000, 80000}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TQXConfig c(file, qx::ConfigRoot);
      for (int i = 0; i < 8; ++i) c.WriteString("big/chunk" + std::to_string(i), "", big);
      c.WriteString("marker", "", "new");
      c.Save();
      _exit(0);
    }
    usleep(delayUs);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const TQXConfig c(file, qx::ConfigRoot);
    ASSERT_FALSE(c.LoadFailed()) << "damaged after a kill at " << delayUs << " us";
    const std::string marker = c.ReadString("marker", "", "");
    EXPECT_TRUE(marker == "old" || marker == "new") << marker;
  }
}
