/*
 * Keeps the program to one running copy per user and passes work from a later copy to the first
 * over a local socket. BecomePrimaryInstance decides which side a process is on; a later copy
 * parses its command line, turns it into a request and sends it. On the first copy Listen opens
 * the socket, Accept checks each peer, and Serve decodes requests, runs FHandler and writes its
 * result back.
 */
#include "UInstance.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <chrono>

#include "UDebug.h"

namespace qx {

namespace {

constexpr int ReplyTimeoutMs = 5000;
// A second copy started together with the first waits this long for it to listen.
constexpr int PrimaryStartMs = 10000;
constexpr char SkinPackageExtension[] = "qz3";

bool IsExistingFile(const QString& Path) {
  const QFileInfo info(Path);
  return info.exists() && !info.isDir();
}

// Gives None unless Path is an existing file. Only Open turns into Install for a skin package, so
// "/ADD:" with a .QZ3 file still enqueues it. The path is made absolute here because the receiving
// copy may run in another folder.
TCommandLine CommandFor(TCommandLine::TKind Kind, const QString& Path) {
  if (!IsExistingFile(Path)) return {};
  const QFileInfo info(Path);
  if (Kind == TCommandLine::Open && info.suffix().compare(SkinPackageExtension, Qt::CaseInsensitive) == 0)
    Kind = TCommandLine::Install;
  return {Kind, info.absoluteFilePath().toStdString()};
}

// The peer runs as our user: the folder is private already, this also holds
// when someone hands a connected socket over.
bool PeerIsOurUser(QLocalSocket* Socket) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  return getsockopt(static_cast<int>(Socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                    &length) == 0 &&
         credentials.uid == getuid();
}

// Tries again about every 50 ms while attempts fail quickly, for up to 10 s. An attempt that
// lasted 5 s counts as timed out and ends the loop at once. The result value of the request is
// dropped; only delivery counts here.
bool SendWithRetry(const TRemoteRequest& Request) {
  using TClock = std::chrono::steady_clock;
  const auto deadline = TClock::now() + std::chrono::milliseconds(PrimaryStartMs);
  int32_t result = 0;
  for (;;) {
    const auto attempt = TClock::now();
    if (SendRemoteRequest(Request, ReplyTimeoutMs, result)) return true;
    // Only a refused connection is worth another try: a copy that took the
    // request but did not answer must not get it twice.
    const bool timedOut = TClock::now() - attempt >= std::chrono::milliseconds(ReplyTimeoutMs);
    if (timedOut || TClock::now() >= deadline) return false;
    QThread::msleep(50);
  }
}

}  // namespace

TCommandLine ParseCommandLine(const QStringList& Arguments) {
  if (Arguments.size() != 1) return {};
  const QString& argument = Arguments.front();
  // A matching prefix settles the kind, so "/ADD:" with a missing file gives None and is not tried
  // again as a plain path. One pair of quotes around the path is removed: /ADD:"a b.avi" names the
  // file a b.avi.
  for (const auto& [prefix, kind] : {std::pair{QStringLiteral("/ADD:"), TCommandLine::Enqueue},
                                     std::pair{QStringLiteral("/INSTALL:"), TCommandLine::Install}})
    if (argument.startsWith(prefix, Qt::CaseInsensitive)) {
      QString path = argument.mid(prefix.size());
      if (path.size() >= 2 && path.startsWith('"') && path.endsWith('"')) path = path.mid(1, path.size() - 2);
      return CommandFor(kind, path);
    }
  return CommandFor(TCommandLine::Open, argument.trimmed());
}

// Install and None hand nothing over and leave Request untouched.
bool HandOverRequest(const TCommandLine& Command, TRemoteRequest& Request) {
  if (Command.Kind != TCommandLine::Open && Command.Kind != TCommandLine::Enqueue) return false;
  Request = {TRemoteKind::CopyData, Command.Kind == TCommandLine::Open ? CopyDataOpenFile : CopyDataEnqueue, 0,
             Command.Path};
  return true;
}

TQXInstanceServer::TQXInstanceServer(THandler Handler, QObject* Parent)
    : QObject(Parent), FHandler(std::move(Handler)), FServer(new QLocalServer(this)) {
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  connect(FServer, &QLocalServer::newConnection, this, [this] { Accept(); });
}

TQXInstanceServer::~TQXInstanceServer() { FServer->close(); }

bool TQXInstanceServer::Listen() {
  const QString path = QString::fromStdString(InstanceSocketPath());
  if (path.isEmpty()) return false;
  // A socket file left behind would make listen fail because the address is in use.
  QLocalServer::removeServer(path);
  const bool listening = FServer->listen(path);
  if (!listening) DebugLog("* FAIL * instance socket: " + FServer->errorString().toStdString());
  return listening;
}

void TQXInstanceServer::Accept() {
  // One signal may stand for several waiting connections, so the queue is emptied.
  while (QLocalSocket* socket = FServer->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!PeerIsOurUser(socket)) {
      socket->abort();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Serve(socket); });
    // Bytes may have arrived before readyRead was connected, and no signal would announce those
    // again.
    if (socket->bytesAvailable() > 0) Serve(socket);
  }
}

// A read may end inside a request or hold several. Complete ones are answered in order, and the
// rest is kept in a property of this socket until more bytes come, so peers never mix. Invalid
// data ends the connection, as the start of the next request can no longer be found.
void TQXInstanceServer::Serve(QLocalSocket* Socket) {
  QByteArray pending = Socket->property("pending").toByteArray() + Socket->readAll();
  for (;;) {
    TRemoteRequest request;
    size_t consumed = 0;
    const TRemoteDecode state =
        DecodeRemoteRequest(std::string_view(pending.constData(), static_cast<size_t>(pending.size())), request,
                            consumed);
    if (state == TRemoteDecode::Invalid) {
      Socket->abort();
      return;
    }
    if (state == TRemoteDecode::NeedMore) break;
    pending.remove(0, static_cast<qsizetype>(consumed));
    const std::string reply = EncodeRemoteResult(FHandler(request));
    Socket->write(reply.data(), static_cast<qint64>(reply.size()));
    Socket->flush();
  }
  Socket->setProperty("pending", pending);
}

// Without a private folder each copy runs on its own and Lock is not taken. If handing over the
// file fails, the Raise request is skipped, since the first copy has just proved unreachable.
bool BecomePrimaryInstance(TInstanceLock& Lock, const QStringList& Arguments) {
  if (InstanceFolder().empty()) {
    DebugLog("* WARNING * No private folder for the instance socket; single instance is off");
    return true;
  }
  if (Lock.TryAcquire()) return true;
  TRemoteRequest request;
  if (HandOverRequest(ParseCommandLine(Arguments), request) && !SendWithRetry(request)) return false;
  SendWithRetry({TRemoteKind::Raise, 0, 0, {}});
  return false;
}

}  // namespace qx
