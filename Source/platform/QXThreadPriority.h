#pragma once
// The user's thread-priority setting on the playback threads (the media
// framework's streaming threads, which decode and feed the outputs).
//
// The setting keeps the values of the settings file: 15 real-time, 2 high,
// 1 above normal, 0 normal, -1 below normal, -2 low; anything else counts as
// normal. Real-time is SCHED_RR at priority 5 (the level PulseAudio asks for
// its own mixing threads, well under rtkit's usual ceiling of 20), with
// SCHED_RESET_ON_FORK so that programs the player starts never inherit it;
// the other values stay in SCHED_OTHER with a nice value. Raising a thread
// needs CAP_SYS_NICE or room in RLIMIT_RTPRIO / RLIMIT_NICE: a refused change
// is logged and the thread keeps what it had; playback goes on.
//
// Streaming threads report their start and end from their own context
// (TQXGraph does this for every graph), so a change reaches the threads
// running now as well as those that start later. A thread that ends is set
// back to normal, since the framework pools its threads and reuses them for
// other work.

#include <sys/types.h>

#include <vector>

namespace qx {

inline constexpr int ThreadPriorityRealtime = 15;
inline constexpr int ThreadPriorityHigh = 2;
inline constexpr int ThreadPriorityAboveNormal = 1;
inline constexpr int ThreadPriorityNormal = 0;
inline constexpr int ThreadPriorityBelowNormal = -1;
inline constexpr int ThreadPriorityLow = -2;

struct TScheduling {
  int Policy = 0;            // SCHED_OTHER or SCHED_RR
  int RealtimePriority = 0;  // for SCHED_RR
  int Nice = 0;              // for SCHED_OTHER
  bool operator==(const TScheduling&) const = default;
};

TScheduling SchedulingFor(int ThreadPriority);

// Puts one thread of this process (its kernel id; 0 for the calling thread)
// under Scheduling; false when the kernel refused.
bool ApplyScheduling(pid_t Thread, const TScheduling& Scheduling);

// The priority of the playback threads from now on, applied at once to those
// running; false (logged) when the kernel refused it for any of them.
bool SetPlaybackThreadPriority(int ThreadPriority);
int PlaybackThreadPriority();

// Called by a streaming thread as it starts and as it ends.
void PlaybackThreadStarted();
void PlaybackThreadEnded();
// The kernel ids of the streaming threads running now.
std::vector<pid_t> PlaybackThreads();

}  // namespace qx
