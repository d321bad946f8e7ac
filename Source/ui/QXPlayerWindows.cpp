#include "QXPlayerWindows.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <cstdlib>

#include "QXX11.h"
#include "UDebug.h"

namespace qx {

TQXPlayerWindows::TQXPlayerWindows(IQXSkinOwner* Owner)
    : Skin({&Main, &Playlist, &Equalizer}, Group, Owner) {
  Main.setWindowTitle("Quavix3 Main Window");
  Playlist.setWindowTitle("Quavix3 Playlist Window");
  Equalizer.OnUnhandledKey = [this](QKeyEvent* Event) { QCoreApplication::sendEvent(&Main, Event); };
  Equalizer.OnVisibilityChanged = [this](bool Visible) { Skin.SetChecked("ToggleEqualizer", Visible, false); };
}

void TQXPlayerWindows::ShowDocked() {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  const QPoint Origin = Screen ? Screen->availableGeometry().topLeft() + QPoint(32, 32) : QPoint(32, 32);
  Main.move(Origin);
  Equalizer.move(Origin + QPoint(0, Main.height()));
  Playlist.move(Origin + QPoint(0, Main.height() + Equalizer.height()));
  for (TQXFormEx* Form : {&Main, static_cast<TQXFormEx*>(&Equalizer), &Playlist}) Form->show();
  if (!RunningOnX11()) DebugLog("* WARNING * No X11 display: the windows cannot dock to each other");
}

void PreferX11Platform() {
  if (std::getenv("QT_QPA_PLATFORM")) return;
  if (std::getenv("WAYLAND_DISPLAY") && std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "xcb", 1);
}

}  // namespace qx
