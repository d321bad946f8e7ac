#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QXPluginFramework.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using qx::TQXGeneralPurpose;
using qxtest::TTempDir;

namespace {

std::string TestPlugin(const std::string& Name) { return std::string(QX_TEST_PLUGINS) + "/" + Name + ".so"; }

// Holds a test plug-in open so its message record outlives the host's
// dlclose; dlopen of the same path shares the host's handle.
class TRecorderView {
 public:
  explicit TRecorderView(const std::string& Path) : FLibrary(dlopen(Path.c_str(), RTLD_NOW)) {}
  ~TRecorderView() {
    if (FLibrary) dlclose(FLibrary);
  }
  std::string Log() const {
    auto log = reinterpret_cast<const char* (*)()>(dlsym(FLibrary, "TestPluginLog"));
    return log ? log() : "<no log>";
  }

 private:
  void* FLibrary;
};

// Answers like a player with 7 playlist entries and open preferences.
class TRequests : public qx::IQXPluginRequests {
 public:
  intptr_t RemoteCommand(int32_t Command) override {
    Commands.push_back(Command);
    return Command == QX_COMMAND_ITEM_COUNT ? 7 : Command == QX_COMMAND_PLAY ? 1 : -1;
  }
  intptr_t AddPreferencesPage(const qx::TQXPluginPageRequest& Request) override {
    Pages.push_back(Request);
    return 0x4242;
  }
  intptr_t SelectPreferencesPage(const qx::TQXPluginPageRequest& Request) override {
    Pages.push_back(Request);
    return 1;
  }
  std::vector<int32_t> Commands;
  std::vector<qx::TQXPluginPageRequest> Pages;
};

qx::TMediaInformation Song() {
  qx::TMediaInformation media;
  media.FileName = "/music/Song.mp3";
  media.Title = "Song";
  media.Duration = int64_t{125} * 10000000;  // 2:05 in 100-ns units
  return media;
}

}  // namespace

// The record layout is a published ABI: plug-ins compiled elsewhere rely on it.
TEST(PluginAPI, RecordOffsetsAreTheDocumentedOnes) {
  EXPECT_EQ(offsetof(QXPluginInfoRecord, Version), 2u);
  EXPECT_EQ(offsetof(QXPluginInfoRecord, Name), 4u);
  EXPECT_EQ(offsetof(QXPluginInfoRecord, Reserved), 260u);
  EXPECT_EQ(offsetof(QXPluginInfoRecord, Callback), 528u);
  EXPECT_EQ(offsetof(QXPluginInfoRecord, HostRequest), 536u);
  EXPECT_EQ(offsetof(QXPluginInfoRecord, HostContext), 544u);
  EXPECT_EQ(offsetof(QXPluginMedia, Duration), 8u);
  EXPECT_EQ(offsetof(QXPluginMedia, Title), 16u);
  EXPECT_EQ(offsetof(QXPluginMedia, TitleLength), 24u);
}

// A plug-in hears 100 first, the playback events with the media record, and
// 101 last.
TEST(PluginHost, MessagesArriveInLifecycleOrderWithTheMediaRecord) {
  TRecorderView recorder(TestPlugin("recorder"));
  {
    TQXGeneralPurpose host(nullptr, {});
    ASSERT_TRUE(host.LoadPlugin(TestPlugin("recorder")));
    EXPECT_EQ(host.DisplayName(0), "Test Recorder");
    host.NotifyPlaying(Song());
    host.NotifyPaused(Song());
    host.NotifyPlaying(Song());
    host.NotifyStopped();
    host.NotifyPreferences(false, 77);
    EXPECT_EQ(host.ShowProperties(0, 77), true);  // the recorder answers 0
  }
  EXPECT_EQ(recorder.Log(),
            "100;108:/music/Song.mp3|125000|Song|4;110:/music/Song.mp3|125000|Song|4;"
            "108:/music/Song.mp3|125000|Song|4;109;104;102;101");
}

// The sample plug-in keeps the now-playing file that status bars show.
TEST(PluginHost, SamplePluginWritesTheNowPlayingFile) {
  TTempDir dir;
  const std::string output = dir.File("now-playing.txt");
  setenv("QX_NOW_PLAYING_FILE", output.c_str(), 1);
  const std::string folder = fs::path(QX_SAMPLE_PLUGIN).parent_path().string();
  {
    TQXGeneralPurpose host(nullptr, {folder});
    ASSERT_EQ(host.Count(), 1u);
    EXPECT_EQ(host.DisplayName(0), "Now Playing to File");
    EXPECT_TRUE(fs::exists(output));
    EXPECT_EQ(qxtest::ReadFile(output), "");

    host.NotifyPlaying(Song());
    EXPECT_EQ(qxtest::ReadFile(output), "Song [2:05]\n");
    host.NotifyPaused(Song());
    EXPECT_EQ(qxtest::ReadFile(output), "Song [2:05] (paused)\n");
    host.NotifyStopped();
    EXPECT_EQ(qxtest::ReadFile(output), "");
    qx::TMediaInformation untitled = Song();
    untitled.Title.clear();
    host.NotifyPlaying(untitled);
    EXPECT_EQ(qxtest::ReadFile(output), "Song.mp3 [2:05]\n");
  }
  EXPECT_FALSE(fs::exists(output)) << "removed when the player exits";
  unsetenv("QX_NOW_PLAYING_FILE");
}

// Libraries that break the contract are refused and never called.
TEST(PluginHost, RefusesLibrariesThatBreakTheContract) {
  for (const char* name : {"no_export", "kind_two", "version_255", "info_throws"}) {
    SCOPED_TRACE(name);
    TRecorderView view(TestPlugin(name));
    TQXGeneralPurpose host(nullptr, {});
    EXPECT_FALSE(host.LoadPlugin(TestPlugin(name)));
    EXPECT_EQ(host.Count(), 0u);
    EXPECT_EQ(view.Log(), "");
  }
  TTempDir dir;
  qxtest::WriteFile(dir.File("text.so"), "not a library");
  TQXGeneralPurpose host(nullptr, {});
  for (const std::string& path : {dir.File("text.so"), dir.File("missing.so"), std::string()}) {
    EXPECT_FALSE(host.LoadPlugin(path)) << path;
  }
}

// One library reached twice (a link, or a copy of the same name in the user's
// folder) is loaded once; folders load in name order.
TEST(PluginHost, LoadsEachLibraryOnceInNameOrder) {
  TTempDir program, user;
  fs::copy_file(TestPlugin("recorder"), program.File("b.so"));
  fs::copy_file(TestPlugin("callback_throws"), program.File("a.so"));
  fs::create_symlink(program.File("b.so"), program.File("c.so"));
  fs::copy_file(TestPlugin("recorder"), user.File("b.so"));
  qxtest::WriteFile(program.File("notes.txt"), "not a plug-in");

  TQXGeneralPurpose host(nullptr, {program.Path(), user.Path()});
  ASSERT_EQ(host.Count(), 2u);
  EXPECT_EQ(host.FileName(0), program.File("a.so"));
  EXPECT_EQ(host.FileName(1), program.File("b.so"));
}

// The 65th plug-in is refused; the first 64 stay.
TEST(PluginHost, RefusesThe65thPlugin) {
  TTempDir dir;
  for (int i = 0; i <= 64; ++i) {
    char name[16];
    snprintf(name, sizeof name, "p%02d.so", i);
    fs::copy_file(TestPlugin("recorder"), dir.File(name));
  }
  TQXGeneralPurpose host(nullptr, {dir.Path()});
  EXPECT_EQ(host.Count(), 64u);
  EXPECT_EQ(host.FileName(63), dir.File("p63.so"));
  host.UnloadPlugin(0);
  EXPECT_TRUE(host.LoadPlugin(dir.File("p64.so"))) << "room again after one left";
}

// A plug-in that throws from every message stays loaded and does not keep the
// plug-ins after it from hearing the events.
TEST(PluginHost, SurvivesAPluginThatThrows) {
  TTempDir dir;
  fs::copy_file(TestPlugin("callback_throws"), dir.File("a.so"));
  fs::copy_file(TestPlugin("recorder"), dir.File("b.so"));
  TRecorderView thrower(dir.File("a.so")), recorder(dir.File("b.so"));
  {
    TQXGeneralPurpose host(nullptr, {dir.Path()});
    ASSERT_EQ(host.Count(), 2u);
    host.NotifyStopped();
    EXPECT_FALSE(host.ShowProperties(0, 0));
  }
  EXPECT_EQ(thrower.Log(), "100;109;102;101");
  EXPECT_EQ(recorder.Log(), "100;109;101");
}

// Requests from a plug-in reach the controller's handler and its answer goes
// back to the plug-in.
TEST(PluginHost, PluginRequestsReachTheHandler) {
  TRequests requests;
  TQXGeneralPurpose host(&requests, {});
  ASSERT_TRUE(host.LoadPlugin(TestPlugin("recorder")));

  EXPECT_EQ(host.Broadcast(200, QX_COMMAND_ITEM_COUNT, 0), 7);
  EXPECT_EQ(host.Broadcast(200, QX_COMMAND_PLAY, 0), 1);
  EXPECT_EQ(host.Broadcast(200, 99, 0), -1);
  EXPECT_EQ(requests.Commands, (std::vector<int32_t>{QX_COMMAND_ITEM_COUNT, QX_COMMAND_PLAY, 99}));

  EXPECT_EQ(host.Broadcast(201, 0, 0), 0x4242);
  EXPECT_EQ(host.Broadcast(202, 0, 0), 1);
  ASSERT_EQ(requests.Pages.size(), 2u);
  EXPECT_EQ(requests.Pages[0].Caption, "Test page");
  EXPECT_EQ(requests.Pages[0].Tag, 7);
  EXPECT_EQ(requests.Pages[1].Id, 3);
}

// A handler that tries to unload plug-ins while one of them is still running
// is refused: the library's code is on the stack.
TEST(PluginHost, NoUnloadFromInsideACallback) {
  struct TUnloadingRequests : TRequests {
    TQXGeneralPurpose* Host = nullptr;
    intptr_t RemoteCommand(int32_t) override {
      Host->UnloadAll();
      return Host->UnloadPlugin(0) ? 1 : 0;
    }
  } requests;
  TQXGeneralPurpose host(&requests, {});
  requests.Host = &host;
  ASSERT_TRUE(host.LoadPlugin(TestPlugin("recorder")));
  EXPECT_EQ(host.Broadcast(200, QX_COMMAND_STOP, 0), 0);
  EXPECT_EQ(host.Count(), 1u);
  EXPECT_TRUE(host.UnloadPlugin(0)) << "allowed again once the callback returned";
}

// Without a handler every request answers -1 rather than crashing.
TEST(PluginHost, RequestsWithoutAHandlerAnswerMinusOne) {
  TQXGeneralPurpose host(nullptr, {});
  ASSERT_TRUE(host.LoadPlugin(TestPlugin("recorder")));
  EXPECT_EQ(host.Broadcast(200, QX_COMMAND_ITEM_COUNT, 0), -1);
  EXPECT_EQ(host.Broadcast(201, 0, 0), -1);
}

// The tool shows users what loads and the reason for what does not.
TEST(PluginTool, ListsLoadedAndRefusedPlugins) {
  TTempDir dir;
  fs::copy_file(TestPlugin("recorder"), dir.File("a.so"));
  fs::copy_file(TestPlugin("kind_two"), dir.File("b.so"));
  const qxtest::TCommandResult result = qxtest::RunTool("plugins " + qxtest::ShellQuote(dir.Path()));
  ASSERT_EQ(result.ExitStatus, 0) << result.Stderr;
  EXPECT_EQ(result.Stdout, "{\"loaded\": [{\"name\": \"Test Recorder\", \"file\": \"" +
                               dir.File("a.so") + "\"}], \"refused\": [{\"file\": \"" +
                               dir.File("b.so") +
                               "\", \"reason\": \"kind 2 is not a general-purpose plug-in\"}]}\n");
}
