#pragma once
// MPRIS2 on the session bus, so that desktop media keys, sound applets and
// playerctl control the player: org.mpris.MediaPlayer2 (Raise, Quit, the
// identity) and org.mpris.MediaPlayer2.Player (transport, seeking, volume,
// loop and shuffle, metadata of the current media).

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>
#include <string>

#include "UTypes.h"

namespace qx {

class TfrmMain;

inline constexpr char MprisServiceName[] = "org.mpris.MediaPlayer2.quavix3";

// The folder where embedded cover art is written for other programs to show:
// $XDG_CACHE_HOME/quavix3/art (~/.cache when unset), with a trailing "/".
std::string CoverArtCacheFolder();
// A file: URL of the media's cover: its embedded picture, written once into
// the cache under a name taken from the picture's bytes; else a cover image
// beside the file (cover, folder or front; .jpg or .png); else empty.
QString CoverArtUrl(const std::string& MediaPath);

class TQXMprisRoot : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ CanQuit)
  Q_PROPERTY(bool CanRaise READ CanRaise)
  Q_PROPERTY(bool HasTrackList READ HasTrackList)
  Q_PROPERTY(QString Identity READ Identity)
  Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

 public:
  TQXMprisRoot(QObject* Parent, TfrmMain& Main);
  bool CanQuit() const { return true; }
  bool CanRaise() const { return true; }
  bool HasTrackList() const { return false; }
  QString Identity() const { return QStringLiteral("Quavix3"); }
  QString DesktopEntry() const { return QStringLiteral("quavix3"); }
  QStringList SupportedUriSchemes() const { return {"file", "http", "https", "mms"}; }
  QStringList SupportedMimeTypes() const;

 public slots:
  void Raise();
  void Quit();

 private:
  TfrmMain& FMain;
};

class TQXMprisPlayer : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
  Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE SetLoopStatus)
  Q_PROPERTY(double Rate READ Rate WRITE SetRate)
  Q_PROPERTY(bool Shuffle READ Shuffle WRITE SetShuffle)
  Q_PROPERTY(QVariantMap Metadata READ Metadata)
  Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
  Q_PROPERTY(qlonglong Position READ Position)
  Q_PROPERTY(double MinimumRate READ MinimumRate)
  Q_PROPERTY(double MaximumRate READ MaximumRate)
  Q_PROPERTY(bool CanGoNext READ CanControl)
  Q_PROPERTY(bool CanGoPrevious READ CanControl)
  Q_PROPERTY(bool CanPlay READ CanControl)
  Q_PROPERTY(bool CanPause READ CanControl)
  Q_PROPERTY(bool CanSeek READ CanSeek)
  Q_PROPERTY(bool CanControl READ CanControl)

 public:
  TQXMprisPlayer(QObject* Parent, TfrmMain& Main);

  QString PlaybackStatus() const;
  QString LoopStatus() const;
  void SetLoopStatus(const QString& Status);
  double Rate() const { return FRate; }
  void SetRate(double Rate);
  bool Shuffle() const;
  void SetShuffle(bool Value);
  QVariantMap Metadata() const;
  double Volume() const;
  void SetVolume(double Value);
  qlonglong Position() const;
  double MinimumRate() const;
  double MaximumRate() const;
  bool CanSeek() const;
  bool CanControl() const { return true; }

  // Sends PropertiesChanged for what differs from the last announcement.
  void AnnounceChanges();

 public slots:
  void Next();
  void Previous();
  void Pause();
  void PlayPause();
  void Stop();
  void Play();
  void Seek(qlonglong Offset);
  void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
  void OpenUri(const QString& Uri);

 signals:
  void Seeked(qlonglong Position);

 private:
  QVariantMap Snapshot() const;
  // The tags of the media, read once per file.
  // Read once per file and title: a tag edit retitles the open media, and
  // the tags are read again.
  struct TTrackTags {
    std::string FileName, Title;
    QString Artist, Album, ArtUrl;
  };
  const TTrackTags& TagsOf(const TMediaInformation& Media) const;

  TfrmMain& FMain;
  mutable TTrackTags FTags;
  double FRate = 1.0;
  QVariantMap FAnnounced;
};

// Registers both interfaces at /org/mpris/MediaPlayer2 and takes the service
// name; null when there is no session bus.
class TQXMpris : public QObject {
 public:
  static TQXMpris* Create(TfrmMain& Main, QObject* Parent);
  void AnnounceChanges() { FPlayer->AnnounceChanges(); }

 private:
  TQXMpris(TfrmMain& Main, QObject* Parent);
  TQXMprisPlayer* FPlayer;
};

}  // namespace qx
