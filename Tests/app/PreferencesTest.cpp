// The preferences dialog on a real controller under X, driven as a user
// drives it (tree clicks, check boxes, keys, buttons) and checked through
// what it changes: the settings file on disk, the streaming threads'
// scheduling, the main window's state on the X server, the desktop's file
// associations, the key table and the plug-ins.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "AppTestSupport.h"
#include "WindowTestSupport.h"
#include "MediaFixtures.h"
#include "QXConfig.h"
#include "QXGraphBuilder.h"
#include "QXHotKey.h"
#include "QXPlayerWindows.h"
#include "QXPlaylistCommands.h"
#include "QXThreadPriority.h"
#include "QXX11.h"
#include "UError.h"
#include "UMain.h"
#include "UPreferences.h"

// After Qt: Xlib's macros (None, Bool, Status) would break Qt's headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using namespace qx;
using namespace qxtest;
namespace fs = std::filesystem;

void ProcessEvents(int Milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < Milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::string Settings(const std::string& VideoOutput, const std::string& BlackList = {},
                     const std::string& Extra = {}) {
  return "<Quavix3.Configuration><general splashscreen='0'/><playback><audio output='null'/><video output='" +
         VideoOutput + "'/><filters><blacklist>" + BlackList + "</blacklist></filters></playback>" + Extra +
         "</Quavix3.Configuration>";
}

class Preferences : public ::testing::Test {
 protected:
  explicit Preferences(const std::vector<std::string>& Plugins = {}) : FEnv(Settings("null")) {
    const std::string folder = FEnv.File("data/Morvane/Quavix3/Plugins");
    fs::create_directories(folder);
    for (const std::string& plugin : Plugins) fs::copy_file(plugin, folder + "/" + fs::path(plugin).filename().string());
    FMain = std::make_unique<TfrmMain>();
  }
  ~Preferences() override {
    FMain.reset();
    SetPlaybackThreadPriority(ThreadPriorityNormal);
  }

  TfrmPreferences* Dialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = dynamic_cast<TfrmPreferences*>(widget); dialog && dialog->isVisible()) return dialog;
    return nullptr;
  }
  TfrmPreferences& Open() {
    FMain->Actions().Execute(TAction::Preferences);
    ProcessEvents(50);
    TfrmPreferences* dialog = Dialog();
    EXPECT_NE(dialog, nullptr);
    return *dialog;
  }
  // Clicks the page's entry in the tree.
  void ShowPage(const QString& Caption) {
    auto* tree = Dialog()->findChild<QTreeWidget*>();
    const QList<QTreeWidgetItem*> found = tree->findItems(Caption, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << Caption.toStdString();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found[0]).center());
  }
  // The control with this caption on the page shown.
  template <typename T>
  T* Control(const QString& Text) {
    for (T* control : Dialog()->findChildren<T*>())
      if (control->isVisible() && control->text() == Text) return control;
    ADD_FAILURE() << "no control " << Text.toStdString();
    return nullptr;
  }
  void Click(const QString& Caption) { QTest::mouseClick(Control<QAbstractButton>(Caption), Qt::LeftButton); }
  // The combo box on the current page holding an entry Text.
  QComboBox* ListWith(const QString& Text) {
    for (QComboBox* list : Dialog()->findChildren<QComboBox*>())
      if (list->isVisible() && list->findText(Text) >= 0) return list;
    ADD_FAILURE() << "no list with " << Text.toStdString();
    return nullptr;
  }
  // Selects the entry of a tree on the current page and flips its check
  // mark with the space bar.
  void ToggleEntry(const QString& Caption) {
    for (QTreeWidget* tree : Dialog()->findChildren<QTreeWidget*>()) {
      if (!tree->isVisible()) continue;
      const QList<QTreeWidgetItem*> found = tree->findItems(Caption, Qt::MatchExactly | Qt::MatchRecursive, 0) +
                                            tree->findItems(Caption, Qt::MatchExactly | Qt::MatchRecursive, 1);
      if (found.isEmpty()) continue;
      tree->scrollToItem(found[0]);
      tree->setCurrentItem(found[0]);
      tree->setFocus();
      QTest::keyClick(tree, Qt::Key_Space);
      return;
    }
    ADD_FAILURE() << "no entry " << Caption.toStdString();
  }
  std::string Stored(std::string_view Path, std::string_view Attribute) {
    return TQXConfig(FEnv.SettingsFile(), ConfigRoot).ReadString(Path, Attribute, "<absent>");
  }
  // Runs Action, answers the message box it opens; its caption and text.
  std::string MessageBoxOf(const std::function<void()>& Action) {
    std::string shown;
    QTimer::singleShot(100, [&shown] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        shown = box->windowTitle().toStdString() + ": " + box->text().toStdString();
        box->accept();
      }
    });
    Action();
    return shown;
  }
  void PlaySine() {
    AddFile(FMain->Playlist(), MediaFixture("sine.ogg"), 0, false, false, false);
    FMain->Playlist().SetCurrentItem(0);
    FMain->Actions().Execute(TAction::Play);
    ASSERT_EQ(FMain->Player().GetState(), StatePlaying);
    ASSERT_FALSE(PlaybackThreads().empty());
  }

  TPlayerEnvironment FEnv;
  std::unique_ptr<TfrmMain> FMain;
};

// Real-time reaches the playing graph's threads at once and is stored; Normal
// afterwards returns them to the normal class.
TEST_F(Preferences, RealtimeThenNormalPriority) {
  PlaySine();
  Open();
  for (const auto& [caption, stored, policy] : {std::tuple{"Realtime (not recommended!)", "15", SCHED_RR},
                                                std::tuple{"Normal", "0", SCHED_OTHER}}) {
    QComboBox* list = ListWith(caption);
    list->setCurrentIndex(list->findText(caption));
    Click("&Apply");
    EXPECT_EQ(Stored("general/threadpriority", ""), stored);
    for (pid_t thread : PlaybackThreads()) EXPECT_EQ(sched_getscheduler(thread) & ~SCHED_RESET_ON_FORK, policy);
  }
}

// The stored video output is the one selected when the dialog opens, so an
// Apply keeps it: "default" in any case selects "<Default>", and an output
// this machine does not have is kept rather than lost.
TEST_F(Preferences, StoredVideoOutputPreselected) {
  struct TCase {
    std::string Stored;
    QString Shown;
    std::string Written;
  };
  const TCase cases[] = {{"null", "Null output (discards everything)", "null"},
                         {"DEFAULT", "<Default>", "Default"},
                         {"", "<Default>", "Default"},
                         {"Video Mixing Renderer 9", "Video Mixing Renderer 9 (not available)", "Video Mixing Renderer 9"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Stored);
    WriteFile(FEnv.SettingsFile(), Settings(c.Stored));
    Open();
    ShowPage("Output");
    EXPECT_EQ(ListWith("<Default>")->currentText(), c.Shown);
    Click("&Ok");
    ProcessEvents(20);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(Stored("playback/video", "output"), c.Written);
  }
}

// The audio time shift reaches the playing graph's audio filter at Apply,
// besides being stored for the next file.
TEST_F(Preferences, TimeShiftActsAtOnce) {
  PlaySine();
  Open();
  ShowPage("Output");
  Click("Audio time shift (ms):");
  QSpinBox* shift = nullptr;
  for (QSpinBox* spin : Dialog()->findChildren<QSpinBox*>())
    if (spin->isVisible()) shift = spin;
  ASSERT_NE(shift, nullptr);
  shift->selectAll();
  QTest::keyClicks(shift, "-250");
  Click("&Apply");
  int32_t delay = 0;
  ASSERT_NE(FMain->Player().AudioFilter(), nullptr);
  FMain->Player().AudioFilter()->GetDelay(&delay);
  EXPECT_EQ(delay, -250);
  EXPECT_EQ(Stored("playback/filters/audio", "delay"), "1");
  EXPECT_EQ(Stored("playback/filters/audio", "delayvalue"), "-250");
}

// "Taskbar" off and Apply takes the main window off the task bar at once
// (its state on the X server), on again and Ok puts it back.
TEST_F(Preferences, TaskbarSwitchActsAtOnce) {
  FMain->Start({});
  ProcessEvents(50);
  QWidget& main = FMain->Windows().Main;
  ASSERT_FALSE(SkipsTaskbar(main));
  Open();
  Click("Taskbar");
  Click("&Apply");
  EXPECT_TRUE(SkipsTaskbar(main));
  EXPECT_EQ(Stored("general/showin", "taskbar"), "0");
  Click("Taskbar");
  Click("&Ok");
  EXPECT_FALSE(SkipsTaskbar(main));
  EXPECT_EQ(Stored("general/showin", "taskbar"), "1");
}

// The playlist's number and length columns follow their switches at once.
TEST_F(Preferences, PlaylistColumnsActAtOnce) {
  FMain->Start({});
  ProcessEvents(50);
  Open();
  ShowPage("Playlist");
  for (const char* column : {"Show item number", "Show item length"}) {
    QAbstractButton* box = Control<QAbstractButton>(column);
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  }
  Click("&Apply");
  EXPECT_FALSE(FMain->Windows().PlaylistView.ShowNumbers());
  EXPECT_FALSE(FMain->Windows().PlaylistView.ShowLength());
  EXPECT_EQ(Stored("playlist", "shownumber"), "0");
}

// A checked file type is stored by Ok but the desktop's associations change
// only when the player starts again.
TEST_F(Preferences, FileTypeActsAtTheNextStart) {
  const std::string mimeApps = FEnv.File("config/mimeapps.list");
  const std::string before = ReadFile(mimeApps);
  ASSERT_EQ(before.find("audio/mpeg=quavix3.desktop"), std::string::npos);
  Open();
  ShowPage("File types");
  ToggleEntry(".MP3");
  Click("&Ok");
  EXPECT_EQ(Stored("filetypes/audio", "MP3"), "1");
  EXPECT_EQ(Stored("filetypes/audio", "WAV"), "0");
  EXPECT_EQ(ReadFile(mimeApps), before);

  FMain.reset();
  FMain = std::make_unique<TfrmMain>();
  EXPECT_NE(ReadFile(mimeApps).find("audio/mpeg=quavix3.desktop"), std::string::npos);
}

// A key combination added on the Keyboard page works after Apply and is in
// the settings file; the same combination twice is refused with the message.
TEST_F(Preferences, KeyboardBinding) {
  Open();
  ShowPage("Keyboard");
  QComboBox* actions = ListWith("Playback: Mute");
  actions->setCurrentIndex(actions->findText("Playback: Mute"));
  TQXHotKey* field = nullptr;
  for (TQXHotKey* candidate : Dialog()->findChildren<TQXHotKey*>())
    if (candidate->isVisible()) field = candidate;
  ASSERT_NE(field, nullptr);
  QTest::keyClick(field, Qt::Key_M, Qt::ControlModifier);
  Click("Add");
  EXPECT_EQ(MessageBoxOf([this] { Click("Add"); }), "Oops...: Key already in use!!");
  Click("&Apply");

  const bool muted = FMain->Settings().AudioSettings.Mute;
  EXPECT_TRUE(FMain->KeyDown('M', KeyCtrl));
  EXPECT_NE(FMain->Settings().AudioSettings.Mute, muted);
  const std::string file = ReadFile(FEnv.SettingsFile());
  EXPECT_NE(file.find(R"(action="Mute" key="77" shift="1")"), std::string::npos) << file;
  int bindings = 0;
  for (const TKeyBinding& binding : FMain->Keys().WindowKeys()) bindings += binding.Key == 'M';
  EXPECT_EQ(bindings, 1);
}

// A global key another program holds says so on its page and survives an
// Apply; a key added on the page is grabbed at once and stored as global.
TEST_F(Preferences, GlobalHotkeys) {
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XGrabKey(other, XKeysymToKeycode(other, XK_F10), ShiftMask, DefaultRootWindow(other), True, GrabModeAsync,
           GrabModeAsync);
  XSync(other, False);
  WriteFile(FEnv.SettingsFile(), Settings("null", "",
                                          "<hotkeys><default><hotkey action='Play' key='88' shift='0'/>"
                                          "<hotkey action='VolumeUp' key='121' shift='2' global='true'/>"
                                          "</default></hotkeys>"));
  FMain.reset();
  FMain = std::make_unique<TfrmMain>();
  Open();
  ShowPage("Global Hotkeys");
  QTreeWidget* list = nullptr;
  for (QTreeWidget* tree : Dialog()->findChildren<QTreeWidget*>())
    if (tree->isVisible()) list = tree;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(2), "In use by another program");

  QComboBox* actions = ListWith("Playback: Next Media");
  actions->setCurrentIndex(actions->findText("Playback: Next Media"));
  for (TQXHotKey* field : Dialog()->findChildren<TQXHotKey*>())
    if (field->isVisible()) QTest::keyClick(field, Qt::Key_F10, Qt::ControlModifier);
  Click("Add");
  Click("&Apply");
  const std::vector<TKeyBinding>& keys = FMain->Keys().GlobalKeys();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_FALSE(FMain->Keys().GlobalKeyActive(0));
  EXPECT_EQ(keys[1].Action, TAction::Next);
  EXPECT_TRUE(FMain->Keys().GlobalKeyActive(1));
  const std::string file = ReadFile(FEnv.SettingsFile());
  EXPECT_NE(file.find(R"(action="VolumeUp" key="121" shift="2" global="true")"), std::string::npos) << file;
  EXPECT_NE(file.find(R"(action="Next" key="121" shift="1" global="true")"), std::string::npos) << file;
  XCloseDisplay(other);
}

// A decoder checked on the Filters page is black-listed by its class
// identifier; an entry of the file naming no installed decoder survives.
TEST_F(Preferences, FilterBlackList) {
  const std::string gone = "{00000000-0000-0000-0000-000000000001}";
  WriteFile(FEnv.SettingsFile(), Settings("null", "<filter name='gone' guid='" + gone + "'/>"));
  const std::vector<TRegistryEntry> decoders = QueryRegistry(nullptr);
  ASSERT_FALSE(decoders.empty());
  const std::string blocked = decoders.front().FactoryName;
  Open();
  ShowPage("Filters");
  ToggleEntry(QString::fromStdString(blocked));
  Click("&Apply");
  std::vector<TFilterListEntry> list;
  ASSERT_TRUE(GetBlackAndWhiteList(FEnv.SettingsFile(), list));
  std::vector<std::string> ids;
  for (const TFilterListEntry& entry : list) ids.push_back(GUIDToString(entry.ClassId));
  EXPECT_EQ(ids, (std::vector<std::string>{gone, GUIDToString(FactoryClassId(blocked))}));
}

// A settings file that does not parse is never replaced: Apply says so and
// leaves its bytes alone.
TEST_F(Preferences, UnreadableSettingsFileIsKept) {
  const std::string damaged = "<Quavix3.Configuration><general>";
  WriteFile(FEnv.SettingsFile(), damaged);
  Open();
  const std::string shown = MessageBoxOf([this] { Click("&Apply"); });
  EXPECT_NE(shown.find("could not be written"), std::string::npos) << shown;
  EXPECT_EQ(ReadFile(FEnv.SettingsFile()), damaged);
}

// Cancel after changes on several pages leaves the settings file as it was.
TEST_F(Preferences, CancelWritesNothing) {
  const std::string before = ReadFile(FEnv.SettingsFile());
  Open();
  Click("Show splash screen at startup");
  ShowPage("Output");
  Click("Use Quavix3 enhaced Audio filter");
  ShowPage("File types");
  ToggleEntry("Video");
  Click("&Cancel");
  ProcessEvents(20);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(ReadFile(FEnv.SettingsFile()), before);
}

class PreferencesWithPlugins : public Preferences {
 protected:
  PreferencesWithPlugins() : Preferences({QX_SAMPLE_PLUGIN, QX_RECORDER_PLUGIN, QX_KIND_TWO_PLUGIN}) {}
  std::string RecorderLog() {
    void* library = dlopen((FEnv.File("data/Morvane/Quavix3/Plugins/") + "recorder.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(library, nullptr);
    if (!library) return {};
    auto log = reinterpret_cast<const char* (*)()>(dlsym(library, "TestPluginLog"));
    std::string text = log ? log() : "";
    dlclose(library);
    return text;
  }
};

// Every entry of the tree shows a page of its own; the tree starts fully
// expanded. With QX_SCREENSHOT_DIR set, each page is also photographed from
// the X server for a person to look at.
TEST_F(PreferencesWithPlugins, TreeShowsEveryPage) {
  FMain->Start({});
  TfrmPreferences& dialog = Open();
  auto* tree = dialog.findChild<QTreeWidget*>();
  auto* pages = dialog.findChild<QStackedWidget*>();
  const char* shots = std::getenv("QX_SCREENSHOT_DIR");
  std::set<QWidget*> shown;
  QStringList captions;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    ShowPage((*it)->text(0));
    ProcessEvents(shots ? 300 : 10);
    shown.insert(pages->currentWidget());
    captions << (*it)->text(0);
    if (shots) {
      const std::string name = (*it)->text(0).replace(' ', '-').toStdString();
      EXPECT_EQ(std::system(("import -window root '" + std::string(shots) + "/" + name + ".png'").c_str()), 0);
    }
  }
  EXPECT_EQ(captions.join(","), "General,File types,Controls,Keyboard,Global Hotkeys,Playback,Output,Filters,Playlist,Plugins");
  EXPECT_EQ(shown.size(), 10u);
}

// The Plugins page lists the loaded plug-ins with their files, and the
// refused library with its reason.
TEST_F(PreferencesWithPlugins, PluginsPageListsLoadedAndRefused) {
  Open();
  ShowPage("Plugins");
  QStringList loaded, refused;
  for (QTreeWidget* tree : Dialog()->findChildren<QTreeWidget*>()) {
    if (!tree->isVisible()) continue;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* row = tree->topLevelItem(i);
      if (tree->headerItem()->text(0) == "Not loaded")
        refused << row->text(0);
      else if (tree->headerItem()->text(0) == "Name")
        loaded << row->text(0) + "|" + QString::fromStdString(fs::path(row->text(1).toStdString()).filename().string());
    }
  }
  EXPECT_TRUE(loaded.contains("Now Playing to File|QXNowPlaying.so")) << loaded.join(", ").toStdString();
  EXPECT_TRUE(loaded.contains("Test Recorder|recorder.so")) << loaded.join(", ").toStdString();
  ASSERT_EQ(refused.size(), 1);
  EXPECT_EQ(refused[0], "kind_two.so");
}

// A plug-in's page requests go through its host function: refused while the
// dialog is closed; while it is open the page joins the tree under
// "Plugins" and selecting it shows the plug-in's window. "Properties" asks
// the plug-in for its own; it hears the dialog open and close.
TEST_F(PreferencesWithPlugins, PluginPages) {
  TQXGeneralPurpose& plugins = FMain->Plugins();
  EXPECT_EQ(plugins.Broadcast(201, 0, 0), -1);
  EXPECT_EQ(plugins.Broadcast(202, 0, 0), -1);
  Open();
  const int32_t window = plugins.Broadcast(201, 0, 0);
  EXPECT_GT(window, 0);
  auto* tree = Dialog()->findChild<QTreeWidget*>();
  const QList<QTreeWidgetItem*> pages = tree->findItems("Test page", Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(pages.size(), 1);
  EXPECT_EQ(pages[0]->parent()->text(0), "Plugins");
  EXPECT_EQ(plugins.Broadcast(202, 0, 0), 1);
  EXPECT_EQ(static_cast<int32_t>(Dialog()->findChild<QStackedWidget*>()->currentWidget()->winId()), window);
  ShowPage("Plugins");
  QTreeWidget* loaded = nullptr;
  for (QTreeWidget* tree : Dialog()->findChildren<QTreeWidget*>())
    if (tree->isVisible() && tree->headerItem()->text(0) == "Name") loaded = tree;
  ASSERT_NE(loaded, nullptr);
  loaded->setCurrentItem(loaded->findItems("Test Recorder", Qt::MatchExactly)[0]);
  Click("Properties");
  Click("&Cancel");
  ProcessEvents(20);
  EXPECT_EQ(plugins.Broadcast(202, 0, 0), -1);
  const std::string log = RecorderLog();
  EXPECT_NE(log.find(";104;201;202;102;104;"), std::string::npos) << log;
}

}  // namespace

