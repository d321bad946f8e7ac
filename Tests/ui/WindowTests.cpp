// The skinned windows on a real X server: shapes, faces against the
// off-screen render, docking by a real drag, themes, skin changes, idle
// cost, keyboard and accessibility, and the engine bridge.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <atomic>

#include "QXAccessibility.h"
#include "QXEngineBridge.h"
#include "QXImageCodecs.h"
#include "QXPlayerWindows.h"
#include "QXRegion.h"
#include "QXSkinResources.h"
#include "ServerShape.h"
#include "TestSupport.h"
#include "QXPictureControls.h"
#include "QXTextControls.h"
#include "QXVisuals.h"
#include "USplash.h"

using namespace qx;

namespace {

QApplication& App() {
  static int Argc = 1;
  static char Name[] = "ui_window_tests";
  static char* Argv[] = {Name, nullptr};
  static QApplication* Instance = [] {
    auto* A = new QApplication(Argc, Argv);
    InstallAccessibility();
    return A;
  }();
  return *Instance;
}

// The player's side of the skin, recording what the controls ask.
class TRecordingOwner : public IQXSkinOwner {
 public:
  std::vector<std::string> Commands;
  void RunCommand(const std::string& Command) override { Commands.push_back(Command); }
  void VolumeChanged(int) override {}
  void VolumeReleased() override {}
  void PreAmpChanged(int) override {}
  void BandChanged(int, int) override {}
  void SeekEvent(TSeekEvent, int, uint8_t) override {}
  TSkinPlayerState PlayerState() const override { return {}; }
};

// The base skin's three windows shown docked, the pointer out of their way.
struct TShown {
  bool AppReady = (App(), true);
  TRecordingOwner Owner;
  TQXPlayerWindows W{&Owner};
  explicit TShown(const std::string& Theme = "None", int Scale = 1) {
    QCursor::setPos(1270, 1015);
    W.Group.SetScale(Scale);
    EXPECT_TRUE(W.Skin.LoadSkin("Base", Theme, true)) << W.Skin.Error();
    W.ShowDocked();
    for (QWidget* F : {static_cast<QWidget*>(&W.Main), static_cast<QWidget*>(&W.Equalizer),
                       static_cast<QWidget*>(&W.Playlist)})
      EXPECT_TRUE(QTest::qWaitForWindowExposed(F));
    QTest::qWait(200);
  }
};

TQXBitmap32 ToolRender(const std::string& Window, const std::string& Theme) {
  qxtest::TTempDir Dir;
  const std::string Out = Dir.File("w.png");
  // Off screen, whatever platform the tests run on.
  const auto R = qxtest::RunCommand("QT_QPA_PLATFORM=offscreen " + qxtest::ShellQuote(std::getenv("QX_TOOL")) +
                                    " skin render base --window " + Window + " --theme " + qxtest::ShellQuote(Theme) +
                                    " " + qxtest::ShellQuote(Out));
  EXPECT_EQ(R.ExitStatus, 0) << R.Stderr;
  TQXBitmap32 Picture;
  EXPECT_TRUE(Picture.LoadFromFile(Out));
  return Picture;
}

// Counts pixels of the window's shape whose screen colour differs from the
// render (each render pixel is a Scale × Scale block on the screen).
// A window that differs leaves its screen picture in the working folder.
int ScreenDifferences(TQXFormEx& Form, const TQXBitmap32& Render, int Scale, const std::string& Name) {
  const QImage Screen = QGuiApplication::primaryScreen()
                            ->grabWindow(0, Form.x(), Form.y(), Form.width(), Form.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(Screen.width(), Render.Width() * Scale);
  EXPECT_EQ(Screen.height(), Render.Height() * Scale);
  int Differences = 0;
  for (int Y = 0; Y < Screen.height(); ++Y)
    for (int X = 0; X < Screen.width(); ++X) {
      if (!RegionContains(Form.Shape(), X / Scale, Y / Scale)) continue;
      // Without a compositor the screen shows a pixel premultiplied by its alpha.
      const TColor32 Want = qPremultiply(Render.Pixel(X / Scale, Y / Scale)) | 0xFF000000;
      if ((Screen.pixel(X, Y) | 0xFF000000) != Want) ++Differences;
    }
  if (Differences) {
    Screen.save(QString::fromStdString("screen-" + Name + ".png"));
    qxtest::WriteFile("render-" + Name + ".png", EncodePNG(Render));
  }
  return Differences;
}

}  // namespace

// The three windows appear, docked in a column under the main window.
TEST(Windows, BaseSkinWindowsAppearDocked) {
  TShown S;
  EXPECT_EQ(S.W.Main.size(), QSize(275, 116));
  EXPECT_EQ(S.W.Equalizer.geometry().topLeft(), S.W.Main.geometry().bottomLeft() + QPoint(0, 1));
  EXPECT_EQ(S.W.Playlist.geometry().topLeft(), S.W.Equalizer.geometry().bottomLeft() + QPoint(0, 1));
  EXPECT_FALSE(S.W.Main.Controls().empty());
  EXPECT_EQ(S.W.Playlist.size(), QSize(275, 116));  // a window of size 0 gets the skin's own
}

// The X server's shape of the main window is the region of its image's
// fully opaque pixels, at scale 1 and scale 2.
TEST(Windows, ServerShapeIsTheImagesAlpha) {
  TQXBitmap32 Image;
  ASSERT_TRUE(LoadPNGFromResource(Image, "_MAIN"));
  const TRegion Expected = RegionFromAlpha(Image);
  for (int Scale : {1, 2}) {
    TShown S("None", Scale);
    const std::vector<TRect> Rects = ServerShape(S.W.Main.winId());
    ASSERT_FALSE(Rects.empty());
    std::vector<uint8_t> Inside(size_t(275 * Scale) * 116 * Scale, 0);
    for (const TRect& R : Rects)
      for (int Y = std::max(R.Top, 0); Y < std::min(R.Bottom, 116 * Scale); ++Y)
        for (int Xp = std::max(R.Left, 0); Xp < std::min(R.Right, 275 * Scale); ++Xp)
          Inside[size_t(Y) * 275 * Scale + Xp] = 1;
    int Wrong = 0;
    for (int Y = 0; Y < 116 * Scale; ++Y)
      for (int Xp = 0; Xp < 275 * Scale; ++Xp)
        Wrong += Inside[size_t(Y) * 275 * Scale + Xp] != RegionContains(Expected, Xp / Scale, Y / Scale);
    EXPECT_EQ(Wrong, 0) << "scale " << Scale;
  }
}

// A window at rest on the screen is the tool's off-screen render, pixel for
// pixel, with and without a theme; at scale 2 every pixel is a 2 × 2 block.
TEST(Windows, ScreenEqualsRender) {
  for (const std::string Theme : {"None", "Copper"}) {
    const TQXBitmap32 Main = ToolRender("main", Theme), Eq = ToolRender("equalizer", Theme),
                      List = ToolRender("playlist", Theme);
    for (int Scale : {1, 2}) {
      TShown S(Theme, Scale);
      // The render is a skin with its windows hidden: the window toggles off.
      S.W.Skin.SetChecked("ToggleEqualizer", false, false);
      QTest::qWait(100);
      const std::string Case = Theme + "-" + std::to_string(Scale);
      EXPECT_EQ(ScreenDifferences(S.W.Main, Main, Scale, "main-" + Case), 0) << Case;
      EXPECT_EQ(ScreenDifferences(S.W.Equalizer, Eq, Scale, "equalizer-" + Case), 0) << Case;
      EXPECT_EQ(ScreenDifferences(S.W.Playlist, List, Scale, "playlist-" + Case), 0) << Case;
    }
  }
  // The theme shifts the live face: red up 69 where it has room.
  TShown Plain, Copper("Copper");
  const TColor32 P = Plain.W.Main.ComposeFace().Pixel(137, 100), C = Copper.W.Main.ComposeFace().Pixel(137, 100);
  EXPECT_EQ(int(RedComponent(C)), std::min(255, RedComponent(P) + 69));
}

// A real drag of the main window by its background moves the windows docked
// to it by the same offset.
TEST(Windows, DragCarriesTheDockedGroup) {
  TShown S;
  const QPoint Main = S.W.Main.pos(), Eq = S.W.Equalizer.pos(), List = S.W.Playlist.pos();
  const QPoint Grab = Main + QPoint(150, 13);
  const auto R = qxtest::RunCommand("xdotool mousemove " + std::to_string(Grab.x()) + " " + std::to_string(Grab.y()) +
                                    " mousedown 1 mousemove " + std::to_string(Grab.x() + 120) + " " +
                                    std::to_string(Grab.y() + 60) + " mousemove " + std::to_string(Grab.x() + 200) +
                                    " " + std::to_string(Grab.y() + 90) + " mouseup 1");
  ASSERT_EQ(R.ExitStatus, 0) << R.Stderr;
  QTRY_COMPARE(S.W.Main.pos(), Main + QPoint(200, 90));
  EXPECT_EQ(S.W.Equalizer.pos(), Eq + QPoint(200, 90));
  EXPECT_EQ(S.W.Playlist.pos(), List + QPoint(200, 90));
}

// A second skin leaves nothing of the first: a one-button folder skin after
// the base skin empties the equaliser and playlist windows, and the base
// skin after it brings back exactly its own controls. A second visual in a
// skin replaces the first on its window too.
TEST(Windows, SecondSkinLeavesNothingOfTheFirst) {
  TShown S;
  const size_t BaseControls = S.W.Main.Controls().size(), BaseButtons = S.W.Skin.Buttons().size();
  qxtest::TTempDir Dir;
  TQXBitmap32 Window(20, 10), Button(4, 8);
  Window.Clear(Color32(100, 100, 100));
  qxtest::WriteFile(Dir.File("main.png"), EncodePNG(Window));
  qxtest::WriteFile(Dir.File("b.png"), EncodePNG(Button));
  qxtest::WriteFile(Dir.File("skin.xml"),
                    "<Quavix3.Skin ver=\"3.0\"><window id=\"main\" file=\"main.png\">"
                    "<button action=\"Stop\" file=\"b.png\" x=\"3\" y=\"2\" w=\"4\" h=\"4\"/>"
                    "<visual x=\"1\" y=\"1\" w=\"8\" h=\"4\"/><visual x=\"10\" y=\"1\" w=\"8\" h=\"4\"/>"
                    "</window></Quavix3.Skin>");
  TSkinLocation Folder = LocateSkinPath(Dir.Path());
  ASSERT_TRUE(S.W.Skin.LoadSkin(Folder, "None"));
  ASSERT_EQ(S.W.Main.Controls().size(), 2u);
  EXPECT_EQ(S.W.Main.Controls()[1], S.W.Skin.Visual());
  EXPECT_EQ(S.W.Skin.Visual()->BoundsRect().Left, 10);
  EXPECT_EQ(S.W.Skin.Buttons().size(), 1u);
  EXPECT_TRUE(S.W.Skin.Sliders().empty());
  EXPECT_TRUE(S.W.Equalizer.Controls().empty());
  EXPECT_TRUE(S.W.Equalizer.Background().Empty());
  EXPECT_FALSE(S.W.Equalizer.HasShape());
  EXPECT_TRUE(S.W.Equalizer.isVisible());  // it keeps its visibility
  EXPECT_EQ(S.W.Main.size(), QSize(20, 10));
  ASSERT_TRUE(S.W.Skin.LoadSkin("Base", "None", true));
  EXPECT_EQ(S.W.Main.Controls().size(), BaseControls);
  EXPECT_EQ(S.W.Skin.Buttons().size(), BaseButtons);
}

// Restored windows are never empty or lost: a size of 0 gives the skin's own
// size, a visible window off every screen comes back onto one, and a border
// drag resizes a sizable window within its limits.
TEST(Windows, RestoredAndResizedWindows) {
  TShown S;
  S.W.Main.move(-5000, -5000);
  S.W.Skin.RestoreSize(TSkinWindowId::Playlist, 0, 0);
  EXPECT_EQ(S.W.Playlist.size(), QSize(275, 116));
  S.W.Skin.RestoreSize(TSkinWindowId::Playlist, 400, 50);  // below the minimum height
  EXPECT_EQ(S.W.Playlist.size(), QSize(275, 116));
  S.W.Skin.RestoreSize(TSkinWindowId::Playlist, 400, 200);
  EXPECT_EQ(S.W.Playlist.size(), QSize(400, 200));
  ASSERT_TRUE(S.W.Skin.LoadSkin("Base", "None", true));
  EXPECT_EQ(S.W.Playlist.size(), QSize(400, 200));  // kept across a skin change
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().intersects(S.W.Main.geometry()));

  S.W.Skin.RestoreSize(TSkinWindowId::Playlist, 275, 116);
  QTest::qWait(100);
  const QPoint Corner = S.W.Playlist.mapToGlobal(QPoint(272, 113));
  const auto R = qxtest::RunCommand("xdotool mousemove " + std::to_string(Corner.x()) + " " + std::to_string(Corner.y()) +
                                    " mousedown 1 mousemove " + std::to_string(Corner.x() + 50) + " " +
                                    std::to_string(Corner.y() + 30) + " mouseup 1");
  ASSERT_EQ(R.ExitStatus, 0) << R.Stderr;
  QTRY_COMPARE(S.W.Playlist.size(), QSize(325, 146));
  EXPECT_EQ(S.W.Playlist.Background().Width(), 325);
  EXPECT_TRUE(RegionContains(S.W.Playlist.Shape(), 200, 145));
}

// The splash shows its picture shaped and goes by itself while the event
// loop runs; the equaliser window refuses to close.
TEST(Windows, SplashAndEqualizerWindow) {
  App();
  TQXFormGroup Group;
  TfrmSplash Splash(Group);
  EXPECT_EQ(Splash.size(), QSize(400, 190));
  EXPECT_FALSE(Splash.Shape().empty());
  Splash.ShowFor(100);
  EXPECT_TRUE(Splash.isVisible());
  QTRY_VERIFY(!Splash.isVisible());

  TShown S;
  EXPECT_FALSE(S.W.Equalizer.close());
  EXPECT_TRUE(S.W.Equalizer.isVisible());
  auto Toggle = [&S]() -> TQXCheckedButton* {
    for (const auto& B : S.W.Skin.Buttons())
      if (B->Name == "ToggleEqualizer") return dynamic_cast<TQXCheckedButton*>(B.get());
    return nullptr;
  };
  ASSERT_NE(Toggle(), nullptr);
  EXPECT_TRUE(Toggle()->Checked());
  S.W.Equalizer.hide();
  EXPECT_FALSE(Toggle()->Checked());
}

// The update operations reach every control of their kind, commands match
// whatever spelling the skin used, and the playlist length never goes below 0.
TEST(Windows, UpdateOperations) {
  App();
  TQXPlayerWindows W;
  ASSERT_TRUE(W.Skin.LoadSkin("Base", "None", true));
  auto Find = [&W](const std::string& Name) -> TQXGraphicControl* {
    for (const auto* List : {&W.Skin.Buttons(), &W.Skin.Sliders(), &W.Skin.TimeDisplays(), &W.Skin.OtherControls()})
      for (const auto& C : *List)
        if (C->Name == Name) return C.get();
    return nullptr;
  };
  auto* Length = dynamic_cast<TQXPlaylistLength*>(Find("PlaylistLength"));
  ASSERT_NE(Length, nullptr);
  const struct {
    uint32_t Ms;
    int Mode;
    uint32_t Shown;
  } Steps[] = {{5000, 2, 0}, {5000, 0, 5000}, {3000, 1, 8000}, {3000, 2, 5000}, {9000, 2, 0}};
  for (const auto& S : Steps) {
    W.Skin.SetPlaylistLength(S.Ms, S.Mode);
    EXPECT_EQ(Length->Time(), S.Shown) << S.Ms << " mode " << S.Mode;
  }
  // The button is "Imute", the command "IMUTE" in any spelling.
  auto* Mute = dynamic_cast<TQXCheckedButton*>(Find("Imute"));
  ASSERT_NE(Mute, nullptr);
  W.Skin.SetChecked("imute", true, false);
  EXPECT_TRUE(Mute->Checked());
  W.Skin.UpdatePlayButtons(true);
  EXPECT_TRUE(dynamic_cast<TQXCheckedButton*>(Find("Play"))->Checked());
  W.Skin.UpdatePlaybackState(false, true);
  EXPECT_EQ(dynamic_cast<TQXBitmapChanger*>(Find("PlayBack"))->Number(), 2);
  W.Skin.SetSeekPosition(500);
  EXPECT_EQ(dynamic_cast<TQXSlider*>(Find("Seek"))->Position(), 500);
  W.Skin.SetVolume(40);
  EXPECT_EQ(dynamic_cast<TQXSlider*>(Find("Volume"))->Percentage(), 40);
  W.Skin.SetTitle("A title");
  EXPECT_EQ(dynamic_cast<TQXText*>(Find("Title"))->Text(), "A title");
  W.Skin.Clear();
  W.Skin.SetTitle("after");  // no skin: nothing happens
  EXPECT_TRUE(W.Skin.Buttons().empty());
}

// Middle pieces of no length would tile forever: they get 5 pixels; other
// pieces keep what the skin says.
TEST(Windows, FramePieceCorrections) {
  TSkinFramePieces P;
  P.TM = {1, 2, 0, 7};
  P.BM = {1, 2, -3, 7};
  P.LM = {4, 4, 6, 0};
  P.RM = {4, 4, 0, 0};
  TQXWindow Frame;
  Frame.SetPieces(P);
  EXPECT_EQ(Frame.Pieces().TM, (TSpriteRect{1, 2, 5, 7}));
  EXPECT_EQ(Frame.Pieces().BM, (TSpriteRect{1, 2, 5, 7}));
  EXPECT_EQ(Frame.Pieces().LM, (TSpriteRect{4, 4, 6, 5}));
  EXPECT_EQ(Frame.Pieces().RM, (TSpriteRect{4, 4, 0, 0}));
}

// A stopped player paints nothing and its animation clock is off.
TEST(Windows, IdleWindowsPaintNothing) {
  TShown S;
  QTest::qWait(300);
  const int Before = S.W.Main.PaintCount() + S.W.Equalizer.PaintCount() + S.W.Playlist.PaintCount();
  QTest::qWait(2000);
  EXPECT_EQ(S.W.Main.PaintCount() + S.W.Equalizer.PaintCount() + S.W.Playlist.PaintCount(), Before);
  EXPECT_FALSE(S.W.Group.Clock.Running());
}

// Tab walks the controls, Space presses the focused button, and a screen
// reader sees each control's name and role. At scale 2 a click lands on the
// control under it at scale 1.
TEST(Windows, KeyboardAccessibilityAndScaledClicks) {
  TShown S("None", 2);
  S.W.Main.activateWindow();
  QTest::keyClick(&S.W.Main, Qt::Key_Tab);
  TQXGraphicControl* First = S.W.Main.FocusedControl();
  ASSERT_NE(First, nullptr);
  EXPECT_TRUE(First->Focused());
  QTest::keyClick(&S.W.Main, Qt::Key_Tab);
  EXPECT_NE(S.W.Main.FocusedControl(), First);
  QTest::keyClick(&S.W.Main, Qt::Key_Backtab);
  EXPECT_EQ(S.W.Main.FocusedControl(), First);

  int Stop = -1;
  for (size_t I = 0; I < S.W.Main.Controls().size(); ++I)
    if (S.W.Main.Controls()[I]->Name == "Stop") Stop = int(I);
  ASSERT_GE(Stop, 0);
  QAccessibleInterface* Button = AccessibleControl(&S.W.Main, Stop);
  ASSERT_NE(Button, nullptr);
  EXPECT_EQ(Button->text(QAccessible::Name), "Stop");
  EXPECT_EQ(Button->role(), QAccessible::Button);
  EXPECT_EQ(Button->rect().size(), QSize(40, 36));  // 20 × 18 at scale 2

  // Stop sits at 86,89 (20 × 18): its middle on the screen is at twice that.
  QTest::mouseClick(&S.W.Main, Qt::LeftButton, {}, QPoint(2 * 96, 2 * 98));
  ASSERT_FALSE(S.Owner.Commands.empty());
  EXPECT_EQ(S.Owner.Commands.back(), "Stop");
}

// Updates of one kind collapse to the newest; events all arrive, in order.
TEST(EngineBridge, KeepsOnlyTheNewestOfEachKind) {
  App();
  TQXEngineBridge Bridge;
  std::vector<int> Positions, Events;
  QThread* Engine = QThread::create([&] {
    for (int I = 0; I < 1000; ++I) Bridge.PostLatest(TQXEngineBridge::ekPosition, [&, I] { Positions.push_back(I); });
    for (int I = 0; I < 3; ++I) Bridge.Post([&, I] { Events.push_back(I); });
  });
  Engine->start();
  Engine->wait();
  delete Engine;
  QCoreApplication::processEvents();
  EXPECT_EQ(Positions, std::vector<int>{999});
  EXPECT_EQ(Events, (std::vector<int>{0, 1, 2}));
}
