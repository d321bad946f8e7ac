// The controller in this process on a real X server: every action by name on
// a real player and playlist, the media timer under a slow handler, the crash
// dialog, the graph-log warning and global keys grabbed from the server.

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <algorithm>
#include <filesystem>
#include <thread>

#include "AppTestSupport.h"
#include "WindowTestSupport.h"
#include "MediaFixtures.h"
#include "QXConfig.h"
#include "QXImageCodecs.h"
#include "QXSettings.h"
#include "QXPlayerWindows.h"
#include "QXPlaylistCommands.h"
#include "QXTimers.h"
#include "QXX11HotKeys.h"
#include "UDebug.h"
#include "UEQPresetsDialog.h"
#include "UError.h"
#include "UFunctions.h"
#include "UGraphLog.h"
#include "UJumpTo.h"
#include "UMain.h"
#include "USkinBrowser.h"

// After Qt: Xlib's macros (None, Bool, Status) would break Qt's headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using namespace qx;
using namespace qxtest;

// Closes every modal dialog that opens while it lives, keeping their texts.
class TDialogCloser {
 public:
  TDialogCloser() {
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      if (auto* box = qobject_cast<QMessageBox*>(modal)) FTexts.push_back(box->text().toStdString());
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    FTimer.start(20);
  }
  const std::vector<std::string>& Texts() const { return FTexts; }

 private:
  QTimer FTimer;
  std::vector<std::string> FTexts;
};

double LinearVolume(TQXMediaPlayer& Player) {
  GstElement* volume = gst_bin_get_by_name(GST_BIN(Player.Graph()->Pipeline()), "Volume");
  double value = -1;
  if (volume) {
    g_object_get(volume, "volume", &value, nullptr);
    gst_object_unref(volume);
  }
  return value;
}

class Controller : public ::testing::Test {
 protected:
  Controller() : FEnv(SettingsXml()) {
    FMain = std::make_unique<TfrmMain>();
    for (const char* name : {"sine.wav", "sine.ogg", "sine.mp3"}) AddFile(List(), MediaFixture(name), 0, false, false, false);
    List().SetCurrentItem(0);
  }
  TQXPlaylist& List() { return FMain->Playlist(); }
  TQXMediaPlayer& Player() { return FMain->Player(); }
  bool Run(const char* Name) { return FMain->Actions().Execute(Name); }

  TPlayerEnvironment FEnv;
  std::unique_ptr<TfrmMain> FMain;
};

// The transport actions change what the player does.
TEST_F(Controller, Transport) {
  EXPECT_TRUE(Run("play"));  // nothing open: the current entry opens and plays
  EXPECT_EQ(Player().GetState(), StatePlaying);
  EXPECT_EQ(FMain->Media().FileName, MediaFixture("sine.wav"));
  EXPECT_EQ(FMain->Displays().Enabled.at(TAction::Close), true);
  Run("Pause");
  EXPECT_EQ(Player().GetState(), StatePaused);
  Run("PLAY");
  EXPECT_EQ(Player().GetState(), StatePlaying);
  Run("stop");
  EXPECT_EQ(Player().GetState(), StateStopped);
  Run("SeekFwd");  // clamped to the end of a two-second file
  EXPECT_TRUE(Pump([&] { return std::abs(Player().GetPositionMs() - 1990) <= 20; }, 3000)) << Player().GetPositionMs();
  Run("SeekBack");
  EXPECT_TRUE(Pump([&] { return Player().GetPositionMs() <= 10; }, 3000)) << Player().GetPositionMs();
  Run("PlayRate150");
  EXPECT_DOUBLE_EQ(Player().Graph()->GetRate(), 1.5);
  Run("CLOSE");
  EXPECT_EQ(Player().GetState(), StateClosed);
  EXPECT_EQ(FMain->Displays().Title, IdleTitle);
  EXPECT_EQ(FMain->Displays().Enabled.at(TAction::Close), false);
  EXPECT_FALSE(Run("PLAYY"));
}

// Titles come from the files' tags on worker threads: once the playing
// entry's job is done, the title shown follows the title pattern.
TEST_F(Controller, PlayingTitleFromTheTags) {
  const std::string file = FEnv.File("tagged.ogg");
  std::filesystem::copy_file(MediaFixture("sine.ogg"), file);
  ASSERT_EQ(RunTool("tags set " + ShellQuote(file) + " --format vorbis artist=Someone title=Something").ExitStatus, 0);
  AddFile(List(), file, 0, true, true, true);
  EXPECT_TRUE(Run("play"));
  EXPECT_TRUE(Pump([&] { return FMain->Displays().Title == "Someone - Something"; }, 5000)) << FMain->Displays().Title;
}

// NEXT and PREV move within the list and never wrap, whatever repeat says.
TEST_F(Controller, NextAndPrev) {
  Run("REPEAT");
  EXPECT_EQ(FMain->Settings().PlayOptions.Repeat, RepeatOn);
  EXPECT_TRUE(FMain->Displays().Checked.at(TAction::Repeat));
  Run("PREV");
  EXPECT_EQ(List().CurrentItem(), 0);
  EXPECT_EQ(Player().GetState(), StateClosed);
  Run("NEXT");
  EXPECT_EQ(List().CurrentItem(), 1);
  EXPECT_EQ(FMain->Media().FileName, MediaFixture("sine.ogg"));
  EXPECT_EQ(Player().GetState(), StatePlaying);
  Run("NEXT");
  Run("NEXT");
  EXPECT_EQ(List().CurrentItem(), 2);
  Run("PREV");
  EXPECT_EQ(FMain->Media().FileName, MediaFixture("sine.ogg"));
  Run("REPEAT");
  EXPECT_EQ(FMain->Settings().PlayOptions.Repeat, RepeatOff);
}

// MUTE silences; VOLUMEUP is heard again while the mute flag stays set; the
// next volume application silences it again.
TEST_F(Controller, MuteThenVolumeUp) {
  FMain->Settings().AudioSettings.Volume = 50;
  Run("PLAY");
  EXPECT_NEAR(LinearVolume(Player()), std::pow(10.0, (50 * 50 - 5000) / 2000.0), 1e-6);
  Run("MUTE");
  EXPECT_TRUE(FMain->Settings().AudioSettings.Mute);
  EXPECT_NEAR(LinearVolume(Player()), std::pow(10.0, -2.5), 1e-6);
  Run("VOLUMEUP");
  EXPECT_EQ(FMain->Settings().AudioSettings.Volume, 51);
  EXPECT_NEAR(LinearVolume(Player()), std::pow(10.0, (51 * 50 - 5000) / 2000.0), 1e-6);
  EXPECT_TRUE(FMain->Settings().AudioSettings.Mute);
  Run("NEXT");
  EXPECT_NEAR(LinearVolume(Player()), std::pow(10.0, -2.5), 1e-6);
  Run("IMUTE");
  EXPECT_FALSE(FMain->Settings().AudioSettings.Mute);
  EXPECT_TRUE(FMain->Displays().Checked.at(TAction::IMute));  // buttons show "sound on"
  for (int i = 0; i < 60; ++i) Run("VolumeUp");
  EXPECT_EQ(FMain->Settings().AudioSettings.Volume, 100);
}

// EQ reaches the audio filter; SHUFFLE makes and frees the order.
TEST_F(Controller, EqualiserAndShuffle) {
  Run("PLAY");
  int32_t enabled = -1;
  Run("EQ");
  Player().AudioFilter()->GetEQEnabled(&enabled);
  EXPECT_EQ(enabled != 0, FMain->Settings().AudioSettings.EqualizerEnabled);
  EXPECT_TRUE(FMain->Settings().AudioSettings.EqualizerEnabled);
  Run("EQ");
  Player().AudioFilter()->GetEQEnabled(&enabled);
  EXPECT_EQ(enabled, 0);
  Run("SHUFFLE");
  ASSERT_NE(FMain->ShuffleOrder(), nullptr);
  EXPECT_EQ(FMain->ShuffleOrder()->Count(), 1);  // starts with the current entry
  Run("NEXT");
  EXPECT_NE(List().CurrentItem(), 0);
  Run("SHUFFLE");
  EXPECT_EQ(FMain->ShuffleOrder(), nullptr);
}

// The playlist actions run the list operations; SAVELIST on an empty list
// shows no dialog.
TEST_F(Controller, PlaylistActions) {
  TDialogCloser closer;
  Run("SELECTALLFILES");
  EXPECT_TRUE(List().Items()[2].Selected);
  Run("INVERTSELECTIONFILES");
  EXPECT_FALSE(List().Items()[0].Selected);
  List().Items()[1].Selected = true;
  Run("REMOVESELECTEDFILES");
  EXPECT_EQ(List().Count(), 2);
  Run("REVERSEFILES");
  EXPECT_EQ(List().Items()[0].FileName, MediaFixture("sine.mp3"));
  Run("SORTFILESBYNAME");
  EXPECT_EQ(List().Items()[0].FileName, MediaFixture("sine.mp3"));
  Run("SELECTALLFILES");
  Run("REMOVEUNSELECTEDFILES");
  EXPECT_EQ(List().Count(), 2);
  Run("NEWLIST");
  EXPECT_EQ(List().Count(), 0);
  Run("SAVELIST");
  Run("FILEPROPERTIES");
  QApplication::processEvents();
  EXPECT_TRUE(closer.Texts().empty());
}

// Window toggles flip the remembered visibility.
TEST_F(Controller, WindowsAndDialogs) {
  const bool shown = FMain->WindowVisible(TPlayerWindow::Playlist);
  Run("TOGGLEPLAYLIST");
  EXPECT_NE(FMain->WindowVisible(TPlayerWindow::Playlist), shown);
  Run("CLOSEPLAYLIST");
  EXPECT_EQ(FMain->WindowVisible(TPlayerWindow::Playlist), shown);
  Run("TOGGLEMAIN");
  EXPECT_EQ(FMain->Displays().Checked.at(TAction::ToggleMain), FMain->WindowVisible(TPlayerWindow::Main));
}

// The filters submenu lists the graph's elements while media is open and
// empties on CLOSE.
TEST_F(Controller, FiltersSubmenu) {
  auto listed = [&](const QString& Name) {
    for (QMenu* menu : FMain->Windows().Skin.Menus())
      for (QMenu* sub : menu->findChildren<QMenu*>())
        for (QAction* action : sub->actions())
          if (action->text() == Name) return true;
    return false;
  };
  Run("PLAY");
  EXPECT_TRUE(listed("Volume"));
  Run("CLOSE");
  EXPECT_FALSE(listed("Volume"));
}

// The audio-streams submenu lists the streams of the open media with the one
// heard checked; choosing another switches what the audio filter passes on.
TEST_F(Controller, AudioStreamsSubmenu) {
  auto streamItems = [&] {
    for (QMenu* menu : FMain->Windows().Skin.Menus())
      for (QMenu* sub : menu->findChildren<QMenu*>()) {
        const QList<QAction*> items = sub->actions();
        if (!items.empty() && std::all_of(items.begin(), items.end(), [](QAction* a) { return a->isCheckable(); }))
          return items;
      }
    return QList<QAction*>{};
  };
  AddFile(List(), MediaFixture("tracks.mkv"), 0, true, true, false);
  ASSERT_TRUE(Run("PLAY"));
  QList<QAction*> items = streamItems();
  ASSERT_EQ(items.size(), 3);
  EXPECT_TRUE(items[0]->isChecked());
  items[1]->trigger();
  int32_t flags = 0;
  ASSERT_EQ(Player().StreamSelect()->Info(1, nullptr, &flags, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(flags, AMSTREAMSELECTINFO_EXCLUSIVE);
  EXPECT_TRUE(items[1]->isChecked());
  EXPECT_FALSE(items[0]->isChecked());
}

// JUMPTO seeks to the time typed; a text without separators jumps to the start.
TEST_F(Controller, JumpTo) {
  Run("PLAY");
  Run("PAUSE");
  for (const auto& [text, expected] : {std::pair{"00:00:01.500", 1500}, std::pair{"90", 0}}) {
    QTimer::singleShot(100, [text = text] {
      auto* dialog = dynamic_cast<TfrmJumpTo*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), "Jump To...");
      EXPECT_TRUE(dialog->Length()->text().startsWith("Movie Length: 00:00:0")) << dialog->Length()->text().toStdString();
      dialog->Field()->setText(text);
      dialog->Jump();
    });
    Run("JUMPTO");
    EXPECT_TRUE(Pump([&, expected = expected] { return std::abs(Player().GetPositionMs() - expected) <= 30; }, 3000))
        << text << ": " << Player().GetPositionMs();
  }
}

// The control of a window whose skin name is Name.
TQXGraphicControl* ControlNamed(TQXFormEx& Form, const std::string& Name) {
  for (TQXGraphicControl* control : Form.Controls())
    if (control->Name == Name) return control;
  ADD_FAILURE() << "no control " << Name;
  return nullptr;
}

QPoint PointIn(TQXFormEx& Form, const TRect& Bounds, int OffsetX, double FractionX, double FractionY) {
  return QPoint(static_cast<int>((Bounds.Left + OffsetX + Bounds.Width() * FractionX) * Form.Scale()),
                static_cast<int>((Bounds.Top + Bounds.Height() * FractionY) * Form.Scale()));
}

// A press at Fraction of a control's width (and height from the top), then a release there.
void ClickAt(TQXFormEx& Form, const std::string& Name, double FractionX = 0.5, double FractionY = 0.5) {
  TQXGraphicControl* control = ControlNamed(Form, Name);
  if (!control) return;
  const QPoint at = PointIn(Form, control->BoundsRect(), 0, FractionX, FractionY);
  QTest::mousePress(&Form, Qt::LeftButton, {}, at);
  QTest::mouseRelease(&Form, Qt::LeftButton, {}, at);
  QApplication::processEvents();
}

// Drags a horizontal slider's thumb from its left end to Fraction of the track.
void DragThumb(TQXFormEx& Form, const std::string& Name, int ThumbWidth, double Fraction) {
  TQXGraphicControl* control = ControlNamed(Form, Name);
  if (!control) return;
  const TRect& r = control->BoundsRect();
  QTest::mousePress(&Form, Qt::LeftButton, {}, PointIn(Form, r, ThumbWidth / 2, 0, 0.5));
  for (int step = 1; step <= 10; ++step) {
    QMouseEvent move(QEvent::MouseMove, PointIn(Form, r, ThumbWidth / 2, Fraction * step / 10, 0.5),
                     Form.mapToGlobal(PointIn(Form, r, ThumbWidth / 2, Fraction * step / 10, 0.5)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Form, &move);
  }
  QTest::mouseRelease(&Form, Qt::LeftButton, {}, PointIn(Form, r, ThumbWidth / 2, Fraction, 0.5));
  QApplication::processEvents();
}

// The skin's buttons and sliders, clicked in the shown windows, change what
// the player does.
TEST_F(Controller, SkinControlsDriveThePlayer) {
  FMain->Start({});
  TQXPlayerWindows& windows = FMain->Windows();
  ASSERT_TRUE(Pump([&] { return windows.Main.isVisible() && windows.Equalizer.isVisible(); }, 3000));
  ClickAt(windows.Main, "Play");
  EXPECT_EQ(Player().GetState(), StatePlaying);
  EXPECT_EQ(FMain->Displays().Title, List().Items()[0].Caption);
  ClickAt(windows.Main, "Play");
  EXPECT_EQ(Player().GetState(), StatePaused);
  ClickAt(windows.Main, "Next");
  EXPECT_EQ(List().CurrentItem(), 1);
  EXPECT_EQ(Player().GetState(), StatePlaying);
  ClickAt(windows.Main, "Prev");
  EXPECT_EQ(List().CurrentItem(), 0);
  ClickAt(windows.Main, "Stop");
  EXPECT_EQ(Player().GetState(), StateStopped);

  ClickAt(windows.Main, "Volume", 0.1);
  EXPECT_LT(FMain->Settings().AudioSettings.Volume, 50);
  EXPECT_NEAR(LinearVolume(Player()), std::pow(10.0, (FMain->Settings().AudioSettings.Volume * 50 - 5000) / 2000.0),
              1e-6);
  DragThumb(windows.Main, "Seek", 27, 0.75);
  EXPECT_TRUE(Pump([&] { return Player().GetPositionMs() > 1000; }, 3000)) << Player().GetPositionMs();

  ClickAt(windows.Equalizer, "Band0", 0.5, 0.05);
  int8_t bands[10] = {};
  Player().AudioFilter()->GetEQBands(bands);
  EXPECT_GT(bands[0], 50);
  EXPECT_EQ(bands[0], FMain->Settings().AudioSettings.Bands[0]);
}

// The open top-level dialog of type T, or null.
template <class T>
T* OpenDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = dynamic_cast<T*>(widget); dialog && dialog->isVisible()) return dialog;
  return nullptr;
}

std::vector<std::string> Rows(const QListWidget& List) {
  std::vector<std::string> rows;
  for (int row = 0; row < List.count(); ++row) rows.push_back(List.item(row)->text().toStdString());
  return rows;
}

void DoubleClickRow(QListWidget& List, int Row) {
  const QPoint at = List.visualItemRect(List.item(Row)).center();
  QTest::mouseClick(List.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(List.viewport(), Qt::LeftButton, {}, at);
  QApplication::processEvents();
}

// A small skin in Folder: a main window of one colour, the info block with a
// screenshot, and one colour theme "Deep".
void MakeSkin(const std::string& Folder, const std::string& Name) {
  std::filesystem::create_directories(Folder);
  TQXBitmap32 face(120, 40);
  face.Clear(0xFF3060A0);
  ASSERT_TRUE(WriteFile(Folder + "/main.png", EncodePNG(face)));
  ASSERT_TRUE(WriteFile(Folder + "/shot.png", EncodePNG(face)));
  ASSERT_TRUE(WriteFile(Folder + "/skin.xml",
                        "<Quavix3.Skin ver=\"3.0\"><info><name>" + Name +
                            "</name><author>Tester</author><screenshot>shot.png</screenshot></info>"
                            "<colors><preset id=\"Deep\"><color group=\"0\" value=\"-60,0,40\"/></preset></colors>"
                            "<window id=\"Main\" file=\"main.png\"></window></Quavix3.Skin>"));
}

// The same skin zipped into a .qz3 package.
void MakePackage(const std::string& Path, const std::string& Name) {
  const TTempDir folder;
  MakeSkin(folder.Path(), Name);
  ASSERT_EQ(RunCommand("cd " + ShellQuote(folder.Path()) + " && python3 -m zipfile -c " + ShellQuote(Path) +
                       " skin.xml main.png shot.png")
                .ExitStatus,
            0);
}

TSkinChoice StoredSkin(const TPlayerEnvironment& Env) {
  return ReadSkinChoice(TQXConfig(Env.SettingsFile(), ConfigRoot));
}

// The skin browser lists the base skin first, then the skins folders' skins
// (a "Base" folder left out, a package by its name without ".qz3"), opens
// with nothing selected while the base skin is on, applies the chosen skin
// and stores it; a theme double-clicked is loaded and stored, "None" clears it.
TEST_F(Controller, SkinBrowser) {
  MakeSkin(UserSkinsFolder() + "Base", "Impostor");
  MakeSkin(UserSkinsFolder() + "My.Skins", "Mine");
  MakePackage(UserSkinsFolder() + "Ocean.qz3", "Ocean Blue");
  Run("SKINBROWSER");
  auto* browser = OpenDialog<TfrmSkinBrowser>();
  ASSERT_NE(browser, nullptr);
  auto& skins = *browser->findChild<QListWidget*>("lstSkins");
  auto& themes = *browser->findChild<QListWidget*>("lstColorThemes");
  auto& name = *browser->findChild<QLabel*>("lblInfo_Name_Value");
  EXPECT_EQ(Rows(skins), (std::vector<std::string>{"Base", "My.Skins", "Ocean"}));
  EXPECT_EQ(skins.currentRow(), -1);
  EXPECT_TRUE(name.text().isEmpty());
  EXPECT_EQ(Rows(themes).front(), "None");

  skins.setCurrentRow(2);
  EXPECT_EQ(name.text(), "Ocean Blue");
  EXPECT_FALSE(browser->findChild<QLabel*>("bmpPreview")->pixmap().isNull());
  EXPECT_EQ(Rows(themes), (std::vector<std::string>{"None", "Deep"}));
  QTest::mouseClick(browser->findChild<QPushButton*>("btnApply"), Qt::LeftButton);
  EXPECT_EQ(FMain->Windows().Skin.SkinName(), "Ocean.qz3");
  EXPECT_EQ(FMain->Windows().Main.ClientWidth(), 120);
  EXPECT_EQ(StoredSkin(FEnv).File, "Ocean.qz3");

  DoubleClickRow(themes, 1);
  EXPECT_EQ(FMain->Windows().Skin.Theme().Id, "Deep");
  EXPECT_EQ(StoredSkin(FEnv).ColorTheme, "Deep");
  DoubleClickRow(themes, 0);
  EXPECT_TRUE(FMain->Windows().Skin.Theme().Entries.empty());
  EXPECT_EQ(StoredSkin(FEnv).ColorTheme, "");
  EXPECT_EQ(StoredSkin(FEnv).File, "Ocean.qz3");

  Run("SKINBROWSER");  // one browser at a time
  EXPECT_EQ(OpenDialog<TfrmSkinBrowser>(), browser);
  skins.setCurrentRow(0);
  DoubleClickRow(skins, 0);
  EXPECT_EQ(FMain->Windows().Skin.SkinName(), "Base");
  EXPECT_EQ(StoredSkin(FEnv).File, "Base");
  browser->close();
}

// A package given with /INSTALL: is copied into the user's skins folder and
// becomes the skin, stored for the next start.
TEST_F(Controller, InstallSkinPackage) {
  const TTempDir downloads;
  const std::string package = downloads.File("Sea.qz3");
  MakePackage(package, "Sea");
  FMain->RunCommandLine({QString::fromStdString("/INSTALL:" + package)});
  EXPECT_EQ(ReadFile(UserSkinsFolder() + "Sea.qz3"), ReadFile(package));
  EXPECT_EQ(FMain->Windows().Skin.SkinName(), "Sea.qz3");
  EXPECT_EQ(StoredSkin(FEnv).File, "Sea.qz3");
}

// The presets dialog lists the presets up to the first without a name; the
// one loaded reaches the audio filter (stored values negated, 200 read as the
// signed byte -56) and the equaliser window's sliders; Load without a
// selection does nothing.
TEST_F(Controller, EqualiserPresets) {
  ASSERT_TRUE(WriteFile(EqualizerFileName(),
                        "<quavix3.equalizer><preset id=\"Rock\" band0=\"-50\" band9=\"30\"/>"
                        "<preset id=\"Loud\" band0=\"200\"/><preset id=\"\"/><preset id=\"Hidden\"/>"
                        "</quavix3.equalizer>"));
  FMain->Start({});
  Run("PLAY");
  const auto bands = [&] {
    std::array<int8_t, 10> values{};
    Player().AudioFilter()->GetEQBands(values.data());
    return values;
  };
  Run("EQPRESETS");
  auto* dialog = OpenDialog<TfrmEQPresets>();
  ASSERT_NE(dialog, nullptr);
  auto& list = *dialog->findChild<QListWidget*>("lstPresets");
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"Rock", "Loud"}));
  QTest::mouseClick(dialog->findChild<QPushButton*>("btnLoad"), Qt::LeftButton);
  EXPECT_EQ(OpenDialog<TfrmEQPresets>(), dialog);
  EXPECT_EQ(bands(), (std::array<int8_t, 10>{}));

  list.setCurrentRow(0);
  QTest::mouseClick(dialog->findChild<QPushButton*>("btnLoad"), Qt::LeftButton);
  EXPECT_TRUE(Pump([] { return !OpenDialog<TfrmEQPresets>(); }, 2000));
  EXPECT_EQ(bands(), (std::array<int8_t, 10>{50, 0, 0, 0, 0, 0, 0, 0, 0, -30}));
  for (TQXGraphicControl* control : FMain->Windows().Equalizer.Controls())
    if (auto* slider = dynamic_cast<TQXSlider*>(control); slider && slider->Tag > 0) {
      EXPECT_EQ(slider->Position(), bands()[size_t(slider->Tag - 1)]) << slider->Name;
    }

  Run("EQPRESETS");
  dialog = OpenDialog<TfrmEQPresets>();
  ASSERT_NE(dialog, nullptr);
  DoubleClickRow(*dialog->findChild<QListWidget*>("lstPresets"), 1);
  // The filter answers through its float gains, which give 56 back as 55.
  TEqualizerSettings loud;
  SetEQBands(loud, {56, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(bands()[0], GetEQBands(loud)[0]);
  EXPECT_EQ(bands()[9], 0);
}

// With a tray on the display, the tray icon's menu is the skin's main-window
// menu, also after another skin is applied; a skin without one gets the
// short transport menu.
TEST_F(Controller, TrayMenuFollowsTheSkin) {
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  const Window tray = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(x, XInternAtom(x, ("_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x))).c_str(), False),
                     tray, CurrentTime);
  XSync(x, False);
  if (!Pump([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 2000)) {
    XCloseDisplay(x);
    GTEST_SKIP() << "Qt sees no tray";
  }
  FMain->UpdateShowIn(true);
  ASSERT_NE(FMain->TrayIcon(), nullptr);
  TQXSkin& skin = FMain->Windows().Skin;
  EXPECT_EQ(FMain->TrayIcon()->contextMenu(), skin.FindMenu(FMain->Windows().Main.ContextMenu));
  EXPECT_NE(FMain->TrayIcon()->contextMenu(), nullptr);

  MakeSkin(UserSkinsFolder() + "Plain", "Plain");  // its main window names no menu
  Run("SKINBROWSER");
  auto* browser = OpenDialog<TfrmSkinBrowser>();
  ASSERT_NE(browser, nullptr);
  DoubleClickRow(*browser->findChild<QListWidget*>("lstSkins"), 1);
  ASSERT_EQ(skin.SkinName(), "Plain");
  QMenu* menu = FMain->TrayIcon()->contextMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->actions().front()->text(), "Play");
  browser->close();
  XCloseDisplay(x);
}

// The media timer's period is its interval plus the handler's time, and a
// slow handler never gets overlapping or queued ticks.
TEST(MediaTimer, SlowHandler) {
  TQXThreadTimer timer;
  timer.SetInterval(20);
  std::vector<qint64> starts;
  int depth = 0, deepest = 0;
  QElapsedTimer clock;
  clock.start();
  timer.SetOnTimer([&] {
    starts.push_back(clock.elapsed());
    deepest = std::max(deepest, ++depth);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    QApplication::processEvents();  // a handler that lets events in must still not be re-entered
    --depth;
  });
  timer.SetEnabled(true);
  Pump([&] { return starts.size() >= 6; }, 5000);
  timer.SetEnabled(false);
  EXPECT_EQ(deepest, 1);
  for (size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 79) << i;
  const size_t ticks = starts.size();
  Pump([] { return false; }, 200);
  EXPECT_EQ(starts.size(), ticks);  // disabled: nothing queued behind
}

// An exception escaping an event handler shows the crash dialog with the
// log's details, and the program goes on.
TEST(CrashDialog, ShownAndSurvived) {
  auto* app = static_cast<TQXApplication*>(QCoreApplication::instance());
  std::string report;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* dialog = dynamic_cast<TfrmError*>(QApplication::activeModalWidget())) {
      report = dialog->Text()->toPlainText().toStdString();
      dialog->accept();
    }
  });
  closer.start(20);
  DebugLog("the step before the fault");
  bool after = false;
  QTimer::singleShot(0, [] { throw std::out_of_range("index 7 out of range"); });
  QTimer::singleShot(50, [&] { after = true; });
  EXPECT_TRUE(Pump([&] { return after; }, 5000));
  EXPECT_NE(report.find("index 7 out of range"), std::string::npos) << report;
  EXPECT_NE(report.find("std::out_of_range"), std::string::npos) << report;
  EXPECT_NE(report.find("the step before the fault"), std::string::npos) << report;
  (void)app;
}

// The graph-log warning opens on the first pin with its types in words.
TEST(GraphLogDialog, FirstEntryShown) {
  TQXGraphLog log;
  TQXGraphLogItem& item = log.Add();
  item.Name = "Demuxer::video_0";
  TQXGraphLogMediaType type;
  type.SubType = *StringToGUID("{44495658-0000-0010-8000-00AA00389B71}");  // "XVID"
  type.SampleSize = 1;
  item.SubItems.push_back(type);
  log.Add().Name = "Demuxer::audio_0";
  TfrmGraphLog dialog(log);
  EXPECT_EQ(dialog.windowTitle(), "Warning");
  EXPECT_EQ(dialog.Pins()->count(), 2);
  EXPECT_EQ(dialog.Pins()->currentIndex(), 0);
  const std::string text = dialog.Details()->toPlainText().toStdString();
  EXPECT_NE(text.find("Media Type 0"), std::string::npos) << text;
  EXPECT_NE(text.find("XviD MPEG-4"), std::string::npos) << text;
  dialog.Pins()->setCurrentIndex(1);
  EXPECT_EQ(dialog.Details()->toPlainText(), "");
}

// Global keys: a key sent through the X server reaches its binding; a key
// another client holds is refused, kept in the table and never fires.
TEST(GlobalKeys, GrabAndRefusal) {
  std::unique_ptr<TQXX11HotKeys> grabber = TQXX11HotKeys::Create();
  ASSERT_NE(grabber, nullptr);
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XGrabKey(other, XKeysymToKeycode(other, XK_F10), ShiftMask, DefaultRootWindow(other), True, GrabModeAsync,
           GrabModeAsync);
  XSync(other, False);
  TKeys keys(grabber.get());
  keys.AddGlobalKey("VolumeUp", "121", "2");  // Shift+F10, taken
  keys.AddGlobalKey("Next", "121", "1");      // Ctrl+F10
  EXPECT_FALSE(keys.GlobalKeyActive(0));
  EXPECT_TRUE(keys.GlobalKeyActive(1));
  std::vector<TAction> fired;
  grabber->SetOnHotKey([&](uint16_t key, uint8_t modifiers) {
    if (auto action = keys.FindGlobalKey(key, modifiers)) fired.push_back(*action);
  });
  RunCommand("xdotool key shift+F10 ctrl+F10");
  Pump([&] { return !fired.empty(); }, 3000);
  Pump([] { return false; }, 200);
  EXPECT_EQ(fired, std::vector<TAction>{TAction::Next});
  keys.ClearGlobalKeys();
  XCloseDisplay(other);
}

}  // namespace

