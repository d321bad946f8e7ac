// The player as users and other programs meet it: real processes started
// with real media, the single instance and hand-over, remote commands, MPRIS
// on a private session bus, global hot keys from the X server, and the exit
// save.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>

#include "AppTestSupport.h"
#include "MediaFixtures.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using namespace qxtest;

constexpr int StartMs = 15000;

// Every case on an X server and a session bus of its own: the window tests
// running beside it click and type on theirs, and MPRIS names are per bus.
class TDisplayEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    FDisplay = std::make_unique<TPrivateDisplay>();
    FBus = std::make_unique<TPrivateSessionBus>();
  }
  void TearDown() override {
    FBus.reset();
    FDisplay.reset();
  }

 private:
  std::unique_ptr<TPrivateDisplay> FDisplay;
  std::unique_ptr<TPrivateSessionBus> FBus;
};
const auto* const gDisplay = ::testing::AddGlobalTestEnvironment(new TDisplayEnvironment);

std::string Mpris(const std::string& Call) {
  return RunCommand("dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.quavix3 "
                    "/org/mpris/MediaPlayer2 " + Call + " 2>&1").Stdout;
}

std::string Property(const std::string& Name) {
  return Mpris("org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:" + Name);
}

bool StatusIs(const std::string& Wanted) {
  return WaitUntil([&] { return Property("PlaybackStatus").find('"' + Wanted + '"') != std::string::npos; }, 10000);
}

// Thirty seconds of sound, so that nothing ends while a case looks at it.
std::string LongFile(const TPlayerEnvironment& Env, const std::string& Name = "long.wav") {
  const std::string file = Env.File(Name);
  EXPECT_TRUE(MakeWithGStreamer("audiotestsrc num-buffers=1300 ! audioconvert ! wavenc ! filesink location=" +
                                    ShellQuote(file), file));
  return file;
}

// The plug-in beside the program hears the real player: the sample plug-in
// writes the playing title, empties its file when a remote stop ends
// playback, and removes it when the player exits.
TEST(PlayerProcess, PluginsHearPlayAndStop) {
  TPlayerEnvironment env(SettingsXml());
  const std::string file = LongFile(env);
  const std::string nowPlaying = env.File("now-playing.txt");
  setenv("QX_NOW_PLAYING_FILE", nowPlaying.c_str(), 1);
  TPlayerProcess player({file});
  unsetenv("QX_NOW_PLAYING_FILE");
  ASSERT_TRUE(WaitForPlayer(StartMs));
  EXPECT_TRUE(WaitUntil([&] { return qxtest::ReadFile(nowPlaying).rfind("long.wav [", 0) == 0; }, 5000))
      << qxtest::ReadFile(nowPlaying);
  Remote("stop");
  EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(nowPlaying) && qxtest::ReadFile(nowPlaying).empty(); },
                        5000))
      << qxtest::ReadFile(nowPlaying);
  EXPECT_EQ(player.Terminate(), 0);
  EXPECT_FALSE(std::filesystem::exists(nowPlaying));
}

// A second start with one existing file hands it over: the first copy
// replaces its list with it and plays it; the second ends at once with 0.
TEST(PlayerProcess, HandOverReplacesTheListAndPlays) {
  TPlayerEnvironment env(SettingsXml());
  const std::string first = LongFile(env);
  TPlayerProcess player({first});
  ASSERT_TRUE(WaitForPlayer(StartMs));
  TPlayerProcess enqueue({"/ADD:" + MediaFixture("sine.ogg")});
  EXPECT_EQ(enqueue.Wait(StartMs), 0);
  EXPECT_TRUE(WaitUntil([] { return Remote("count") == 2; }, 5000));

  const std::string second = LongFile(env, "second.wav");
  TPlayerProcess handOver({second});
  EXPECT_EQ(handOver.Wait(StartMs), 0);
  EXPECT_TRUE(WaitUntil([] { return Remote("count") == 1; }, 5000));
  EXPECT_EQ(Remote("current"), 0);
  EXPECT_TRUE(StatusIs("Playing"));
  EXPECT_NE(Property("Metadata").find("second"), std::string::npos);
  EXPECT_TRUE(player.Running());
}

// A URL, two arguments or a skin package only raise the first copy.
TEST(PlayerProcess, OtherCommandLinesOnlyRaise) {
  TPlayerEnvironment env(SettingsXml());
  TPlayerProcess player({MediaFixture("sine.wav")});
  ASSERT_TRUE(WaitForPlayer(StartMs));
  WriteFile(env.File("look.qz3"), "PK");
  const std::vector<std::vector<std::string>> commandLines = {
      {"http://example.com/a.mp3"}, {MediaFixture("sine.ogg"), MediaFixture("sine.mp3")}, {env.File("look.qz3")},
      {env.File("missing.mp3")}, {}};
  for (const auto& arguments : commandLines) {
    TPlayerProcess second(arguments);
    EXPECT_EQ(second.Wait(StartMs), 0);
  }
  EXPECT_EQ(Remote("count"), 1);
  EXPECT_TRUE(player.Running());
}

// Two copies started at the same moment end with one running.
TEST(PlayerProcess, SimultaneousStartsLeaveOne) {
  TPlayerEnvironment env(SettingsXml());
  TPlayerProcess a, b;
  ASSERT_TRUE(WaitForPlayer(StartMs));
  EXPECT_TRUE(WaitUntil([&] { return a.Running() != b.Running(); }, StartMs));
  TPlayerProcess& ended = a.Running() ? b : a;
  EXPECT_EQ(ended.Wait(0), 0);
}

// Remote commands answer what the Part's table says; the transport ones act.
TEST(PlayerProcess, RemoteCommands) {
  TPlayerEnvironment env(SettingsXml());
  TPlayerProcess player({LongFile(env)});
  ASSERT_TRUE(WaitForPlayer(StartMs));
  TPlayerProcess enqueue({"/ADD:" + MediaFixture("sine.ogg")});
  enqueue.Wait(StartMs);
  ASSERT_TRUE(WaitUntil([] { return Remote("count") == 2; }, 5000));
  const std::pair<const char*, int> table[] = {{"count", 2}, {"current", 0}, {"17", -1},      {"50 3", -1},
                                               {"50 105", -1}, {"999", -1}, {"stop", 1},     {"next", 1}};
  for (const auto& [command, expected] : table) EXPECT_EQ(Remote(command), expected) << command;
  EXPECT_TRUE(WaitUntil([] { return Remote("current") == 1; }, 5000));
  EXPECT_EQ(Remote("prev"), 1);
  EXPECT_TRUE(WaitUntil([] { return Remote("current") == 0; }, 5000));
}

// MPRIS: PlayPause toggles playback and the status reports it; Metadata
// carries the title and the length; LoopStatus is the repeat setting.
TEST(PlayerProcess, Mpris) {
  TPlayerEnvironment env(SettingsXml());
  TPlayerProcess player({LongFile(env)});
  ASSERT_TRUE(WaitForPlayer(StartMs));
  ASSERT_TRUE(StatusIs("Playing"));
  Mpris("org.mpris.MediaPlayer2.Player.PlayPause");
  EXPECT_TRUE(StatusIs("Paused"));
  Mpris("org.mpris.MediaPlayer2.Player.PlayPause");
  EXPECT_TRUE(StatusIs("Playing"));
  const std::string metadata = Property("Metadata");
  EXPECT_NE(metadata.find("\"xesam:title\""), std::string::npos) << metadata;
  EXPECT_NE(metadata.find("long"), std::string::npos) << metadata;
  const size_t length = metadata.find("\"mpris:length\"");
  ASSERT_NE(length, std::string::npos) << metadata;
  const long long micros = std::atoll(metadata.c_str() + metadata.find("int64", length) + 5);
  EXPECT_NEAR(micros, 30'000'000, 600'000);
  EXPECT_NE(Property("LoopStatus").find("\"None\""), std::string::npos);
  Mpris("org.freedesktop.DBus.Properties.Set string:org.mpris.MediaPlayer2.Player string:LoopStatus "
        "variant:string:Playlist");
  EXPECT_NE(Property("LoopStatus").find("\"Playlist\""), std::string::npos);
  Mpris("org.mpris.MediaPlayer2.Player.Stop");
  EXPECT_TRUE(StatusIs("Stopped"));
  Mpris("org.mpris.MediaPlayer2.Quit");
  EXPECT_EQ(player.Wait(10000), 0);
  EXPECT_NE(ReadFile(env.SettingsFile()).find("repeat=\"2\""), std::string::npos);
}

// An ID3v2.3 tag of text frames (encoding 0) and one front-cover picture.
std::string ID3Tag(const std::vector<std::pair<std::string, std::string>>& Texts, const std::string& Png) {
  const auto frame = [](const std::string& Id, const std::string& Data) {
    const auto size = uint32_t(Data.size());
    return Id + char(size >> 24) + char(size >> 16) + char(size >> 8) + char(size) + std::string(2, '\0') + Data;
  };
  std::string frames;
  for (const auto& [id, text] : Texts) frames += frame(id, '\0' + text);
  frames += frame("APIC", std::string("\0image/png\0\x03", 12) + "cover" + '\0' + Png);
  const auto size = uint32_t(frames.size());
  return std::string("ID3\x03\0\0", 6) + char(size >> 21 & 0x7F) + char(size >> 14 & 0x7F) + char(size >> 7 & 0x7F) +
         char(size & 0x7F) + frames;
}

// MPRIS Metadata carries the playing file's tags: title, artist, album and
// length, and its embedded cover, written once into the cache, as a file URL.
TEST(PlayerProcess, MprisMetadataFromTags) {
  TPlayerEnvironment env(SettingsXml());
  const std::string plain = env.File("plain.mp3");
  ASSERT_TRUE(MakeWithGStreamer("audiotestsrc num-buffers=1300 ! audioconvert ! lamemp3enc ! filesink location=" +
                                    ShellQuote(plain), plain));
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "cover bytes";
  const std::string file = env.File("tagged.mp3");
  ASSERT_TRUE(WriteFile(file, ID3Tag({{"TIT2", "Something"}, {"TPE1", "Someone"}, {"TALB", "Somewhere"}}, png) +
                                  ReadFile(plain)));
  TPlayerProcess player({file});
  ASSERT_TRUE(WaitForPlayer(StartMs));
  ASSERT_TRUE(StatusIs("Playing"));
  const std::string metadata = Property("Metadata");
  for (const char* wanted : {"\"xesam:title\"", "Something", "\"xesam:artist\"", "\"Someone\"", "\"xesam:album\"",
                             "\"Somewhere\"", "\"mpris:length\""})
    EXPECT_NE(metadata.find(wanted), std::string::npos) << wanted << " in " << metadata;
  std::smatch art;
  ASSERT_TRUE(std::regex_search(metadata, art, std::regex("mpris:artUrl\"\\s+variant\\s+string \"file://([^\"]+)\"")))
      << metadata;
  EXPECT_EQ(art[1].str().rfind(env.File("cache/quavix3/art/"), 0), 0u) << art[1];
  EXPECT_EQ(ReadFile(art[1].str()), png);
  Mpris("org.mpris.MediaPlayer2.Quit");
  EXPECT_EQ(player.Wait(10000), 0);
}

// At the end of the last entry with repeat off, playback moves through the
// list and stops.
TEST(PlayerProcess, EndOfStreamMovesOnAndStops) {
  TPlayerEnvironment env(SettingsXml());
  TPlayerProcess player({MediaFixture("sine.wav")});
  ASSERT_TRUE(WaitForPlayer(StartMs));
  TPlayerProcess enqueue({"/ADD:" + MediaFixture("sine.ogg")});
  enqueue.Wait(StartMs);
  EXPECT_TRUE(WaitUntil([] { return Remote("current") == 1; }, 10000));
  EXPECT_TRUE(StatusIs("Stopped"));
  EXPECT_EQ(Remote("current"), 1);
}

// A first start without settings shows the main, equaliser and playlist
// windows; exit saves the settings and the default playlist; a start with the
// saved list has it back; an empty list deletes the file at the next exit.
TEST(PlayerProcess, ExitSave) {
  TPlayerEnvironment env;
  {
    TPlayerProcess player;
    ASSERT_TRUE(WaitForPlayer(StartMs));
    EXPECT_EQ(player.Terminate(), 0);
  }
  const std::string settings = ReadFile(env.SettingsFile());
  std::map<std::string, std::array<int, 4>> bounds;
  for (const char* window : {"main", "equalizer", "playlist"}) {
    std::smatch m;
    const std::regex saved("<" + std::string(window) + " x=\"(\\d+)\" y=\"(\\d+)\" w=\"(\\d+)\" h=\"(\\d+)\" visible=\"1\"");
    ASSERT_TRUE(std::regex_search(settings, m, saved)) << window << settings;
    bounds[window] = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
  }
  // Docked: the equaliser right below the main window, the playlist below it.
  EXPECT_EQ(bounds["equalizer"][0], bounds["main"][0]);
  EXPECT_EQ(bounds["equalizer"][1], bounds["main"][1] + bounds["main"][3]);
  EXPECT_EQ(bounds["playlist"][1], bounds["equalizer"][1] + bounds["equalizer"][3]);
  EXPECT_NE(settings.find("<blacklist"), std::string::npos) << settings;
  EXPECT_FALSE(std::filesystem::exists(env.DefaultPlaylist()));

  WriteFile(env.SettingsFile(), SettingsXml());
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{MediaFixture("sine.wav")},
                                                    std::vector<std::string>{}}) {
    TPlayerProcess player(arguments);
    ASSERT_TRUE(WaitForPlayer(StartMs));
    EXPECT_EQ(Remote("count"), 1);
    EXPECT_EQ(player.Terminate(), 0);
    EXPECT_TRUE(std::filesystem::exists(env.DefaultPlaylist()));
  }
  WriteFile(env.DefaultPlaylist(), "");
  TPlayerProcess player;
  ASSERT_TRUE(WaitForPlayer(StartMs));
  EXPECT_EQ(Remote("count"), 0);
  EXPECT_EQ(player.Terminate(), 0);
  EXPECT_FALSE(std::filesystem::exists(env.DefaultPlaylist()));
}

// A global key pressed anywhere (sent by xdotool through the X server) runs
// its action; a key another program holds never fires and is saved unchanged.
TEST(PlayerProcess, GlobalHotKeys) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server";
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const KeyCode taken = XKeysymToKeycode(other, XK_F9);
  XGrabKey(other, taken, ControlMask, DefaultRootWindow(other), True, GrabModeAsync, GrabModeAsync);
  XSync(other, False);

  const std::string keys =
      "<hotkeys><default><hotkey action='Stop' key='83' shift='0'/>"
      "<hotkey action='Next' key='78' shift='5' global='true'/>"
      "<hotkey action='Prev' key='120' shift='1' global='true'/></default></hotkeys>";
  TPlayerEnvironment env(SettingsXml(keys));
  TPlayerProcess player({LongFile(env)});
  ASSERT_TRUE(WaitForPlayer(StartMs));
  TPlayerProcess enqueue({"/ADD:" + LongFile(env, "b.wav")});
  enqueue.Wait(StartMs);
  ASSERT_TRUE(WaitUntil([] { return Remote("count") == 2; }, 5000));

  RunCommand("xdotool key ctrl+alt+n");
  EXPECT_TRUE(WaitUntil([] { return Remote("current") == 1; }, 5000));
  RunCommand("xdotool key ctrl+F9");
  XSync(other, False);
  EXPECT_FALSE(WaitUntil([] { return Remote("current") == 0; }, 1500));

  EXPECT_EQ(player.Terminate(), 0);
  XCloseDisplay(other);
  const std::string settings = ReadFile(env.SettingsFile());
  EXPECT_NE(settings.find("action=\"Prev\" key=\"120\" shift=\"1\" global=\"true\""), std::string::npos) << settings;
  EXPECT_NE(settings.find("action=\"Next\" key=\"78\" shift=\"5\" global=\"true\""), std::string::npos) << settings;
}

// --help explains the command line without starting a player.
TEST(PlayerProcess, Help) {
  TPlayerEnvironment env;
  const TCommandResult help = RunCommand(std::string(QX_PLAYER) + " --help");
  EXPECT_EQ(help.ExitStatus, 0);
  EXPECT_NE(help.Stdout.find("Usage: quavix3 [FILE]"), std::string::npos);
  EXPECT_EQ(Remote("count"), INT_MIN);
}

}  // namespace
