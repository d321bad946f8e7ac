#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSupport.h"
#include "UFunctions.h"

using namespace qx;

// Version identity texts.
TEST(Functions, VersionTexts) {
  EXPECT_EQ(ReleaseTag(), "BETA 3");
  EXPECT_EQ(VersionNumber(), "3.00");
  EXPECT_EQ(AboutText(), "Quavix3 v3.00 - Night of the Reels\n\n* BETA 3 *");
}

// The four tables have their sizes; lookups ignore case and each consults its
// own table, so the overlapping entries answer per table.
TEST(Functions, ExtensionTables) {
  size_t n = 0;
  VideoExtensions(n);
  EXPECT_EQ(n, 49u);
  AudioExtensions(n);
  EXPECT_EQ(n, 22u);
  PlaylistExtensions(n);
  EXPECT_EQ(n, 8u);
  SubtitleExtensions(n);
  EXPECT_EQ(n, 32u);
  EXPECT_TRUE(IsVideoExtension(".mkv"));
  EXPECT_TRUE(IsAudioExtension(".Mp3"));
  EXPECT_TRUE(IsPlaylistExtension(".q3l"));
  EXPECT_TRUE(IsSubtitleExtension(".srt"));
  EXPECT_TRUE(IsVideoExtension(".rt") && IsSubtitleExtension(".RT"));
  EXPECT_FALSE(IsAudioExtension(".mkv"));
  EXPECT_FALSE(IsAudioExtension("mp3"));
  EXPECT_EQ(ExtractFileExt("/a.b/c"), "");
  EXPECT_EQ(ExtractFileExt("/music/x.tar.MP3"), ".MP3");
}

// Per-user paths follow XDG; a file beside the executable switches that one
// file (and only that one) to portable mode at once.
TEST(Functions, PathsAndPortableMode) {
  qxtest::TTempDir data, program;
  setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
  SetProgramFolderOverride(program.Path());
  EXPECT_EQ(DataFolder(), data.Path() + "/Morvane/Quavix3");
  EXPECT_EQ(SettingsFileName(), DataFolder() + "/Settings.xml");
  EXPECT_EQ(DefaultPlaylistFileName(), DataFolder() + "/Playlists/Default.q3l");
  EXPECT_EQ(EqualizerFileName(), DataFolder() + "/Quavix3.eq");
  EXPECT_EQ(PluginsFolder(), program.Path() + "/Plugins");
  EXPECT_EQ(TemplatesFolder(), program.Path() + "/Templates/");

  qxtest::WriteFile(program.File("Quavix3.xml"), "<Quavix3.Configuration/>");
  EXPECT_EQ(SettingsFileName(), program.File("Quavix3.xml"));
  EXPECT_EQ(DefaultPlaylistFileName(), DataFolder() + "/Playlists/Default.q3l");

  const TRuntimeSettings s = InitialValues();
  EXPECT_TRUE(std::system(("test -d '" + PlaylistsFolder() + "'").c_str()) == 0);
  EXPECT_EQ(s.AudioSettings.Volume, 100);
  EXPECT_EQ(s.AudioSettings.Preamp, 100);
  EXPECT_EQ(s.PlayOptions.TitleFormat, "%1 - %2");
  EXPECT_EQ(DefaultValues().Title, "Morvane Quavix3 Night of the Reels");
  SetProgramFolderOverride("");
}
