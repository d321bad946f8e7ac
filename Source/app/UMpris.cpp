#include "UMpris.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QUrl>
#include <cmath>
#include <filesystem>

#include "QXShuffle.h"
#include "UFunctions.h"
#include "UMain.h"

namespace qx {

namespace {

constexpr char ObjectPath[] = "/org/mpris/MediaPlayer2";
constexpr char PlayerInterface[] = "org.mpris.MediaPlayer2.Player";
constexpr char NoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

qlonglong ToMicroseconds(int64_t Reference) { return Reference / 10; }
int64_t FromMicroseconds(qlonglong Microseconds) { return Microseconds * 10; }

QString TrackId(const TfrmMain& Main) {
  const int current = const_cast<TfrmMain&>(Main).Playlist().CurrentItem();
  return current >= 0 ? QStringLiteral("/org/quavix3/track/%1").arg(current) : QString(NoTrack);
}

}  // namespace

TQXMprisRoot::TQXMprisRoot(QObject* Parent, TfrmMain& Main) : QDBusAbstractAdaptor(Parent), FMain(Main) {}

QStringList TQXMprisRoot::SupportedMimeTypes() const {
  return {"audio/mpeg", "audio/ogg", "audio/x-vorbis+ogg", "audio/flac", "audio/x-wav", "audio/x-ms-wma",
          "video/x-msvideo", "video/x-matroska", "video/mp4", "video/mpeg", "audio/x-mpegurl", "audio/x-scpls"};
}

void TQXMprisRoot::Raise() {
  FMain.Raise();
}

void TQXMprisRoot::Quit() { FMain.Actions().Execute(TAction::Exit); }

TQXMprisPlayer::TQXMprisPlayer(QObject* Parent, TfrmMain& Main) : QDBusAbstractAdaptor(Parent), FMain(Main) {
  setAutoRelaySignals(true);
  FAnnounced = Snapshot();
}

QString TQXMprisPlayer::PlaybackStatus() const {
  switch (FMain.Player().GetState()) {
    case StatePlaying: return "Playing";
    case StatePaused: return "Paused";
    default: return "Stopped";
  }
}

QString TQXMprisPlayer::LoopStatus() const {
  return FMain.Settings().PlayOptions.Repeat != RepeatOff ? "Playlist" : "None";
}

void TQXMprisPlayer::SetLoopStatus(const QString& Status) {
  if ((Status != "None") != (FMain.Settings().PlayOptions.Repeat != RepeatOff)) FMain.Actions().Execute(TAction::Repeat);
  AnnounceChanges();
}

void TQXMprisPlayer::SetRate(double Rate) {
  FRate = std::clamp(Rate, qx::MinimumRate, qx::MaximumRate);
  FMain.Player().SetRate(FRate);
  AnnounceChanges();
}

bool TQXMprisPlayer::Shuffle() const { return FMain.Settings().PlayOptions.Shuffle; }

void TQXMprisPlayer::SetShuffle(bool Value) {
  if (Value != Shuffle()) FMain.Actions().Execute(TAction::Shuffle);
  AnnounceChanges();
}

QVariantMap TQXMprisPlayer::Metadata() const {
  QVariantMap map;
  map["mpris:trackid"] = QVariant::fromValue(QDBusObjectPath(TrackId(FMain)));
  const TMediaInformation& media = FMain.Media();
  if (FMain.Player().GetState() == StateClosed) return map;
  map["mpris:length"] = ToMicroseconds(media.Duration);
  map["xesam:title"] = QString::fromStdString(FMain.TitleText());
  if (!media.FileName.empty()) {
    const bool url = media.FileName.find("://") != std::string::npos;
    map["xesam:url"] = url ? QString::fromStdString(media.FileName)
                           : QUrl::fromLocalFile(QString::fromStdString(media.FileName)).toString();
  }
  return map;
}

double TQXMprisPlayer::Volume() const { return FMain.Settings().AudioSettings.Volume / 100.0; }

void TQXMprisPlayer::SetVolume(double Value) {
  FMain.VolumeSliderChanged(static_cast<int>(std::lround(std::clamp(Value, 0.0, 1.0) * 100)));
  FMain.VolumeSliderReleased();
  AnnounceChanges();
}

qlonglong TQXMprisPlayer::Position() const { return ToMicroseconds(FMain.Player().GetPosition()); }
double TQXMprisPlayer::MinimumRate() const { return qx::MinimumRate; }
double TQXMprisPlayer::MaximumRate() const { return qx::MaximumRate; }
bool TQXMprisPlayer::CanSeek() const { return FMain.Media().Duration > 0; }

void TQXMprisPlayer::Next() { FMain.Actions().Execute(TAction::Next); }
void TQXMprisPlayer::Previous() { FMain.Actions().Execute(TAction::Prev); }
void TQXMprisPlayer::Stop() { FMain.Actions().Execute(TAction::Stop); }

void TQXMprisPlayer::Pause() {
  if (FMain.Player().GetState() == StatePlaying) FMain.Actions().Execute(TAction::Pause);
}

void TQXMprisPlayer::Play() {
  if (FMain.Player().GetState() != StatePlaying) FMain.Actions().Execute(TAction::Play);
}

void TQXMprisPlayer::PlayPause() { FMain.Actions().Execute(TAction::Play); }

void TQXMprisPlayer::Seek(qlonglong Offset) {
  if (!CanSeek()) return;
  FMain.Player().Seek(FMain.Player().GetPosition() + FromMicroseconds(Offset));
  emit Seeked(Position());
}

void TQXMprisPlayer::SetPosition(const QDBusObjectPath& Track, qlonglong Value) {
  if (!CanSeek() || Track.path() != TrackId(FMain) || Value < 0 || FromMicroseconds(Value) > FMain.Media().Duration)
    return;
  FMain.Player().Seek(FromMicroseconds(Value));
  emit Seeked(Position());
}

void TQXMprisPlayer::OpenUri(const QString& Uri) {
  const QUrl url(Uri);
  const QString path = url.isLocalFile() ? url.toLocalFile() : Uri;
  FMain.OpenMedia(path.toStdString(), true, true);
}

QVariantMap TQXMprisPlayer::Snapshot() const {
  return {{"PlaybackStatus", PlaybackStatus()}, {"LoopStatus", LoopStatus()}, {"Shuffle", Shuffle()},
          {"Volume", Volume()},                 {"Rate", Rate()},             {"Metadata", Metadata()},
          {"CanSeek", CanSeek()}};
}

void TQXMprisPlayer::AnnounceChanges() {
  const QVariantMap now = Snapshot();
  QVariantMap changed;
  for (auto it = now.begin(); it != now.end(); ++it)
    if (FAnnounced.value(it.key()) != it.value()) changed[it.key()] = it.value();
  FAnnounced = now;
  if (changed.isEmpty()) return;
  QDBusMessage signal =
      QDBusMessage::createSignal(ObjectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
  signal << QString(PlayerInterface) << changed << QStringList();
  QDBusConnection::sessionBus().send(signal);
}

TQXMpris* TQXMpris::Create(TfrmMain& Main, QObject* Parent) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return nullptr;
  auto* mpris = new TQXMpris(Main, Parent);
  if (!bus.registerObject(ObjectPath, mpris) || !bus.registerService(MprisServiceName)) {
    delete mpris;
    return nullptr;
  }
  return mpris;
}

TQXMpris::TQXMpris(TfrmMain& Main, QObject* Parent) : QObject(Parent) {
  new TQXMprisRoot(this, Main);
  FPlayer = new TQXMprisPlayer(this, Main);
}

}  // namespace qx
