#pragma once
// Single instance per user and the hand-over to the running copy.
//
// The first copy takes the instance lock and listens on the per-user socket;
// a later copy finds the lock taken, hands its file (when the command line is
// exactly one existing file) to the first copy, asks it to come to the front
// and ends. Only processes of the same user are served.

#include <QObject>
#include <QStringList>
#include <functional>

#include "QXRemote.h"

class QLocalServer;
class QLocalSocket;

namespace qx {

// Data code of our own: the "/ADD:" form hands a file to enqueue.
inline constexpr int32_t CopyDataEnqueue = 100;

// What a command line asks for.
struct TCommandLine {
  enum TKind { None, Open, Enqueue, Install };
  TKind Kind = None;
  std::string Path;  // absolute
};
// Exactly one argument naming an existing file opens it (a skin package
// installs it); "/ADD:path" enqueues and "/INSTALL:path" installs an existing
// file. Anything else (URLs, several arguments, missing files) asks nothing.
TCommandLine ParseCommandLine(const QStringList& Arguments);

// The request that hands a command line over; false when it hands nothing.
bool HandOverRequest(const TCommandLine& Command, TRemoteRequest& Request);

class TQXInstanceServer : public QObject {
 public:
  using THandler = std::function<int32_t(const TRemoteRequest&)>;
  explicit TQXInstanceServer(THandler Handler, QObject* Parent = nullptr);
  ~TQXInstanceServer() override;

  // Listens on InstanceSocketPath(); call only while holding the instance lock
  // (a socket left by a copy that crashed is then removed first).
  bool Listen();

 private:
  void Accept();
  void Serve(QLocalSocket* Socket);

  THandler FHandler;
  QLocalServer* FServer;
};

// Start-up: true when this process is the first copy (it then holds Lock).
// Otherwise the command line is handed to the first copy and the caller ends
// with exit code 0.
bool BecomePrimaryInstance(TInstanceLock& Lock, const QStringList& Arguments);

}  // namespace qx
