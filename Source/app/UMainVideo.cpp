// The controller's video side: the video window and where the video area
// lives, full screen, the window zoom and border, snapshots, the effect
// switches and screen modes of the dynamic menus, the colour and zoom
// dialogs, and the subtitle picture placed over the video on every tick.

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QMenu>
#include <QStandardPaths>
#include <filesystem>

#include "QXPlayerWindows.h"
#include "QXScreenModes.h"
#include "QXSubtitles.h"
#include "QXVideoFilter.h"
#include "UColorControls.h"
#include "UDebug.h"
#include "UDigitalZoom.h"
#include "UMain.h"
#include "USubtitles.h"
#include "UVideo.h"

namespace qx {

namespace {

constexpr float SubtitleAlpha = 0.75f;
// Fraction of the video height where the top edge of a subtitle picture goes, unless the picture
// would then run past the bottom.
constexpr float SubtitleTop = 0.9f;

// Pairs a menu caption with a pointer to the flag it switches, so one loop builds the menu and one
// function toggles whichever flag it is given.
struct TEffectItem {
  const char* Caption;
  bool TVideoEffects::*Switch;
};
constexpr TEffectItem EffectItems[] = {
    {"Soften", &TVideoEffects::Soften},           {"Sharpen", &TVideoEffects::Sharpen},
    {"Grayscale", &TVideoEffects::Grayscale},     {"Negative", &TVideoEffects::Negative},
    {"Flip Horizontal", &TVideoEffects::FlipHorizontal}, {"Flip Vertical", &TVideoEffects::FlipVertical},
    {"Scanlines", &TVideoEffects::Scanlines}};

// Snapshots go to the user's pictures folder under a name of their own, so
// one never replaces another.
std::string SnapshotFileName() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // Qt may return an empty location; without the fallback the path would start at the file system
  // root.
  if (folder.isEmpty()) folder = QDir::homePath();
  QDir().mkpath(folder);
  // The milliseconds keep apart two snapshots taken within the same second.
  const QString stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd hh.mm.ss.zzz");
  return (folder + "/Quavix3 " + stamp + ".png").toStdString();
}

// Returns a counted reference that the caller must release with gst_object_unref, or null when
// there is no pipeline or no element in it offers colour balance.
GstColorBalance* FindColorBalance(TQXGraph* Graph) {
  if (!Graph || !Graph->Pipeline()) return nullptr;
  GstElement* found = gst_bin_get_by_interface(GST_BIN(Graph->Pipeline()), GST_TYPE_COLOR_BALANCE);
  return found ? GST_COLOR_BALANCE(found) : nullptr;
}

}  // namespace

// Works in fractions of the video. A 400x48 picture over 800x600 gives w 0.5 and h 0.08, so it
// spans 0.25 to 0.75 across and 0.9 to 0.98 down. With no valid video size the result is the
// all-zero rectangle.
TOverlayPlace SubtitleOverlayPlace(int BitmapWidth, int BitmapHeight, int VideoWidth, int VideoHeight) {
  if (VideoWidth <= 0 || VideoHeight <= 0) return {};
  float w = float(BitmapWidth) / float(VideoWidth);
  float h = float(BitmapHeight) / float(VideoHeight);
  float left = (1 - w) / 2;
  // left + w equals (1 + w) / 2, so this holds just when the picture is wider than the video.
  // Dividing h by the old w keeps the proportions, so it must come before w becomes 1: 1600x240
  // over 800x600 goes from 2 by 0.4 to 1 by 0.2.
  if (left + w > 1) {
    left = 0;
    h = h / w;
    w = 1;
  }
  // A picture too tall to start at SubtitleTop is moved up until its bottom edge meets the
  // video's; with h 0.2 it starts at 0.8.
  const float top = h + SubtitleTop > 1 ? 1 - h : SubtitleTop;
  return {left, top, left + w, top + h};
}

// Connects player, video window and main window through callbacks. FForms must exist already, and
// the frame callback holds a reference to the area inside FVideo, so it must not be called once
// FVideo is gone.
void TfrmMain::SetUpVideo() {
  FVideo = std::make_unique<TfrmVideo>(FForms->Group);
  TQXVideoControl& area = FVideo->VideoControl();
  area.SetPlacement([this](const TRect& Client, TRect& Destination) {
    return FPlayer.UpdateVideoPosition(Client, Destination);
  });
  FPlayer.SetFrameCallback(
      [&area](const TVideoFrame& Frame) { area.PresentFrame(Frame.Width, Frame.Height, Frame.Stride, Frame.Pixels); });
  FVideo->FullscreenBar = [this] { return FForms->Skin.FullscreenBar(); };
  FVideo->OnVisibilityChanged = [this](bool Visible) {
    // Windows that hide during the exit sequence must not change the action's checked state.
    if (!FShutDown) SetChecked(TAction::ToggleVideo, Visible, false);
  };
  FVideo->OnDoubleClick = [this] { FActions.Execute(TAction::Fullscreen); };
  FVideo->installEventFilter(this);
  FForms->Main.installEventFilter(this);
  SetSnapshotClipboard([](const TQXBitmap32& Picture) {
    const QImage image(reinterpret_cast<const uchar*>(Picture.Bits()), Picture.Width(), Picture.Height(),
                       QImage::Format_ARGB32);
    // The QImage merely wraps the pixels of Picture, so the clipboard gets a deep copy that stays
    // valid after this call.
    QGuiApplication::clipboard()->setImage(image.copy());
    return true;
  });
}

// After every skin load: the area takes the skin's colour and logo and goes
// where the skin shows video.
void TfrmMain::AttachVideoArea() {
  const TSkinVideoArea& skin = FForms->Skin.VideoArea();
  TQXVideoControl& area = FVideo->VideoControl();
  area.Color = QColor::fromRgba(skin.Color);
  area.SetLogo(skin.Logo);
  // While full screen, the area stays in the video window even if the new skin embeds video;
  // ToggleFullscreen embeds it on leaving.
  if (HasSeparateVideoWindow() || FVideo->IsFullScreen()) {
    if (!FVideo->HoldsVideoControl()) FVideo->TakeVideoControl();
    // Undoes the mouse transparency that EmbedVideoArea may have set for an earlier skin.
    area.setAttribute(Qt::WA_TransparentForMouseEvents, false);
  } else {
    EmbedVideoArea();
  }
  FVideo->SetHideDelay(FSettings.MouseAutoHide);
  // The video area opens the main window's menu wherever it lives.
  FVideo->ContextMenu = FForms->Main.ContextMenu;
  FVideo->OnPopupMenu = FForms->Main.OnPopupMenu;
}

// Inside the main window the area lets the mouse through, so a press on it
// moves or sizes the main window like its background.
void TfrmMain::EmbedVideoArea() {
  TQXVideoControl& area = FVideo->VideoControl();
  // The parent comes first because PlaceEmbeddedVideo does nothing for an area outside the main
  // window. Qt hides a widget when its parent changes, hence the show() at the end.
  area.setParent(&FForms->Main);
  area.setAttribute(Qt::WA_TransparentForMouseEvents, true);
  PlaceEmbeddedVideo();
  area.show();
}

void TfrmMain::PlaceEmbeddedVideo() {
  TQXVideoControl& area = FVideo->VideoControl();
  if (area.parentWidget() != &FForms->Main) return;
  const TSkinVideoArea& skin = FForms->Skin.VideoArea();
  const TQXFormEx& main = FForms->Main;
  const TPlacement at = AnchoredPlacement(skin.Rect, akLeft | akTop | akRight | akBottom, skin.DesignW,
                                          skin.DesignH, main.ClientWidth(), main.ClientHeight());
  const int scale = main.Scale();
  // The placement is in unscaled skin units: at scale 2, a rectangle at 10,20 of 300x200 becomes
  // 20,40 of 600x400.
  area.setGeometry(at.X * scale, at.Y * scale, at.W * scale, at.H * scale);
}

bool TfrmMain::HasSeparateVideoWindow() const { return FForms->Skin.Classic(); }

// Gives null for other dialog kinds, and after a close, since the QPointer clears itself when the
// dialog is deleted.
QDialog* TfrmMain::VideoDialog(TDialog Dialog) const {
  return Dialog == TDialog::ColorControls ? FColorControls.data()
         : Dialog == TDialog::DigitalZoom ? FDigitalZoom.data()
                                          : nullptr;
}

// Opening shows the picture instead of the logo and, with video, sizes the
// window to the video; closing forgets the last frame.
void TfrmMain::ShowVideoArea(bool MediaWithVideo) {
  TQXVideoControl& area = FVideo->VideoControl();
  area.SetImageVisible(!MediaWithVideo);
  if (!MediaWithVideo) area.ClearFrame();
  area.update();
}

void TfrmMain::ToggleFullscreen() {
  FVideo->HideFullScreenBar();
  FVideo->ShowVideoCursor();
  // Read before the switch, because entering or leaving changes what IsFullScreen() returns.
  const bool leaving = FVideo->IsFullScreen();
  if (HasSeparateVideoWindow()) {
    if (leaving) {
      FVideo->LeaveFullScreen();
      const bool mediaWithVideo = FPlayer.GetState() != StateClosed && FMedia.HasVideo;
      // With VideoAutoHide on, the window stays visible after full screen just when media with
      // video is open; with it off, it is shown regardless.
      FVideo->setVisible(!FSettings.PlayOptions.VideoAutoHide || mediaWithVideo);
    } else {
      FVideo->EnterFullScreen();
    }
  } else if (leaving) {
    FVideo->LeaveFullScreen();
    FVideo->hide();
    EmbedVideoArea();
  } else {
    // The area must move out of the main window and accept the mouse again before the video window
    // fills the screen.
    FVideo->TakeVideoControl();
    FVideo->VideoControl().setAttribute(Qt::WA_TransparentForMouseEvents, false);
    FVideo->EnterFullScreen();
  }
  FVideo->activateWindow();
  SetChecked(TAction::Fullscreen, FVideo->IsFullScreen(), false);
}

bool TfrmMain::ToggleVideoBorder(bool& HasBorder) {
  if (FVideo->IsFullScreen()) return false;
  // geometry() excludes the frame, so setting it again keeps the picture area in place while the
  // border comes or goes.
  const QRect client = FVideo->geometry();
  const bool visible = FVideo->isVisible();
  FVideo->SetHasBorder(!FVideo->HasBorder());
  FVideo->setGeometry(client);
  FVideo->setVisible(visible);
  HasBorder = FVideo->HasBorder();
  return true;
}

void TfrmMain::ZoomVideo(int Percent) {
  int width = 0, height = 0;
  if (FVideo->IsFullScreen() || !FPlayer.ZoomWindow(Percent, width, height)) return;
  if (HasSeparateVideoWindow()) {
    if (FVideo->isVisible()) FVideo->SetClientSize(width, height);
    return;
  }
  TQXFormEx& main = FForms->Main;
  const TQXVideoControl& area = FVideo->VideoControl();
  if (!main.isVisible() || area.parentWidget() != &main) return;
  const int scale = main.Scale();
  // The main window grows by what the area lacks, converted to skin units. At scale 2, going from
  // a 640 to a 1280 pixel wide area adds (1280 - 640) / 2 = 320 units.
  main.SetClientSize(main.ClientWidth() + (width - area.width()) / scale,
                     main.ClientHeight() + (height - area.height()) / scale);
  PlaceEmbeddedVideo();
}

void TfrmMain::Snapshot(bool ToClipboard) {
  IQXVideoFilterInterface* filter = FPlayer.VideoFilter();
  if (!filter) return;
  if (ToClipboard) {
    filter->CopySnapshot();
    return;
  }
  const std::string file = SnapshotFileName();
  if (filter->SaveSnapshot(file) == S_OK) {
    DebugLog("Snapshot saved: " + file);
    SetTitleDisplay("Snapshot: " + std::filesystem::path(file).filename().string());
  } else {
    DebugLog("* FAIL * Snapshot: " + file);
  }
}

void TfrmMain::SendVideoEffects() {
  IQXVideoFilterInterface* filter = FPlayer.VideoFilter();
  // Without open video the switches just stay in FVideoEffects; a later call sends the whole set.
  if (!filter || FPlayer.GetState() == StateClosed || !FMedia.HasVideo) return;
  const TVideoEffects& e = FVideoEffects;
  filter->SetSoften(e.Soften);
  filter->SetSharpen(e.Sharpen);
  filter->SetGrayscale(e.Grayscale);
  filter->SetNegative(e.Negative);
  filter->SetFlipHorizontal(e.FlipHorizontal);
  filter->SetFlipVertical(e.FlipVertical);
  filter->SetScanlines(e.Scanlines);
}

void TfrmMain::ToggleVideoEffect(bool TVideoEffects::*Effect, QAction* Item) {
  FVideoEffects.*Effect = !(FVideoEffects.*Effect);
  if (Item) Item->setChecked(FVideoEffects.*Effect);
  SendVideoEffects();
}

void TfrmMain::FillVideoFilterMenu(QMenu& Menu) {
  std::vector<QAction*> items;
  for (const TEffectItem& effect : EffectItems) {
    QAction* item = Menu.addAction(effect.Caption);
    item->setCheckable(true);
    item->setChecked(FVideoEffects.*effect.Switch);
    QObject::connect(item, &QAction::triggered, this, [this, item, effect] { ToggleVideoEffect(effect.Switch, item); });
    items.push_back(item);
  }
  Menu.addSeparator();
  Menu.addAction("Disable All", [this, items] {
    FVideoEffects = {};
    // setChecked() does not emit triggered, so clearing the marks does not run ToggleVideoEffect
    // and flip the flags back on.
    for (QAction* item : items) item->setChecked(false);
    SendVideoEffects();
  });
}

void TfrmMain::FillScreenModeMenu(QMenu& Menu) {
  for (const std::string& caption : ScreenModeCaptions)
    Menu.addAction(QString::fromStdString(caption), [caption] {
      TScreenMode mode;
      if (ParseScreenMode(caption, mode)) ChangeScreenMode(mode);
    });
}

// One instance each, modeless; a second request brings the open one forward.
void TfrmMain::ShowVideoDialog(TDialog Dialog) {
  QPointer<QDialog>& slot = Dialog == TDialog::ColorControls ? FColorControls : FDigitalZoom;
  if (!slot) {
    if (Dialog == TDialog::ColorControls) {
      GstColorBalance* balance = FindColorBalance(FPlayer.Graph());
      slot = new TfrmColorControls(FPlayer.VideoFilter(), balance);
      // Gives back the reference that FindColorBalance obtained.
      if (balance) gst_object_unref(balance);
    } else {
      slot = new TfrmDigitalZoom(FPlayer, [this] { FVideo->VideoControl().update(); });
    }
    // Deletion on close empties the QPointer slot, so the next request builds a new dialog with
    // the current filter and colour balance.
    slot->setAttribute(Qt::WA_DeleteOnClose);
  }
  slot->show();
  slot->raise();
  slot->activateWindow();
}

void TfrmMain::UpdateSubtitleOverlay() {
  if (!FMedia.HasVideo || !FSubtitles || !FSubtitleRenderer || FPlayer.GetState() != StatePlaying) return;
  const std::string text = GetSubtitleText(FSubtitles.get(), FPlayer.GetPositionMs());
  // Called on each tick, so unchanged text ends here and the picture is rendered just when the
  // line changes.
  if (text == FSubtitleText) return;
  FSubtitleText = text;
  FSubtitleRenderer->SetText(text);
  const QImage& picture = FSubtitleRenderer->Bitmap();
  if (text.empty() || picture.isNull()) {
    // An empty line must remove the previous picture, or it would stay over the video.
    FPlayer.SetOverlayBitmap(nullptr);
    FVideo->VideoControl().SetOverlay(nullptr);
    return;
  }
  const TOverlayPlace at = SubtitleOverlayPlace(picture.width(), picture.height(), FMedia.VideoWidth, FMedia.VideoHeight);
  TVideoOverlay overlay;
  overlay.Picture = picture;
  // The mask drops the alpha byte of rgb(). Opaque black, 0xFF000000, becomes 0 and turns keying
  // on; any other background leaves it off.
  overlay.KeyColour = FSubtitleRenderer->BackColor().rgb() & 0xFFFFFF;
  overlay.UseKey = overlay.KeyColour == 0;
  overlay.Alpha = SubtitleAlpha;
  overlay.Left = at.Left;
  overlay.Top = at.Top;
  overlay.Right = at.Right;
  overlay.Bottom = at.Bottom;
  FVideo->VideoControl().SetOverlay(&overlay);
}

}  // namespace qx
