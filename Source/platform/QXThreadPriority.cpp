/*
 * Holds one process-wide priority setting and the kernel ids of the streaming threads now running,
 * both behind one mutex, and turns the setting into Linux scheduling calls. A change of setting is
 * stored and then applied to the listed threads; a thread that starts later picks the stored value
 * up by itself. The start and end calls identify their thread by asking for the caller's own id,
 * so each has to be made on the thread it concerns, start before end. A refusal by the kernel
 * never stops playback: where it is reported at all, it is a log line and a false result.
 */
#include "QXThreadPriority.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "UDebug.h"

namespace qx {

namespace {

// Has to stay within 1 to 99, the range Linux accepts for SCHED_RR. Outside it sched_setscheduler
// fails with EINVAL and real-time would be refused for every thread, whatever its rights.
constexpr int RealtimeLevel = 5;

// The setting and the list share one lock so that no thread falls between them. A starting thread
// either is in the list when a change walks it, or takes the lock after the change and reads the
// new value.
struct TPlaybackThreads {
  std::mutex Lock;
  // --- protected by Lock
  int Priority = ThreadPriorityNormal;
  // Kernel thread ids rather than pthread_t handles, because sched_setscheduler and setpriority
  // take the former. An id is listed at most once. It has to leave the list before its thread
  // exits: the kernel may give the number to another thread, which would then receive the
  // priority.
  std::vector<pid_t> Running;
};

// The state is built on the first call, so it is ready however early a thread reports in, and the
// language guarantees that simultaneous first calls build it only once.
TPlaybackThreads& Threads() {
  static TPlaybackThreads threads;
  return threads;
}

// Error is handed over as a value, so errno is read at the call, before the string building and
// logging here can change it. ThreadPriority is logged as it was set, so an unknown value such as
// 7 appears as 7 although it was treated as normal.
void LogRefusal(pid_t Thread, int ThreadPriority, int Error) {
  DebugLog("* WARNING * Thread priority " + std::to_string(ThreadPriority) + " refused for thread " +
           std::to_string(Thread) + ": " + std::strerror(Error));
}

}  // namespace

// Translates a settings value into policy, real-time level and nice value, without touching a
// thread. A lower nice value means a larger share of the processor, so the signs run opposite to
// the setting: 2 becomes nice -10, and -2 becomes nice 10.
TScheduling SchedulingFor(int ThreadPriority) {
  switch (ThreadPriority) {
    // The level counts only under SCHED_RR. The nice value of 0 is a filler that ApplyScheduling
    // does not pass on for this policy.
    case ThreadPriorityRealtime: return {SCHED_RR, RealtimeLevel, 0};
    case ThreadPriorityHigh: return {SCHED_OTHER, 0, -10};
    case ThreadPriorityAboveNormal: return {SCHED_OTHER, 0, -5};
    case ThreadPriorityBelowNormal: return {SCHED_OTHER, 0, 5};
    case ThreadPriorityLow: return {SCHED_OTHER, 0, 10};
    // Takes 0 as well as values outside the known set, so a settings file holding 7 gives an
    // ordinary thread at nice 0, not an error.
    default: return {SCHED_OTHER, 0, 0};
  }
}

// Works in two steps, policy first and nice value second, and the second runs only if the first
// succeeded. For High without the needed rights, the policy call can pass and setpriority then
// fail: the result is false, and the thread is under SCHED_OTHER with its earlier nice value. On
// failure errno still holds the reason from the call that failed, which the callers log, so
// nothing that may overwrite it should be added before the return.
bool ApplyScheduling(pid_t Thread, const TScheduling& Scheduling) {
  // Zero is resolved once, so that both system calls name the same thread. On Linux the nice value
  // belongs to the single thread, so PRIO_PROCESS with a thread id changes that thread and not the
  // whole process.
  const pid_t thread = Thread != 0 ? Thread : gettid();
  sched_param param{};
  // Linux requires a static priority of 0 for SCHED_OTHER and rejects any other with EINVAL, so a
  // level left in Scheduling for that policy is dropped here.
  param.sched_priority = Scheduling.Policy == SCHED_RR ? Scheduling.RealtimePriority : 0;
  // The reset flag is added for the ordinary policy too. Once a thread has it, clearing it takes
  // CAP_SYS_NICE, so going back from SCHED_RR without the flag would be refused for an
  // unprivileged player. It acts on new threads as well as new processes: what a real-time thread
  // creates starts under SCHED_OTHER, and a negative nice value starts again at 0.
  if (sched_setscheduler(thread, Scheduling.Policy | SCHED_RESET_ON_FORK, &param) != 0) return false;
  // Under SCHED_RR the nice value is ignored; it is left as it was.
  return Scheduling.Policy == SCHED_RR || setpriority(PRIO_PROCESS, static_cast<id_t>(thread), Scheduling.Nice) == 0;
}

// Stores the setting and then walks the running threads under the same lock. A thread that wants
// to end waits for that lock in PlaybackThreadEnded, so the ids stay those of live threads during
// the walk, provided each thread reports its end. With no thread running the result is true, since
// nothing was refused.
bool SetPlaybackThreadPriority(int ThreadPriority) {
  TPlaybackThreads& threads = Threads();
  std::lock_guard lock(threads.Lock);
  // Stored before the kernel is asked and kept even if it refuses, so threads that start later
  // still try the new value and PlaybackThreadPriority returns it.
  threads.Priority = ThreadPriority;
  bool applied = true;
  // A refusal does not end the walk. With three threads running and the second refused, the third
  // is still changed, one warning is logged and the result is false.
  for (pid_t thread : threads.Running)
    if (!ApplyScheduling(thread, SchedulingFor(ThreadPriority))) {
      // errno still comes from the failed call in ApplyScheduling. Any call placed before this one
      // could replace it and make the log give a wrong reason.
      LogRefusal(thread, ThreadPriority, errno);
      applied = false;
    }
  // True means that the kernel accepted the change for each listed thread, or that the list was
  // empty.
  return applied;
}

// Returns the setting last asked for, not what the kernel granted: after a refused change to
// real-time it still gives 15. The number is not normalised either, so an unknown value comes back
// as it was set.
int PlaybackThreadPriority() {
  // The same mutex that guards the writer, so the value read is either the one before a change or
  // the one after it. A caller must not already hold it, as std::mutex cannot be locked twice by
  // one thread.
  std::lock_guard lock(Threads().Lock);
  return Threads().Priority;
}

// Enters the calling thread in the list and gives it the current setting, in one locked section.
// If the lock were released between the two steps, a change made in the gap could reach the thread
// first and then be overwritten with the older value.
void PlaybackThreadStarted() {
  TPlaybackThreads& threads = Threads();
  std::lock_guard lock(threads.Lock);
  const pid_t self = gettid();
  // A thread that reports its start twice without an end in between keeps a single entry, so a
  // later change is applied, and a refusal logged, once for it.
  if (std::find(threads.Running.begin(), threads.Running.end(), self) == threads.Running.end())
    threads.Running.push_back(self);
  // With the normal setting no system call is made and the thread keeps the scheduling it came
  // with. Otherwise 0 makes ApplyScheduling act on the caller, which is the thread just listed. A
  // refusal is only logged: the thread stays in the list and is tried again at the next change of
  // setting.
  if (threads.Priority != ThreadPriorityNormal && !ApplyScheduling(0, SchedulingFor(threads.Priority)))
    LogRefusal(self, threads.Priority, errno);
}

// Takes the calling thread off the list and returns it to normal before its pool can reuse it. The
// test of the current setting is enough: if the user went from high back to normal while the
// thread ran, SetPlaybackThreadPriority has already applied normal to it. The result of the reset
// is neither logged nor returned.
void PlaybackThreadEnded() {
  TPlaybackThreads& threads = Threads();
  std::lock_guard lock(threads.Lock);
  const pid_t self = gettid();
  // Does nothing if the thread never reported its start. Removal and reset share one locked
  // section, so a change of setting cannot raise the thread again after it has been reset.
  std::erase(threads.Running, self);
  // Lowering is always allowed; raising back from a lowered nice value may
  // not be, and then the pooled thread simply stays lower.
  if (threads.Priority != ThreadPriorityNormal) ApplyScheduling(0, SchedulingFor(ThreadPriorityNormal));
}

// The list is copied while the lock is held, because the return value is built before the guard is
// released. The caller owns a snapshot in order of start; a thread in it may have ended by the
// time it is used, so an id is no proof that the thread still runs.
std::vector<pid_t> PlaybackThreads() {
  std::lock_guard lock(Threads().Lock);
  return Threads().Running;
}

}  // namespace qx
