// The thread-priority setting on the streaming threads of a real graph: the
// kernel's own answer for each thread, before and after a change, and what
// happens to the threads once the graph is gone.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "MediaFixtures.h"
#include "PlaybackTestSupport.h"
#include "QXThreadPriority.h"
#include "TestSupport.h"

namespace {

using namespace qx;
using namespace std::chrono_literals;

struct TKernelView {
  int Policy = -1;
  int RealtimePriority = -1;
  int Nice = 99;
};

TKernelView KernelView(pid_t Thread) {
  TKernelView view;
  view.Policy = sched_getscheduler(Thread) & ~SCHED_RESET_ON_FORK;
  sched_param param{};
  if (sched_getparam(Thread, &param) == 0) view.RealtimePriority = param.sched_priority;
  errno = 0;
  view.Nice = getpriority(PRIO_PROCESS, static_cast<id_t>(Thread));
  return view;
}

class ThreadPriority : public ::testing::Test {
 protected:
  ~ThreadPriority() override { SetPlaybackThreadPriority(ThreadPriorityNormal); }
};

// Each setting reaches every streaming thread of a playing graph at once;
// a thread that starts later (after a seek restarts the stream) gets it too.
TEST_F(ThreadPriority, ReachesTheStreamingThreadsAtOnce) {
  struct TCase {
    int Setting;
    int Policy;
    int RealtimePriority;
    int Nice;
  };
  // Real-time, then back to normal: the order users take.
  const TCase cases[] = {{ThreadPriorityRealtime, SCHED_RR, 5, 0},     {ThreadPriorityNormal, SCHED_OTHER, 0, 0},
                         {ThreadPriorityHigh, SCHED_OTHER, 0, -10},    {ThreadPriorityAboveNormal, SCHED_OTHER, 0, -5},
                         {ThreadPriorityBelowNormal, SCHED_OTHER, 0, 5}, {ThreadPriorityLow, SCHED_OTHER, 0, 10},
                         {ThreadPriorityNormal, SCHED_OTHER, 0, 0}};
  qxtest::TTempDir dir;
  TQXMediaPlayer player;
  player.SetSettingsFileName(qxtest::WriteSettings(dir.Path()));
  ASSERT_EQ(player.OpenFile(qxtest::MediaFixture("sine.ogg")), S_OK);
  ASSERT_TRUE(player.PlayPause());
  ASSERT_FALSE(PlaybackThreads().empty());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Setting);
    // Raising needs privileges this machine may not give; the refusal is
    // what the setting promises then.
    if (!SetPlaybackThreadPriority(c.Setting)) GTEST_SKIP() << "raising thread priority is not permitted here";
    for (pid_t thread : PlaybackThreads()) {
      const TKernelView view = KernelView(thread);
      EXPECT_EQ(view.Policy, c.Policy);
      EXPECT_EQ(view.RealtimePriority, c.RealtimePriority);
      if (c.Policy == SCHED_OTHER) EXPECT_EQ(view.Nice, c.Nice);
    }
  }
  SetPlaybackThreadPriority(ThreadPriorityRealtime);
  ASSERT_TRUE(player.Seek(500 * 10000));
  std::this_thread::sleep_for(200ms);
  for (pid_t thread : PlaybackThreads()) EXPECT_EQ(KernelView(thread).Policy, SCHED_RR);
}

// Closing the graph ends its threads' registration; pooled threads that live
// on are back to normal, so unrelated work never inherits real time.
TEST_F(ThreadPriority, EndedThreadsAreForgottenAndReset) {
  qxtest::TTempDir dir;
  SetPlaybackThreadPriority(ThreadPriorityRealtime);
  std::vector<pid_t> threads;
  {
    TQXMediaPlayer player;
    player.SetSettingsFileName(qxtest::WriteSettings(dir.Path()));
    ASSERT_EQ(player.OpenFile(qxtest::MediaFixture("sine.wav")), S_OK);
    ASSERT_TRUE(player.PlayPause());
    threads = PlaybackThreads();
    ASSERT_FALSE(threads.empty());
    player.CloseFile();
  }
  EXPECT_TRUE(PlaybackThreads().empty());
  for (pid_t thread : threads) {
    const int policy = sched_getscheduler(thread);
    if (policy >= 0) EXPECT_EQ(policy & ~SCHED_RESET_ON_FORK, SCHED_OTHER) << thread;
  }
}

}  // namespace
