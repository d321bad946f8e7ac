/*
 * Lets programs on the D-Bus session bus read and drive the player. One registered object carries
 * two adaptors, one for identity, raising and quitting, the other for transport and state. Calls
 * and property writes become the player's own actions, slider events or seeks, and reads mostly
 * ask the main form afresh. AnnounceChanges compares a new snapshot with the last one and
 * broadcasts the differences, so changes made elsewhere reach listeners only when it is called.
 * Tags and cover art need file reads and are therefore cached.
 */
#include "UMpris.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QUrl>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "QXConfig.h"
#include "QXCoverArt.h"
#include "QXShuffle.h"
#include "UDebug.h"
#include "UFunctions.h"
#include "UMain.h"
#include "UTags.h"

namespace qx {

namespace {

constexpr char ObjectPath[] = "/org/mpris/MediaPlayer2";
constexpr char PlayerInterface[] = "org.mpris.MediaPlayer2.Player";
constexpr char NoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// The player counts time in units of 100 ns, ten to a microsecond: 25,000,000 becomes 2,500,000,
// which is 2.5 seconds. The division drops what is below one microsecond.
qlonglong ToMicroseconds(int64_t Reference) { return Reference / 10; }
int64_t FromMicroseconds(qlonglong Microseconds) { return Microseconds * 10; }

// The id is built from the playlist index, so index 4 gives /org/quavix3/track/4 and a negative
// index gives NoTrack. It names a position, not a file. SetPosition compares against the same
// string.
QString TrackId(const TfrmMain& Main) {
  const int current = const_cast<TfrmMain&>(Main).Playlist().CurrentItem();
  return current >= 0 ? QStringLiteral("/org/quavix3/track/%1").arg(current) : QString(NoTrack);
}

// A cover picture in the media's folder, matched without regard to case.
QString CoverBeside(const std::string& MediaPath) {
  static constexpr std::string_view Names[] = {"cover.jpg", "cover.png", "folder.jpg", "folder.png", "front.jpg",
                                               "front.png"};
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception. The first match in directory order wins, not the order of Names, so a folder with
  // cover.jpg and front.png may yield either.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(MediaPath).parent_path(), error)) {
    const std::string name = LowerCase(entry.path().filename().string());
    for (std::string_view wanted : Names)
      if (name == wanted && entry.is_regular_file(error))
        return QUrl::fromLocalFile(QString::fromStdString(entry.path().string())).toString();
  }
  return {};
}

}  // namespace

std::string CoverArtCacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  // A cache path that does not start with "/" is ignored, as if the variable were unset.
  const std::string base = cache && *cache == '/' ? cache : std::string(home ? home : "") + "/.cache";
  return base + "/quavix3/art/";
}

QString CoverArtUrl(const std::string& MediaPath) {
  // A "://" marks a stream address, which has neither a file to read nor a folder to search.
  if (MediaPath.find("://") != std::string::npos) return {};
  TEmbeddedPicture picture;
  if (!ReadEmbeddedPicture(MediaPath, picture)) return CoverBeside(MediaPath);
  // Naming the file by its content lets tracks with the same picture share one cache file. A
  // changed picture gets a new name, so an existing file never has to be rewritten.
  const QByteArray digest = QCryptographicHash::hash(QByteArrayView(picture.Data.data(), qsizetype(picture.Data.size())),
                                                     QCryptographicHash::Sha1);
  const std::string folder = CoverArtCacheFolder();
  const std::string file = folder + digest.toHex().toStdString() + PictureExtension(picture.Data);
  std::error_code error;
  if (!std::filesystem::exists(file, error)) {
    std::filesystem::create_directories(folder, error);
    // Only the user may enter the art folder. Errors from these two folder calls are not checked;
    // a folder that could not be made shows up as a failed write below.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    if (!WriteFileAtomically(file, picture.Data)) {
      DebugLog("* WARNING * Cover art could not be written to " + file);
      return {};
    }
  }
  return QUrl::fromLocalFile(QString::fromStdString(file)).toString();
}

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
  // The starting state is the baseline, so the first announcement carries only what has changed
  // since construction.
  FAnnounced = Snapshot();
}

QString TQXMprisPlayer::PlaybackStatus() const {
  switch (FMain.Player().GetState()) {
    case StatePlaying: return "Playing";
    case StatePaused: return "Paused";
    // A closed player also reports Stopped, since the interface knows just these three values.
    default: return "Stopped";
  }
}

QString TQXMprisPlayer::LoopStatus() const {
  return FMain.Settings().PlayOptions.Repeat != RepeatOff ? "Playlist" : "None";
}

void TQXMprisPlayer::SetLoopStatus(const QString& Status) {
  // The action runs only if on or off differs from what is wanted, so asking for the present state
  // does nothing. Any text but "None" counts as on, "Track" included.
  if ((Status != "None") != (FMain.Settings().PlayOptions.Repeat != RepeatOff)) FMain.Actions().Execute(TAction::Repeat);
  AnnounceChanges();
}

void TQXMprisPlayer::SetRate(double Rate) {
  // FRate keeps the clamped value, and Rate() returns that rather than asking the player.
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
  // The track id is set before the closed check, so a closed player still answers with a map
  // holding just this entry. The object path type is what the interface expects here; a plain
  // string would have another D-Bus type.
  map["mpris:trackid"] = QVariant::fromValue(QDBusObjectPath(TrackId(FMain)));
  const TMediaInformation& media = FMain.Media();
  if (FMain.Player().GetState() == StateClosed) return map;
  map["mpris:length"] = ToMicroseconds(media.Duration);
  map["xesam:title"] = QString::fromStdString(FMain.TitleText());
  const TTrackTags& tags = TagsOf(media);
  // The artist goes out as a list because that field is defined as a list of strings. Empty tags
  // are left out instead of being sent blank.
  if (!tags.Artist.isEmpty()) map["xesam:artist"] = QStringList{tags.Artist};
  if (!tags.Album.isEmpty()) map["xesam:album"] = tags.Album;
  if (!tags.ArtUrl.isEmpty()) map["mpris:artUrl"] = tags.ArtUrl;
  if (!media.FileName.empty()) {
    const bool url = media.FileName.find("://") != std::string::npos;
    map["xesam:url"] = url ? QString::fromStdString(media.FileName)
                           : QUrl::fromLocalFile(QString::fromStdString(media.FileName)).toString();
  }
  return map;
}

const TQXMprisPlayer::TTrackTags& TQXMprisPlayer::TagsOf(const TMediaInformation& Media) const {
  // Both file name and title must match for the cached tags to be reused. The returned reference
  // points to FTags, so a later call for other media overwrites what it shows.
  if (Media.FileName == FTags.FileName && Media.Title == FTags.Title) return FTags;
  // The key is stored before anything is read, so streams and files without tags also count as
  // cached and are not looked up again on each snapshot.
  FTags = {Media.FileName, Media.Title, {}, {}, {}};
  if (Media.FileName.empty() || Media.FileName.find("://") != std::string::npos) return FTags;
  const TTitleValues values = ReadTitleValues(Media.FileName);
  FTags.Artist = QString::fromStdString(values.Artist);
  FTags.Album = QString::fromStdString(values.Album);
  FTags.ArtUrl = CoverArtUrl(Media.FileName);
  return FTags;
}

double TQXMprisPlayer::Volume() const { return FMain.Settings().AudioSettings.Volume / 100.0; }

void TQXMprisPlayer::SetVolume(double Value) {
  // Rounding matters: 0.29 * 100 comes out just under 29 and a plain cast would give 28. Values
  // outside 0 to 1 are clamped first. The change and release calls then follow the order of a
  // slider drag.
  FMain.VolumeSliderChanged(static_cast<int>(std::lround(std::clamp(Value, 0.0, 1.0) * 100)));
  FMain.VolumeSliderReleased();
  AnnounceChanges();
}

qlonglong TQXMprisPlayer::Position() const { return ToMicroseconds(FMain.Player().GetPosition()); }
double TQXMprisPlayer::MinimumRate() const { return qx::MinimumRate; }
double TQXMprisPlayer::MaximumRate() const { return qx::MaximumRate; }
// Media without a known length refuse both Seek and SetPosition.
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

// Unlike Play, this runs the Play action while playing too, so the toggling rests on that action.
void TQXMprisPlayer::PlayPause() { FMain.Actions().Execute(TAction::Play); }

void TQXMprisPlayer::Seek(qlonglong Offset) {
  if (!CanSeek()) return;
  FMain.Player().Seek(FMain.Player().GetPosition() + FromMicroseconds(Offset));
  // Position is not part of the snapshot, so clients learn of a jump only through this signal.
  emit Seeked(Position());
}

void TQXMprisPlayer::SetPosition(const QDBusObjectPath& Track, qlonglong Value) {
  // The id check drops a request meant for a track that is no longer current. A position equal to
  // the duration is still accepted.
  if (!CanSeek() || Track.path() != TrackId(FMain) || Value < 0 || FromMicroseconds(Value) > FMain.Media().Duration)
    return;
  FMain.Player().Seek(FromMicroseconds(Value));
  emit Seeked(Position());
}

void TQXMprisPlayer::OpenUri(const QString& Uri) {
  const QUrl url(Uri);
  // A file: URL becomes a plain path; anything else, such as an http address, is passed on
  // unchanged.
  const QString path = url.isLocalFile() ? url.toLocalFile() : Uri;
  FMain.OpenMedia(path.toStdString(), true, true);
}

// Position is left out because it moves all the time during playback and would make nearly every
// comparison report a change.
QVariantMap TQXMprisPlayer::Snapshot() const {
  return {{"PlaybackStatus", PlaybackStatus()}, {"LoopStatus", LoopStatus()}, {"Shuffle", Shuffle()},
          {"Volume", Volume()},                 {"Rate", Rate()},             {"Metadata", Metadata()},
          {"CanSeek", CanSeek()}};
}

void TQXMprisPlayer::AnnounceChanges() {
  const QVariantMap now = Snapshot();
  QVariantMap changed;
  // Metadata is compared as one value, so a single changed tag sends the whole map again.
  for (auto it = now.begin(); it != now.end(); ++it)
    if (FAnnounced.value(it.key()) != it.value()) changed[it.key()] = it.value();
  FAnnounced = now;
  if (changed.isEmpty()) return;
  // Qt does not send this signal for adaptor properties by itself, so it is built by hand:
  // interface name, changed values, then an empty list of invalidated names, as the new values are
  // included.
  QDBusMessage signal =
      QDBusMessage::createSignal(ObjectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
  signal << QString(PlayerInterface) << changed << QStringList();
  QDBusConnection::sessionBus().send(signal);
}

TQXMpris* TQXMpris::Create(TfrmMain& Main, QObject* Parent) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return nullptr;
  auto* mpris = new TQXMpris(Main, Parent);
  // The object is registered before the name, so a client that sees the name appear finds the
  // object already there. Null is also returned when the name cannot be taken, for instance
  // because another instance holds it.
  if (!bus.registerObject(ObjectPath, mpris) || !bus.registerService(MprisServiceName)) {
    delete mpris;
    return nullptr;
  }
  return mpris;
}

TQXMpris::TQXMpris(TfrmMain& Main, QObject* Parent) : QObject(Parent) {
  // Qt finds adaptors as children of the registered object, so both must exist before Create
  // registers it. As children they are also deleted with it.
  new TQXMprisRoot(this, Main);
  FPlayer = new TQXMprisPlayer(this, Main);
}

}  // namespace qx
