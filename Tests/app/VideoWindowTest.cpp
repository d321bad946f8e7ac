// The video window on a real X server with the real controller: a video
// plays into it, its picture lands where aspect and zoom put it (read back
// from the screen), full screen with the pointer and the control bar, the
// window rectangle after two FULLSCREENs, the subtitle beside the video on
// the picture at its time, snapshots, the effect switches and the dialogs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMenu>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <filesystem>
#include <unistd.h>

#include "AppTestSupport.h"
#include "WindowTestSupport.h"
#include "MediaFixtures.h"
#include "QXPlayerWindows.h"
#include "QXPlaylistCommands.h"
#include "QXScreenModes.h"
#include "QXSkinSource.h"
#include "QXSubtitles.h"
#include "UColorControls.h"
#include "UDigitalZoom.h"
#include "UError.h"
#include "UMain.h"
#include "UVideo.h"

namespace {

using namespace qx;
using namespace qxtest;

void Wait(int Ms) { Pump([] { return false; }, Ms); }

// A blue picture, 16:9, two seconds, with its SubRip file beside it: one
// line from 0.4 s to 1.0 s.
const std::string& BlueClip() {
  static TTempDir dir;
  static const std::string clip = [] {
    const std::string path = dir.File("blue.mkv");
    MakeWithGStreamer("videotestsrc pattern=blue num-buffers=50 ! video/x-raw,width=320,height=180,framerate=25/1 "
                      "! x264enc speed-preset=ultrafast ! matroskamux ! filesink location=" + path,
                      path);
    WriteFile(dir.File("blue.srt"), "1\r\n00:00:00,400 --> 00:00:01,000\r\nHello there\r\n\r\n");
    return path;
  }();
  return clip;
}

QImage Screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

bool IsBlue(QRgb c) { return qBlue(c) > 180 && qRed(c) < 60 && qGreen(c) < 60; }
bool IsBright(QRgb c) { return qRed(c) > 150 && qGreen(c) > 150 && qBlue(c) > 150; }

// The bounding box of the pixels of Screen inside Area that pass Test.
QRect Find(const QImage& Screen, const QRect& Area, bool (*Test)(QRgb)) {
  QRect box;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x)
      if (Test(Screen.pixel(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

// Within a pixel of each edge: scaling rounds at the borders.
void ExpectNear(const QRect& Actual, const QRect& Expected) {
  EXPECT_LE(std::abs(Actual.left() - Expected.left()), 1) << "left";
  EXPECT_LE(std::abs(Actual.top() - Expected.top()), 1) << "top";
  EXPECT_LE(std::abs(Actual.right() - Expected.right()), 1) << "right";
  EXPECT_LE(std::abs(Actual.bottom() - Expected.bottom()), 1) << "bottom";
}

class VideoWindow : public ::testing::Test {
 protected:
  explicit VideoWindow(const std::string& Extra = {})
      : FEnv("<Quavix3.Configuration><general splashscreen='0'><autohidemouse>1</autohidemouse></general>"
             "<playback><audio output='null'/><video output='Default'/><filters><blacklist/>"
             "<video enabled='1'/></filters></playback>" + Extra + "</Quavix3.Configuration>") {
    // Snapshots go to the pictures folder in the user's home.
    if (const char* home = std::getenv("HOME")) FHome = home;
    setenv("HOME", FEnv.File("home").c_str(), 1);
    FMain = std::make_unique<TfrmMain>();
    FMain->Start({});
  }
  ~VideoWindow() override {
    FMain->Shutdown();
    setenv("HOME", FHome.c_str(), 1);
  }

  bool Run(const char* Name) { return FMain->Actions().Execute(Name); }
  TfrmVideo& Video() { return FMain->VideoWindow(); }
  TQXVideoControl& Area() { return Video().VideoControl(); }
  // Opens the clip and waits until its frames are painted.
  void Play() {
    ASSERT_TRUE(FMain->OpenMedia(BlueClip(), true, true));
    ASSERT_TRUE(Pump([&] { return Area().FramesShown() > 3; }, 5000)) << "no frames painted";
  }
  // The picture's rectangle on the screen, as the frames show it.
  QRect PictureOnScreen() {
    Wait(200);
    const QRect window(Area().mapToGlobal(QPoint(0, 0)), Area().size());
    return Find(Screen(), window, IsBlue);
  }
  QRect ExpectedOnScreen() {
    const QRect picture = Area().PictureRect();
    return QRect(Area().mapToGlobal(picture.topLeft()), picture.size());
  }
  QAction* MenuItem(const QString& Caption) {
    for (QMenu* menu : FMain->Windows().Skin.Menus())
      for (QAction* item : menu->findChildren<QAction*>())
        if (item->text() == Caption) return item;
    return nullptr;
  }

  TPlayerEnvironment FEnv;
  std::string FHome;
  std::unique_ptr<TfrmMain> FMain;
};

// The base skin has a video window of its own: opening a video shows it at
// the video's size with the picture filling it; a window of another shape
// letterboxes the picture by its aspect; zoom and pan move it.
TEST_F(VideoWindow, PictureIsPlacedByAspectAndZoom) {
  Play();
  EXPECT_TRUE(Video().isVisible());
  EXPECT_TRUE(FMain->Displays().Checked.at(TAction::ToggleVideo));
  EXPECT_EQ(Video().size(), QSize(320, 180));
  ExpectNear(PictureOnScreen(), QRect(Video().mapToGlobal(QPoint(0, 0)), QSize(320, 180)));

  Video().SetClientSize(480, 400);
  ASSERT_TRUE(Pump([&] { return Area().size() == QSize(480, 400); }, 2000));
  const QRect letterbox(Video().mapToGlobal(QPoint(0, 65)), QSize(480, 270));
  EXPECT_EQ(ExpectedOnScreen(), letterbox);
  ExpectNear(PictureOnScreen(), letterbox);

  Run("ASPECTSTRETCHED");
  Area().update();
  ExpectNear(PictureOnScreen(), QRect(Video().mapToGlobal(QPoint(0, 0)), QSize(480, 400)));
  Run("ASPECTORIGINAL");

  // Zoom through the dialog: 50 % wider, shifted right by 10 % of the video's width.
  Run("DIGITALZOOM");
  auto* zoom = dynamic_cast<TfrmDigitalZoom*>(FMain->VideoDialog(TDialog::DigitalZoom));
  ASSERT_NE(zoom, nullptr);
  zoom->Horizontal()->setValue(50);
  zoom->OffsetX()->setValue(10);
  const int width = 480 + 480 * 50 / 100, left = (480 - width) / 2 + 32;
  const QRect zoomed(Video().mapToGlobal(QPoint(left, 65)), QSize(width, 270));
  EXPECT_EQ(ExpectedOnScreen(), zoomed);
  ExpectNear(PictureOnScreen(), zoomed & QRect(Video().mapToGlobal(QPoint(0, 0)), QSize(480, 400)));
  zoom->reject();
  EXPECT_EQ(FMain->Player().Geometry().ZoomX, 0);
  EXPECT_EQ(FMain->Player().Geometry().PanX, 0);

  Run("ZOOM200");
  EXPECT_EQ(Video().size(), QSize(640, 360));
  Run("ZOOM50");
  EXPECT_EQ(Video().size(), QSize(160, 90));

  Run("CLOSE");
  EXPECT_FALSE(Area().HasFrame());
}

// Full screen covers the screen with the picture centred; the pointer hides
// after the delay and comes back when it moves; the bar shows at the bottom
// edge, hides above it and never stays after leaving; two FULLSCREENs give
// the window its rectangle back.
TEST_F(VideoWindow, FullScreen) {
  Play();
  Video().setGeometry(100, 120, 400, 300);
  ASSERT_TRUE(Pump([&] { return Video().geometry() == QRect(100, 120, 400, 300); }, 2000));
  const QRect before = Video().geometry();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();

  // The border goes and comes back around the same client rectangle.
  ASSERT_TRUE(Video().HasBorder());
  Run("TOGGLEVIDEOBORDER");
  EXPECT_FALSE(Video().HasBorder());
  EXPECT_FALSE(FMain->Displays().Checked.at(TAction::ToggleVideoBorder));
  EXPECT_TRUE(Pump([&] { return Video().geometry() == before && Video().isVisible(); }, 2000));
  Run("TOGGLEVIDEOBORDER");
  EXPECT_TRUE(Video().HasBorder());
  EXPECT_TRUE(FMain->Displays().Checked.at(TAction::ToggleVideoBorder));
  EXPECT_TRUE(Pump([&] { return Video().geometry() == before; }, 2000));

  Run("FULLSCREEN");
  ASSERT_TRUE(Pump([&] { return Video().geometry() == screen; }, 3000)) << Video().geometry().width();
  EXPECT_TRUE(Video().IsFullScreen());
  Run("TOGGLEVIDEOBORDER");
  EXPECT_TRUE(Video().HasBorder()) << "no border change in full screen";
  EXPECT_TRUE(FMain->Displays().Checked.at(TAction::Fullscreen));
  const int height = screen.width() * 180 / 320;
  ExpectNear(PictureOnScreen(), QRect(0, (screen.height() - height) / 2, screen.width(), height));

  QCursor::setPos(screen.center());
  Pump([&] { return false; }, 300);
  EXPECT_FALSE(Video().CursorHidden());
  EXPECT_TRUE(Pump([&] { return Video().CursorHidden(); }, 2500)) << "the pointer stays after the delay";
  QCursor::setPos(screen.center() + QPoint(20, 0));
  EXPECT_TRUE(Pump([&] { return !Video().CursorHidden(); }, 1000)) << "a move shows the pointer";

  TQXFormEx* bar = FMain->Windows().Skin.FullscreenBar();
  ASSERT_NE(bar, nullptr);
  QCursor::setPos(screen.center().x(), screen.bottom() - 5);
  ASSERT_TRUE(Pump([&] { return bar->isVisible(); }, 2000)) << "the bar shows at the bottom edge";
  EXPECT_EQ(bar->geometry().bottom(), screen.bottom());
  EXPECT_EQ(bar->x(), screen.left());
  QCursor::setPos(screen.center());
  EXPECT_TRUE(Pump([&] { return !bar->isVisible(); }, 2000)) << "the bar hides above it";
  QCursor::setPos(screen.center().x(), screen.bottom() - 5);
  ASSERT_TRUE(Pump([&] { return bar->isVisible(); }, 2000));

  Run("FULLSCREEN");
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FALSE(Video().IsFullScreen());
  EXPECT_TRUE(Pump([&] { return Video().geometry() == before; }, 3000));
  EXPECT_FALSE(FMain->Displays().Checked.at(TAction::Fullscreen));
  EXPECT_TRUE(Video().isVisible());
}

// The SubRip file beside the video is found on opening; its line shows over
// the lower part of the picture while its time runs, and goes afterwards.
TEST_F(VideoWindow, SubtitleOverThePicture) {
  Play();
  ASSERT_NE(FMain->SubtitleTrack(), nullptr);
  ASSERT_NE(FMain->SubtitleRenderer(), nullptr);
  Video().SetClientSize(640, 360);
  ASSERT_TRUE(Pump([&] { return FMain->SubtitleRenderer()->Text() == "Hello there"; }, 3000));
  const int shownAt = FMain->Player().GetPositionMs();
  EXPECT_GE(shownAt, 400 - 40);
  EXPECT_LE(shownAt, 1000);
  // The picture is read at once: the line lasts 600 ms.
  const QImage screen = Screen();
  const QRect picture = ExpectedOnScreen();
  const QRect text = Find(screen, picture, IsBright);
  ASSERT_FALSE(text.isEmpty()) << "no subtitle on the picture";
  EXPECT_GT(text.top(), picture.top() + picture.height() * 3 / 4);
  EXPECT_LE(std::abs(text.center().x() - picture.center().x()), 8) << "centred";

  ASSERT_TRUE(Pump([&] { return FMain->Player().GetPositionMs() > 1200; }, 3000));
  Wait(150);
  EXPECT_TRUE(Find(Screen(), ExpectedOnScreen(), IsBright).isEmpty()) << "the line stays after its time";
}

// SNAPSHOT writes the frame to the pictures folder, SNAPSHOTCB puts it on
// the clipboard; the effect switches of the video-filters menu reach the
// filter and "Disable All" clears them.
TEST_F(VideoWindow, SnapshotsAndEffects) {
  Play();
  Run("SNAPSHOT");
  std::vector<std::filesystem::path> saved;
  for (const auto& entry : std::filesystem::directory_iterator(FEnv.File("home/Pictures"))) saved.push_back(entry.path());
  ASSERT_EQ(saved.size(), 1u);
  QImage picture(QString::fromStdString(saved.front().string()));
  ASSERT_EQ(picture.size(), QSize(320, 180));
  EXPECT_TRUE(IsBlue(picture.pixel(160, 90)));

  QGuiApplication::clipboard()->clear();
  Run("SNAPSHOTCB");
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_EQ(copied.size(), QSize(320, 180));
  EXPECT_TRUE(IsBlue(copied.pixel(10, 10)));

  QAction* negative = MenuItem("Negative");
  ASSERT_NE(negative, nullptr);
  negative->trigger();
  bool value = false;
  FMain->Player().VideoFilter()->GetNegative(&value);
  EXPECT_TRUE(value);
  EXPECT_TRUE(negative->isChecked());
  EXPECT_TRUE(FMain->VideoEffects().Negative);
  // The picture on the screen is no longer blue.
  EXPECT_TRUE(Pump([&] { return !IsBlue(Screen().pixel(Area().mapToGlobal(Area().rect().center()))); }, 2000));
  MenuItem("Disable All")->trigger();
  FMain->Player().VideoFilter()->GetNegative(&value);
  EXPECT_FALSE(value);
  EXPECT_FALSE(negative->isChecked());
}

// COLORCONTROLS opens one dialog over the playing filter; the frame output
// has no colour balance of its own, so the hardware page is disabled; Cancel
// gives the filter its values back.
TEST_F(VideoWindow, ColorControlsOverThePlayingFilter) {
  Play();
  Run("COLORCONTROLS");
  auto* dialog = dynamic_cast<TfrmColorControls*>(FMain->VideoDialog(TDialog::ColorControls));
  ASSERT_NE(dialog, nullptr);
  Run("COLORCONTROLS");
  EXPECT_EQ(FMain->VideoDialog(TDialog::ColorControls), dialog);
  EXPECT_FALSE(dialog->HardwareSlider(TfrmColorControls::hwBrightness)->isEnabled());
  dialog->SoftwareSlider(TfrmColorControls::swBrightness)->setValue(40);
  int16_t brightness = 0;
  FMain->Player().VideoFilter()->GetBrightness(&brightness);
  EXPECT_EQ(brightness, 40);
  dialog->reject();
  FMain->Player().VideoFilter()->GetBrightness(&brightness);
  EXPECT_EQ(brightness, 0);
  EXPECT_TRUE(Pump([&] { return FMain->VideoDialog(TDialog::ColorControls) == nullptr; }, 1000));
}

// A skin whose main window is sizable shows the video inside it, at the
// skin's video rectangle; full screen takes the area into the video window
// and two FULLSCREENs give it back its rectangle in the main window.
class EmbeddedVideo : public VideoWindow {
 protected:
  static std::string SkinName() { return "qxtest-embedded-" + std::to_string(getpid()); }
  static void SetUpTestSuite() {
    const std::filesystem::path folder = std::filesystem::path(SkinsFolder()) / SkinName();
    std::filesystem::create_directories(folder);
    std::filesystem::copy(QX_SOURCE_DIR "/Resources/skin", folder, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    const std::string xml = ReadFile((folder / "skin.xml").string());
    const std::string classic = "style=\"Classic\"";
    std::string sizable = xml;
    sizable.replace(xml.find(classic), classic.size(),
                    "style=\"Sizable\" w=\"275\" h=\"220\" minw=\"275\" minh=\"220\" videorect=\"10,120,255,90\"");
    WriteFile((folder / "skin.xml").string(), sizable);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(std::filesystem::path(SkinsFolder()) / SkinName()); }
  EmbeddedVideo() : VideoWindow("<skin file='" + SkinName() + "'/>") {}
};

TEST_F(EmbeddedVideo, AreaInTheMainWindowAndBackAfterFullScreen) {
  EXPECT_FALSE(FMain->HasSeparateVideoWindow());
  TQXFormEx& main = FMain->Windows().Main;
  ASSERT_EQ(Area().parentWidget(), &main);
  const int scale = main.Scale();
  const QRect designed(10 * scale, 120 * scale, 255 * scale, 90 * scale);
  EXPECT_EQ(Area().geometry(), designed);
  Play();
  EXPECT_FALSE(Video().isVisible());
  EXPECT_EQ(Area().size(), QSize(320, 180)) << "opening grows the main window to show the video at its size";
  ExpectNear(PictureOnScreen(), ExpectedOnScreen());
  EXPECT_TRUE(main.geometry().contains(ExpectedOnScreen()));
  const QRect before = Area().geometry();

  Run("FULLSCREEN");
  EXPECT_EQ(Area().parentWidget(), &Video());
  ASSERT_TRUE(Pump([&] { return Area().size() == QGuiApplication::primaryScreen()->size(); }, 3000));
  Run("FULLSCREEN");
  EXPECT_EQ(Area().parentWidget(), &main);
  EXPECT_EQ(Area().geometry(), before);
  EXPECT_FALSE(Video().isVisible());
  ExpectNear(PictureOnScreen(), ExpectedOnScreen());
}

// Screen modes: the current size changes nothing; a depth the server cannot
// switch to is refused and leaves the screen as it was.
TEST_F(VideoWindow, ScreenModes) {
  const QSize size = QGuiApplication::primaryScreen()->size();
  EXPECT_EQ(ChangeScreenMode({size.width(), size.height(), 0}), TScreenModeResult::Unchanged);
  EXPECT_EQ(ChangeScreenMode({640, 480, 8}), TScreenModeResult::Refused);
  EXPECT_EQ(ChangeScreenMode({4096, 4000, 0}), TScreenModeResult::Refused);
  Wait(100);
  EXPECT_EQ(QGuiApplication::primaryScreen()->size(), size);
}

// A subtitle picture keeps its size relative to the video, centred, at 0.9
// of the height unless that would cut it; a picture wider than the video is
// scaled to its width, keeping its proportions.
TEST(SubtitlePlace, Table) {
  struct Case {
    int BW, BH, VW, VH;
    TOverlayPlace Expected;
  };
  const Case cases[] = {
      {160, 18, 320, 180, {0.25f, 0.9f, 0.75f, 1.0f}},
      {160, 36, 320, 180, {0.25f, 0.8f, 0.75f, 1.0f}},
      {640, 36, 320, 180, {0.0f, 0.9f, 1.0f, 1.0f}},
      {640, 90, 320, 180, {0.0f, 0.75f, 1.0f, 1.0f}},
      {10, 10, 0, 180, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const TOverlayPlace at = SubtitleOverlayPlace(c.BW, c.BH, c.VW, c.VH);
    EXPECT_NEAR(at.Left, c.Expected.Left, 1e-5) << c.BW << "x" << c.BH;
    EXPECT_NEAR(at.Top, c.Expected.Top, 1e-5) << c.BW << "x" << c.BH;
    EXPECT_NEAR(at.Right, c.Expected.Right, 1e-5) << c.BW << "x" << c.BH;
    EXPECT_NEAR(at.Bottom, c.Expected.Bottom, 1e-5) << c.BW << "x" << c.BH;
  }
}

}  // namespace

