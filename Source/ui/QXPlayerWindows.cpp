/*
 * Wires the main, equaliser and playlist windows, the list view and the skin into one unit through
 * callbacks. Keys a window leaves unused travel from the equaliser to the main window, and from
 * the playlist window to its list. Files enter through an event filter on the main and playlist
 * windows and leave as a Qt drag started by the list. Platform choice has to come first, then
 * construction, then the docked display.
 */
#include "QXPlayerWindows.h"

#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <cstdlib>

#include "QXX11.h"
#include "UDebug.h"

namespace qx {

namespace {

// Takes drops of URLs from other programs; drags that start in the player
// (entries dragged out of the list) are not dropped back into it.
class TFileDropTarget : public QObject {
 public:
  // Handler is held by reference, so a callback assigned to OnFilesDropped after construction is
  // still the one called.
  TFileDropTarget(std::function<void(const std::vector<std::string>&)>& Handler, QObject* Parent)
      : QObject(Parent), FHandler(Handler) {}

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    switch (Event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* Drag = static_cast<QDropEvent*>(Event);
        if (Accepts(*Drag)) Drag->acceptProposedAction();
        // Returning true keeps the window's own handlers from seeing the event, whether the drag
        // was accepted or not.
        return true;
      }
      case QEvent::Drop: {
        auto* Drop = static_cast<QDropEvent*>(Event);
        if (!Accepts(*Drop)) return true;
        Drop->acceptProposedAction();
        if (FHandler) FHandler(DroppedPaths(Drop->mimeData()->urls()));
        return true;
      }
      default: return false;
    }
  }

 private:
  // Qt gives a source object just for drags begun in this application, so a null source means
  // another program.
  static bool Accepts(const QDropEvent& Event) { return !Event.source() && Event.mimeData()->hasUrls(); }
  std::function<void(const std::vector<std::string>&)>& FHandler;
};

QUrl UrlOf(const std::string& Path) {
  const QString Text = QString::fromStdString(Path);
  // A path counts as a URL when it contains "://"; anything else, such as /music/a.ogg, becomes a
  // file URL.
  return Text.contains("://") ? QUrl(Text) : QUrl::fromLocalFile(Text);
}

}  // namespace

std::vector<std::string> DroppedPaths(const QList<QUrl>& Urls) {
  std::vector<std::string> Paths;
  for (const QUrl& Url : Urls) {
    if (Url.isEmpty()) continue;
    Paths.push_back(Url.isLocalFile() ? Url.toLocalFile().toStdString() : Url.toString().toStdString());
  }
  return Paths;
}

TQXPlayerWindows::TQXPlayerWindows(IQXSkinOwner* Owner, TQXPlaylist* List)
    : FOwnList(List ? nullptr : std::make_unique<TQXPlaylist>()),
      PlaylistView(List ? *List : *FOwnList),
      Skin({&Main, &Playlist, &Equalizer, &PlaylistView}, Group, Owner) {
  Main.setWindowTitle("Quavix3 Main Window");
  Playlist.setWindowTitle("Quavix3 Playlist Window");
  Equalizer.OnUnhandledKey = [this](QKeyEvent* Event) { QCoreApplication::sendEvent(&Main, Event); };
  Equalizer.OnVisibilityChanged = [this](bool Visible) { Skin.SetChecked("ToggleEqualizer", Visible, false); };
  // The list takes the keys no other control of its window wanted.
  Playlist.OnUnhandledKey = [this](QKeyEvent* Event) {
    // A list that has the focus is passed over here; otherwise it gets the key as a fallback.
    if (!PlaylistView.Focused()) PlaylistView.KeyPress(Event->key(), ShiftState(Event->modifiers()));
  };
  PlaylistView.OnFocusRequest = [this] { Playlist.SetFocusedControl(&PlaylistView); };
  PlaylistView.OnDragOut = [this](const std::vector<std::string>& Paths) {
    auto* Data = new QMimeData;
    QList<QUrl> Urls;
    for (const std::string& Path : Paths) Urls << UrlOf(Path);
    Data->setUrls(Urls);
    auto* Drag = new QDrag(&Playlist);
    // The drag takes ownership of the data, and exec returns once the drop is done or cancelled.
    Drag->setMimeData(Data);
    Drag->exec(Qt::CopyAction);
  };
  for (TQXFormEx* Form : {&Main, &Playlist}) {
    Form->setAcceptDrops(true);
    // The form is the filter's parent and deletes it.
    Form->installEventFilter(new TFileDropTarget(OnFilesDropped, Form));
  }
}

TQXPlayerWindows::~TQXPlayerWindows() = default;

void TQXPlayerWindows::ShowDocked() {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  const QPoint Origin = Screen ? Screen->availableGeometry().topLeft() + QPoint(32, 32) : QPoint(32, 32);
  Main.move(Origin);
  // The offsets use the heights at the time of the call: with a main window 116 high and an
  // equaliser 100 high, the playlist goes 216 below the origin.
  Equalizer.move(Origin + QPoint(0, Main.height()));
  Playlist.move(Origin + QPoint(0, Main.height() + Equalizer.height()));
  for (TQXFormEx* Form : {&Main, static_cast<TQXFormEx*>(&Equalizer), &Playlist}) Form->show();
  if (!RunningOnX11()) DebugLog("* WARNING * No X11 display: the windows cannot dock to each other");
}

void PreferX11Platform() {
  // Presence alone is tested, so a variable set to empty text also counts as a choice.
  if (std::getenv("QT_QPA_PLATFORM")) return;
  if (std::getenv("WAYLAND_DISPLAY") && std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "xcb", 1);
}

}  // namespace qx
