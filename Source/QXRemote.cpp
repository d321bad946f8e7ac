/*
 * Encodes and decodes the framed requests and results of the instance socket, finds the private
 * folder for socket and lock, and sends a request as a client. A send connects, writes one encoded
 * frame and waits for a four-byte result, with one deadline shared by the sending and receiving
 * waits. The decoder works on a growing buffer and can be called again as more bytes arrive.
 */
#include "QXRemote.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace qx {

namespace {

constexpr char Magic[4] = {'Q', 'X', '3', 'R'};
// Four magic bytes, then kind at 4, WParam at 8, LParam at 12 and data length at 16: 20 bytes in
// all.
constexpr size_t HeaderSize = 4 + 4 * 4;

// Lowest byte first whatever the machine's own order: 14 becomes 0E 00 00 00.
void PutU32(std::string& Out, uint32_t Value) {
  for (int i = 0; i < 4; ++i) Out.push_back(static_cast<char>((Value >> (8 * i)) & 0xFF));
}

uint32_t GetU32(std::string_view Bytes, size_t Pos) {
  uint32_t value = 0;
  // The unsigned char step keeps bytes from 0x80 up from being sign-extended over the higher ones.
  // The caller must make sure that four bytes exist at Pos.
  for (int i = 0; i < 4; ++i) value |= uint32_t(static_cast<unsigned char>(Bytes[Pos + i])) << (8 * i);
  return value;
}

// A folder of ours alone: a real directory (not a link), owned by us, closed to others.
bool IsPrivateFolder(const std::string& Path) {
  struct stat info {};
  return lstat(Path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & 077) == 0;
}

std::string MakePrivateFolder(const std::string& Path) {
  // An existing folder is accepted here and judged by the check below, since in /tmp another user
  // may have made it.
  if (mkdir(Path.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsPrivateFolder(Path) ? Path : std::string();
}

using TClock = std::chrono::steady_clock;

int RemainingMs(TClock::time_point Deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
  // Never negative, because poll would take that as waiting without limit.
  return left > 0 ? static_cast<int>(left) : 0;
}

bool WaitFor(int Handle, short Events, TClock::time_point Deadline) {
  pollfd fd{Handle, Events, 0};
  for (;;) {
    // The time left is computed anew on each turn, so signals cannot stretch the deadline. An
    // error or hang-up also counts as ready; the send or recv that follows reports it.
    const int ready = poll(&fd, 1, RemainingMs(Deadline));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

bool SendAll(int Handle, std::string_view Bytes, TClock::time_point Deadline) {
  while (!Bytes.empty()) {
    if (!WaitFor(Handle, POLLOUT, Deadline)) return false;
    // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE would end the
    // process by default.
    const ssize_t sent = send(Handle, Bytes.data(), Bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (sent <= 0) return false;
    Bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

bool ReceiveResult(int Handle, TClock::time_point Deadline, int32_t& Result) {
  std::string reply;
  char buffer[4];
  while (reply.size() < 4) {
    if (!WaitFor(Handle, POLLIN, Deadline)) return false;
    // Asks only for the bytes still missing, as a stream may deliver the result in pieces. A
    // return of 0 means the peer closed early.
    const ssize_t got = recv(Handle, buffer, 4 - reply.size(), 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return false;
    reply.append(buffer, static_cast<size_t>(got));
  }
  return DecodeRemoteResult(reply, Result);
}

}  // namespace

std::string EncodeRemoteRequest(const TRemoteRequest& Request) {
  std::string out(Magic, sizeof Magic);
  PutU32(out, static_cast<uint32_t>(Request.Kind));
  PutU32(out, static_cast<uint32_t>(Request.WParam));
  PutU32(out, static_cast<uint32_t>(Request.LParam));
  PutU32(out, static_cast<uint32_t>(Request.Data.size()));
  out += Request.Data;
  return out;
}

TRemoteDecode DecodeRemoteRequest(std::string_view Bytes, TRemoteRequest& Request, size_t& Consumed) {
  // Compares as much of the magic as has arrived, so a foreign stream is refused at its first
  // wrong byte and not only after a full header.
  const size_t magicSeen = std::min(Bytes.size(), sizeof Magic);
  if (std::memcmp(Bytes.data(), Magic, magicSeen) != 0) return TRemoteDecode::Invalid;
  if (Bytes.size() < HeaderSize) return TRemoteDecode::NeedMore;
  const uint32_t kind = GetU32(Bytes, 4);
  const uint32_t length = GetU32(Bytes, 16);
  // The length is judged before its data is awaited, so an oversized frame is never collected.
  if (kind < uint32_t(TRemoteKind::CopyData) || kind > uint32_t(TRemoteKind::Raise) || length > RemoteMaxData)
    return TRemoteDecode::Invalid;
  if (Bytes.size() < HeaderSize + length) return TRemoteDecode::NeedMore;
  Request.Kind = static_cast<TRemoteKind>(kind);
  Request.WParam = static_cast<int32_t>(GetU32(Bytes, 8));
  Request.LParam = static_cast<int32_t>(GetU32(Bytes, 12));
  Request.Data.assign(Bytes.substr(HeaderSize, length));
  // With 5 data bytes this is 25; whatever follows in Bytes belongs to the next request. Request
  // and Consumed are set only on Complete.
  Consumed = HeaderSize + length;
  return TRemoteDecode::Complete;
}

std::string EncodeRemoteResult(int32_t Result) {
  std::string out;
  PutU32(out, static_cast<uint32_t>(Result));
  return out;
}

bool DecodeRemoteResult(std::string_view Bytes, int32_t& Result) {
  if (Bytes.size() != 4) return false;
  Result = static_cast<int32_t>(GetU32(Bytes, 0));
  return true;
}

std::string InstanceFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // The variable counts only when it is an absolute path to a private folder; otherwise the folder
  // under /tmp is used.
  if (runtime && *runtime == '/' && IsPrivateFolder(runtime)) {
    std::string folder = MakePrivateFolder(std::string(runtime) + "/Quavix3");
    if (!folder.empty()) return folder;
  }
  return MakePrivateFolder("/tmp/quavix3-" + std::to_string(getuid()));
}

std::string InstanceSocketPath() {
  const std::string folder = InstanceFolder();
  return folder.empty() ? std::string() : folder + "/instance";
}

TInstanceLock::~TInstanceLock() {
  if (FHandle >= 0) close(FHandle);
}

bool TInstanceLock::TryAcquire() {
  if (FHandle >= 0) return true;
  const std::string folder = InstanceFolder();
  if (folder.empty()) return false;
  // O_CLOEXEC keeps started programs from inheriting the descriptor and holding the lock after the
  // player ends. The file itself is never removed; only the flock on it matters.
  const int handle = open((folder + "/instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (handle < 0) return false;
  if (flock(handle, LOCK_EX | LOCK_NB) != 0) {
    close(handle);
    return false;
  }
  FHandle = handle;
  return true;
}

bool SendRemoteRequest(const TRemoteRequest& Request, int TimeoutMs, int32_t& Result) {
  const std::string path = InstanceSocketPath();
  return !path.empty() && SendRemoteRequestTo(path, Request, TimeoutMs, Result);
}

bool SendRemoteRequestTo(const std::string& SocketPath, const TRemoteRequest& Request, int TimeoutMs,
                         int32_t& Result) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must fit with its terminating null: sun_path has 108 bytes on Linux, so 107
  // characters are the most.
  if (SocketPath.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, SocketPath.c_str(), SocketPath.size() + 1);
  const int handle = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (handle < 0) return false;
  const auto deadline = TClock::now() + std::chrono::milliseconds(TimeoutMs);
  // Stops at the first step that fails; the socket is closed either way, and Result is set only on
  // success.
  const bool ok = connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                  SendAll(handle, EncodeRemoteRequest(Request), deadline) &&
                  ReceiveResult(handle, deadline, Result);
  close(handle);
  return ok;
}

}  // namespace qx
