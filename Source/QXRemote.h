#pragma once
// The per-user instance socket: where it lives, the lock that makes one copy
// of the player the primary, and the requests other processes send over it
// (the hand-over of a file, remote commands, raising the window).
//
// The socket and its lock live in a folder only the user can enter
// ($XDG_RUNTIME_DIR/Quavix3, else a checked /tmp/quavix3-UID). A request is
// one framed record; the primary answers every request with one 32-bit
// result.

#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

// Data codes of a copy-data request.
inline constexpr int32_t CopyDataOpenFile = 14;   // the data is a path to open
inline constexpr int32_t CopyDataMemoryReply = 21;  // asks for a reply written into the sender's memory; not answered

enum class TRemoteKind : uint32_t {
  CopyData = 1,  // WParam: the data code; Data: its bytes
  Command = 2,   // WParam: the command number; LParam: 0, or a plug-in request
  Raise = 3,     // bring the player to the front
};

struct TRemoteRequest {
  TRemoteKind Kind = TRemoteKind::Command;
  int32_t WParam = 0;
  int32_t LParam = 0;
  std::string Data;
};

// Requests carry at most this much data; a longer frame is refused whole.
inline constexpr uint32_t RemoteMaxData = 64 * 1024;

std::string EncodeRemoteRequest(const TRemoteRequest& Request);

enum class TRemoteDecode { NeedMore, Complete, Invalid };
// Decodes the first request of Bytes; Consumed receives its length when complete.
TRemoteDecode DecodeRemoteRequest(std::string_view Bytes, TRemoteRequest& Request, size_t& Consumed);

std::string EncodeRemoteResult(int32_t Result);
bool DecodeRemoteResult(std::string_view Bytes, int32_t& Result);

// The private folder of the socket and lock, created (mode 0700) when
// missing; "" when no folder owned by the user alone can be had.
std::string InstanceFolder();
std::string InstanceSocketPath();

// The single-instance lock: the first process to take it is the primary and
// holds it until it ends (the system drops it with the process, so a crash
// leaves no stale lock).
class TInstanceLock {
 public:
  TInstanceLock() = default;
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;
  // True when this process now holds the lock.
  bool TryAcquire();
  bool Held() const { return FHandle >= 0; }

 private:
  int FHandle = -1;
};

// Sends Request to the primary and waits up to TimeoutMs for its result.
// False when no primary answers (none runs, or it did not reply in time).
bool SendRemoteRequest(const TRemoteRequest& Request, int TimeoutMs, int32_t& Result);
// The same on a given socket path (tests).
bool SendRemoteRequestTo(const std::string& SocketPath, const TRemoteRequest& Request, int TimeoutMs,
                         int32_t& Result);

}  // namespace qx
