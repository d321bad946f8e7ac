// The shell's logic without windows or processes: the instance protocol, the
// choice after the end of a stream, key tables, file-type registration, the
// main window's sizing zones and the crash report.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "QXConfig.h"
#include "QXPlaylist.h"
#include "QXPlaylistCommands.h"
#include "QXRemote.h"
#include "QXShuffle.h"
#include "QXSkinFormat.h"
#include "TestSupport.h"
#include "UActions.h"
#include "UError.h"
#include "UFileTypes.h"
#include "UKeys.h"
#include "UMain.h"

namespace {

using namespace qx;

// A request survives the wire whole, also when it arrives in pieces.
TEST(RemoteProtocol, RoundTripInPieces) {
  // A path as a hand-over carries it, ending in its NUL.
  const TRemoteRequest sent{TRemoteKind::CopyData, CopyDataOpenFile, 7, std::string("/m\xC3\xA9" "dia/a.mp3") + '\0'};
  const std::string wire = EncodeRemoteRequest(sent) + "QX3R";
  TRemoteRequest got;
  size_t consumed = 0;
  for (size_t cut = 0; cut < wire.size() - 4; ++cut)
    EXPECT_EQ(DecodeRemoteRequest(std::string_view(wire).substr(0, cut), got, consumed), TRemoteDecode::NeedMore)
        << cut;
  ASSERT_EQ(DecodeRemoteRequest(wire, got, consumed), TRemoteDecode::Complete);
  EXPECT_EQ(consumed, wire.size() - 4);
  EXPECT_EQ(got.Kind, sent.Kind);
  EXPECT_EQ(got.WParam, sent.WParam);
  EXPECT_EQ(got.LParam, sent.LParam);
  EXPECT_EQ(got.Data, sent.Data);
}

// Frames that are not ours, of an unknown kind or announcing too much data
// are refused before anything is allocated for them.
TEST(RemoteProtocol, RefusesBadFrames) {
  auto frame = [](uint32_t kind, uint32_t length) {
    TRemoteRequest r{TRemoteKind::Command, 0, 0, {}};
    std::string wire = EncodeRemoteRequest(r);
    for (int i = 0; i < 4; ++i) {
      wire[4 + i] = static_cast<char>(kind >> (8 * i));
      wire[16 + i] = static_cast<char>(length >> (8 * i));
    }
    return wire;
  };
  const std::string cases[] = {"GET / HTTP/1.0\r\n", "QX", "QX4R", frame(0, 0), frame(4, 0),
                               frame(2, RemoteMaxData + 1), frame(2, 0xFFFFFFFF)};
  for (const std::string& bytes : cases) {
    TRemoteRequest got;
    size_t consumed = 0;
    const TRemoteDecode result = DecodeRemoteRequest(bytes, got, consumed);
    if (bytes == "QX")
      EXPECT_EQ(result, TRemoteDecode::NeedMore);
    else
      EXPECT_EQ(result, TRemoteDecode::Invalid) << bytes;
  }
}

// The instance folder is private, and a folder that is not ours alone is not used.
TEST(RemoteProtocol, InstanceFolderIsPrivate) {
  qxtest::TTempDir dir;
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
  EXPECT_EQ(InstanceSocketPath(), dir.Path() + "/Quavix3/instance");
  EXPECT_EQ(std::filesystem::status(dir.Path() + "/Quavix3").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  std::filesystem::permissions(dir.Path() + "/Quavix3", std::filesystem::perms::all);
  EXPECT_NE(InstanceSocketPath(), dir.Path() + "/Quavix3/instance");
  unsetenv("XDG_RUNTIME_DIR");
}

// The single-instance lock is held by one holder at a time and freed with it.
TEST(RemoteProtocol, LockHasOneHolder) {
  qxtest::TTempDir dir;
  setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
  {
    TInstanceLock first, second;
    EXPECT_TRUE(first.TryAcquire());
    EXPECT_FALSE(second.TryAcquire());
  }
  TInstanceLock again;
  EXPECT_TRUE(again.TryAcquire());
  unsetenv("XDG_RUNTIME_DIR");
}

TQXPlaylist& ListOf(TQXPlaylist& List, int Count, int Current) {
  for (int i = 0; i < Count; ++i) AddFile(List, "/m/" + std::to_string(i) + ".mp3", 1000, false, false, false);
  List.SetCurrentItem(Current);
  return List;
}

// The entry after the end of the current one.
TEST(EndOfStream, ChoiceTable) {
  struct TCase {
    const char* Name;
    int Count, Current;
    uint8_t Repeat;
    int Expected;
    bool Replay;
  } cases[] = {
      {"middle goes on", 3, 1, RepeatOff, 2, false},
      {"last with repeat off stops", 3, 2, RepeatOff, -1, false},
      {"last with repeat on wraps", 3, 2, RepeatOn, 0, false},
      {"single item with repeat on plays again", 1, 0, RepeatOn, 0, true},
      {"single item with repeat off stops", 1, 0, RepeatOff, -1, false},
      {"no current entry starts at the first", 2, -1, RepeatOff, 0, false},
      {"empty list stops", 0, -1, RepeatOn, -1, false},
  };
  for (const TCase& c : cases) {
    TQXPlaylist list;
    TPlayOptions options;
    options.Repeat = c.Repeat;
    bool replay = false;
    EXPECT_EQ(ChooseEntryAfterEnd(ListOf(list, c.Count, c.Current), options, nullptr, replay), c.Expected) << c.Name;
    EXPECT_EQ(replay, c.Replay) << c.Name;
  }
}

// With shuffle the order decides: every entry once, then the end stops play.
TEST(EndOfStream, ShuffleOrderEndStops) {
  TQXPlaylist list;
  ListOf(list, 3, 0);
  TPlayOptions options;
  options.Shuffle = true;
  options.Repeat = RepeatOn;
  TQXShuffle order(0);
  bool replay = false;
  std::set<int> seen = {0};
  for (int i = 0; i < 2; ++i) {
    const int next = ChooseEntryAfterEnd(list, options, &order, replay);
    ASSERT_GE(next, 0);
    EXPECT_TRUE(seen.insert(next).second);
  }
  EXPECT_EQ(ChooseEntryAfterEnd(list, options, &order, replay), -1);
}

// Stored modifiers are 1 Ctrl, 2 Shift, 4 Alt; "3" is Ctrl+Shift, not Ctrl alone.
TEST(Keys, StoredModifiers) {
  EXPECT_EQ(ModifiersFromStored(3), KeyCtrl | KeyShift);
  EXPECT_EQ(ModifiersFromStored(4), KeyAlt);
  for (int stored = 0; stored < 8; ++stored) EXPECT_EQ(StoredFromModifiers(ModifiersFromStored(stored)), stored);
  TKeys keys;
  keys.AddKey("Play", "80", "3");
  EXPECT_EQ(keys.FindWindowKey(80, KeyCtrl | KeyShift), TAction::Play);
  EXPECT_EQ(keys.FindWindowKey(80, KeyCtrl), std::nullopt);
}

// Bindings load from the preset only; bad numbers and unknown actions are
// skipped; of two equal bindings the first wins; the file's names come back
// on saving, global keys included.
TEST(Keys, LoadAndSave) {
  qxtest::TTempDir dir;
  const std::string file = dir.File("s.xml");
  qxtest::WriteFile(file,
                    "<Quavix3.Configuration><hotkeys><other><hotkey action='Exit' key='65' shift='0'/></other>"
                    "<Default>"
                    "<hotkey action='Stop' key='66' shift='1'/>"
                    "<hotkey action='PLAY' key='66' shift='1'/>"
                    "<hotkey action='playselected' key='13' shift='0'/>"
                    "<hotkey action='Next' key='x' shift='0'/>"
                    "<hotkey action='Next' key='67' shift='y'/>"
                    "<hotkey action='NoSuchAction' key='68' shift='0'/>"
                    "<hotkey action='VolumeUp' key='38' shift='5' global='TRUE'/>"
                    "</Default></hotkeys></Quavix3.Configuration>");
  TKeys keys;
  EXPECT_TRUE(keys.LoadKeysFromXML(file, "default"));
  ASSERT_EQ(keys.WindowKeys().size(), 3u);
  EXPECT_EQ(keys.FindWindowKey(66, KeyCtrl), TAction::Stop);
  EXPECT_EQ(keys.FindWindowKey(13, 0), TAction::PlayFocusedFile);
  EXPECT_EQ(keys.FindWindowKey(65, 0), std::nullopt);
  ASSERT_EQ(keys.GlobalKeys().size(), 1u);
  EXPECT_FALSE(keys.GlobalKeyActive(0));  // no window system to grab from

  {
    TQXConfig store(file, ConfigRoot);
    keys.SaveKeys(store);
  }
  TKeys again;
  again.LoadKeysFromXML(file, "default");
  EXPECT_EQ(again.WindowKeys().size(), 3u);
  EXPECT_EQ(again.GlobalKeys().size(), 1u);
  const std::string saved = qxtest::ReadFile(file);
  EXPECT_NE(saved.find("action=\"PlaySelected\" key=\"13\" shift=\"0\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("action=\"VolumeUp\" key=\"38\" shift=\"5\" global=\"true\""), std::string::npos) << saved;
  EXPECT_FALSE(TKeys().LoadKeysFromXML(dir.File("missing.xml"), "default"));

  // Global keys without any window key survive the save; nothing read, nothing written.
  qxtest::WriteFile(file,
                    "<Quavix3.Configuration><hotkeys><default>"
                    "<hotkey action='VolumeUp' key='38' shift='5' global='true'/>"
                    "</default></hotkeys></Quavix3.Configuration>");
  TKeys globalOnly;
  globalOnly.LoadKeysFromXML(file, "default");
  globalOnly.AddGlobalKey("VolumeDown", "40", "5");
  ASSERT_TRUE(globalOnly.WindowKeys().empty());
  {
    TQXConfig store(file, ConfigRoot);
    TKeys().SaveKeys(store);
    globalOnly.SaveKeys(store);
  }
  TKeys reloaded;
  reloaded.LoadKeysFromXML(file, "default");
  EXPECT_EQ(reloaded.GlobalKeys().size(), 2u);
}

// Every bindable action resolves, and virtual keys map to X symbols and back.
TEST(Keys, Tables) {
  EXPECT_EQ(BindableActions().size(), 51u);
  for (const TBindableAction& bindable : BindableActions())
    EXPECT_EQ(ResolveKeyAction(bindable.KeyTableName), bindable.Action) << bindable.KeyTableName;
  for (uint16_t key : {0x08, 0x20, 0x30, 0x39, 0x41, 0x5A, 0x60, 0x6F, 0x70, 0x87, 0xB3, 0xDE}) {
    ASSERT_NE(VirtualKeyToKeysym(key), 0u) << key;
    EXPECT_EQ(KeysymToVirtualKey(VirtualKeyToKeysym(key)), key) << key;
  }
  EXPECT_EQ(KeysymToVirtualKey('P'), 0x50);  // a shifted letter is the same key
  EXPECT_EQ(VirtualKeyToKeysym(0xFF), 0u);
}

// Names resolve in any case; names outside the table resolve to nothing.
TEST(Actions, Names) {
  ASSERT_EQ(SkinActionNames().size(), static_cast<size_t>(TAction::Count));
  for (int i = 0; i < static_cast<int>(TAction::Count); ++i) {
    const TAction action = static_cast<TAction>(i);
    EXPECT_EQ(FindAction(ActionName(action)), action);
  }
  EXPECT_EQ(FindAction("play"), TAction::Play);
  EXPECT_EQ(FindAction("Play"), TAction::Play);
  EXPECT_EQ(FindAction("PLAYY"), std::nullopt);
  EXPECT_EQ(FindAction(""), std::nullopt);
}

// The sizing zones of the main window: corners first, then half-border edges.
TEST(MainWindow, HitZones) {
  struct TCase {
    int X, Y, Zone;
  } cases[] = {{0, 0, 4},   {6, 6, 4},    {0, 99, 7},  {199, 99, 8}, {199, 0, 5}, {199, 6, 2},
               {3, 50, 1},  {4, 50, 0},   {197, 50, 2}, {100, 3, 3},  {100, 97, 6}, {100, 50, 0}};
  for (const TCase& c : cases) EXPECT_EQ(MainWindowHitZone(c.X, c.Y, 200, 100), c.Zone) << c.X << "," << c.Y;
}

// The subtitle file is the one beside the media with a subtitle extension.
TEST(MainWindow, FindSubtitles) {
  qxtest::TTempDir dir;
  for (const char* name : {"movie.avi", "movie.nfo", "movie.srt", "other.srt"}) qxtest::WriteFile(dir.File(name), "x");
  EXPECT_EQ(FindSubtitles(dir.File("movie.avi")), dir.File("movie.srt"));
  EXPECT_EQ(FindSubtitles(dir.File("other.avi")), dir.File("other.srt"));
  EXPECT_EQ(FindSubtitles(dir.File("none.avi")), "");
}

// mimeapps.list edits keep every other line and group.
TEST(FileTypes, MimeAppsEdits) {
  const std::string original =
      "[Added Associations]\naudio/mpeg=a.desktop;\n\n[Default Applications]\naudio/mpeg=vlc.desktop;\n"
      "video/mp4=mpv.desktop;\n[Removed Associations]\n";
  EXPECT_EQ(DefaultApplication(original, "audio/mpeg"), "vlc.desktop");
  EXPECT_EQ(DefaultApplication(original, "audio/ogg"), "");
  const std::string set = SetDefaultApplication(original, "audio/mpeg", DesktopFileId);
  EXPECT_EQ(set,
            "[Added Associations]\naudio/mpeg=a.desktop;\n\n[Default Applications]\naudio/mpeg=quavix3.desktop;\n"
            "video/mp4=mpv.desktop;\n[Removed Associations]\n");
  const std::string added = SetDefaultApplication(set, "audio/ogg", DesktopFileId);
  EXPECT_EQ(DefaultApplication(added, "audio/ogg"), "quavix3.desktop");
  EXPECT_EQ(DefaultApplication(added, "video/mp4"), "mpv.desktop");
  EXPECT_EQ(SetDefaultApplication("", "audio/ogg", "x.desktop"), "[Default Applications]\naudio/ogg=x.desktop;\n");
  EXPECT_EQ(DesktopExecQuote("/opt/my \"q\"$/100%"), "\"/opt/my \\\"q\\\"\\$/100%%\"");
}

// Checked types are taken over; the default they had is remembered and kept
// when the type is ours already; the skin package type gets its Install command.
TEST(FileTypes, Register) {
  qxtest::TTempDir dir;
  setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
  std::filesystem::create_directories(dir.File("config"));
  qxtest::WriteFile(dir.File("config/mimeapps.list"), "[Default Applications]\naudio/mpeg=vlc.desktop;\n");
  const std::string settings = dir.File("s.xml");
  qxtest::WriteFile(settings, "<Quavix3.Configuration><filetypes><audio MP3='1' WAV='0'/></filetypes>"
                              "</Quavix3.Configuration>");
  for (int run = 0; run < 2; ++run) {
    TQXConfig store(settings, ConfigRoot);
    EXPECT_EQ(CheckedFileTypes(store), ".mp3;");
    RegisterFileTypes(store, "/opt/q/quavix3");
  }
  const TQXConfig store(settings, ConfigRoot);
  EXPECT_EQ(store.ReadString("filetypes/previous", "MP3", ""), "vlc.desktop");
  EXPECT_EQ(DefaultApplication(qxtest::ReadFile(dir.File("config/mimeapps.list")), "audio/mpeg"), DesktopFileId);
  const std::string desktop = qxtest::ReadFile(dir.File("data/applications/quavix3.desktop"));
  EXPECT_NE(desktop.find("Exec=\"/opt/q/quavix3\" %f"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("MimeType=audio/mpeg;"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("/ADD:%f"), std::string::npos);
  EXPECT_NE(qxtest::ReadFile(dir.File("data/applications/quavix3-skin.desktop")).find("/INSTALL:%f"),
            std::string::npos);
  EXPECT_NE(qxtest::ReadFile(dir.File("data/mime/packages/quavix3-skin.xml")).find("*.qz3"), std::string::npos);
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CONFIG_HOME");
}

// The crash report names the fault and carries the log's last lines.
TEST(CrashReport, Text) {
  const std::string text = CrashReportText("bad index", "QTimer", "std::out_of_range", "a\nb\n");
  EXPECT_EQ(text.rfind("Quavix3 has detected a problem and will be terminated...\n\nMorvane Quavix3 v3.00 (BETA 3)\n", 0),
            0u)
      << text;
  EXPECT_NE(text.find("\n\nbad index\nQTimer\nstd::out_of_range\n"), std::string::npos) << text;
  EXPECT_NE(text.find("a\nb\n"), std::string::npos);
}

}  // namespace
