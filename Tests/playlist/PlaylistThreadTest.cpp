// Background titles and lengths: requests through the list's hook, results
// written on the owner's thread only, removed entries noticed, the running
// total kept, and a big list filling in without holding up the owner.

#include "QXPlaylistThread.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <condition_variable>
#include <deque>
#include <mutex>

#include <gtest/gtest.h>

#include "PlaylistTestSupport.h"
#include "QXPlaylistCommands.h"
#include "QXPlaylistUtils.h"
#include "TagFixtures.h"
#include "TestSupport.h"
#include "UDebug.h"

using namespace qx;
using qxtest::TTempDir;
using qxtest::WriteFile;
using TClock = std::chrono::steady_clock;

namespace {

// The owner's event loop: posted tasks wait until the test runs them.
class TOwnerLoop {
 public:
  TPostToOwner Poster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(FLock);
      FTasks.push_back(std::move(task));
      FWake.notify_one();
    };
  }

  size_t Waiting() {
    std::lock_guard lock(FLock);
    return FTasks.size();
  }

  // Runs tasks until Done() holds; returns the longest single task.
  TClock::duration RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(120)) {
    TClock::duration longest{};
    const auto deadline = TClock::now() + limit;
    while (!done() && TClock::now() < deadline) {
      std::function<void()> task;
      {
        std::unique_lock lock(FLock);
        if (!FWake.wait_until(lock, TClock::now() + std::chrono::milliseconds(50), [&] { return !FTasks.empty(); }))
          continue;
        task = std::move(FTasks.front());
        FTasks.pop_front();
      }
      const auto start = TClock::now();
      task();
      longest = std::max(longest, TClock::now() - start);
    }
    EXPECT_TRUE(done()) << "the results did not all arrive";
    return longest;
  }

 private:
  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<std::function<void()>> FTasks;
};

// An 8 kHz 8-bit mono WAV of Ms milliseconds.
std::string TinyWav(uint32_t ms) {
  const uint32_t data = 8 * ms;
  return "RIFF" + qxtest::Le32(36 + data) + "WAVEfmt " + qxtest::Le32(16) + qxtest::Le16(1) + qxtest::Le16(1) +
         qxtest::Le32(8000) + qxtest::Le32(8000) + qxtest::Le16(1) + qxtest::Le16(8) + "data" + qxtest::Le32(data) +
         std::string(data, char(0x80));
}

// An MP3 whose ID3v2 tag titles it Title.
std::string TitledMP3(const std::string& title) {
  return qxtest::ID3v2Tag(3, qxtest::ID3v2Frame(3, "TIT2", std::string(1, '\0') + title)) + qxtest::MPEGFrames(20);
}

struct TFixture {
  TQXPlaylist List;
  TOwnerLoop Loop;
  std::vector<std::pair<int, uint32_t>> Done;

  std::unique_ptr<TQXPlaylistThread> Start(TDurationProbe probe = {}) {
    auto threads = std::make_unique<TQXPlaylistThread>(List, TQXMetadataOptions{"%2", std::move(probe), Loop.Poster(), 2});
    threads->OnDone = [this](int index, uint32_t length) { Done.emplace_back(index, length); };
    List.Hooks().OnRequestMetadata = [t = threads.get()](int index, bool title, bool length) {
      t->Start(index, title, length);
    };
    return threads;
  }
};

}  // namespace

// Titles and lengths arrive for the entries without a length; an entry whose
// length is known keeps its title; the total grows by what was found.
TEST(PlaylistThread, FillsInEntriesWithoutLength) {
  TTempDir dir;
  WriteFile(dir.File("a.mp3"), TitledMP3("Alpha"));
  WriteFile(dir.File("b.wav"), TinyWav(1500));
  WriteFile(dir.File("known.mp3"), TitledMP3("Ignored"));
  TFixture f;
  auto threads = f.Start();
  qxtest::FillList(f.List, {dir.File("a.mp3"), dir.File("b.wav"), dir.File("known.mp3"), dir.File("gone.wav")});
  f.List.Items()[2].Caption = "Kept";
  f.List.SetItemLength(2, 5000);
  f.List.SetTotalLength(5000);
  int repaints = 0;
  f.List.Hooks().OnChange = [&] { ++repaints; };

  f.List.RequestMetadata(-1, true, true);
  f.Loop.RunUntil([&] { return threads->Pending() == 0; });

  EXPECT_EQ(qxtest::Captions(f.List), (std::vector<std::string>{"Alpha", "b", "Kept", "gone"}));
  EXPECT_GT(f.List.Items()[0].Length, 0u);
  EXPECT_EQ(f.List.Items()[1].Length, 1500u);
  EXPECT_EQ(f.List.Items()[1].StrLength, f.List.RenderLength(1500));
  EXPECT_EQ(f.List.Items()[2].Length, 5000u);
  EXPECT_EQ(f.List.Items()[3].Length, 0u);
  EXPECT_EQ(f.List.TotalLength(), 5000u + f.List.Items()[0].Length + 1500u);
  EXPECT_EQ(f.Done, (std::vector<std::pair<int, uint32_t>>{{0, f.List.Items()[0].Length}, {1, 1500u}}));
  EXPECT_GE(repaints, 1);

  // A second request finds every length known, and a title-only request for
  // one entry leaves its length alone.
  f.List.RequestMetadata(-1, true, true);
  f.List.RequestMetadata(3, true, false);
  f.Loop.RunUntil([&] { return threads->Pending() == 0; });
  EXPECT_EQ(f.List.TotalLength(), 5000u + f.List.Items()[0].Length + 1500u);
  EXPECT_EQ(f.Done.size(), 2u);
}

// Entries removed and moved while their job ran: a removed entry's result
// lands nowhere, a moved entry still gets its own, and the total counts each
// length once (two jobs asked for "four").
TEST(PlaylistThread, RemovedEntriesNoticedMovedEntriesFound) {
  TTempDir dir;
  std::vector<std::string> paths;
  for (const char* name : {"one", "two", "three", "four"}) {
    paths.push_back(dir.File(std::string(name) + ".mp3"));
    WriteFile(paths.back(), TitledMP3(std::string("Title ") + name));
  }
  TFixture f;
  auto threads = f.Start();
  qxtest::FillList(f.List, paths);
  f.List.RequestMetadata(-1, true, true);
  f.List.RequestMetadata(3, true, true);
  // The results are waiting on the owner's loop while the user edits.
  f.List.Items().Delete(0);
  f.List.Items().Delete(0);
  f.List.Items().Insert(0).FileName = paths[0];  // "one" again, as a new entry

  f.Loop.RunUntil([&] { return threads->Pending() == 0; });
  EXPECT_EQ(qxtest::Captions(f.List), (std::vector<std::string>{"Title one", "Title three", "Title four"}));
  uint64_t total = 0;
  for (int i = 0; i < f.List.Count(); ++i) {
    EXPECT_GT(f.List.Items()[i].Length, 0u) << i;
    total += f.List.Items()[i].Length;
  }
  EXPECT_EQ(f.List.TotalLength(), total);
  EXPECT_EQ(f.Done.size(), 3u);
}

// Destroying the reader with results still on the owner's loop: those tasks
// write nothing.
TEST(PlaylistThread, ResultsAfterDestructionAreDropped) {
  TTempDir dir;
  WriteFile(dir.File("a.wav"), TinyWav(700));
  TFixture f;
  auto threads = f.Start();
  qxtest::FillList(f.List, {dir.File("a.wav")});
  f.List.RequestMetadata(0, true, true);
  const auto deadline = TClock::now() + std::chrono::seconds(30);
  while (f.Loop.Waiting() == 0 && TClock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(f.Loop.Waiting(), 1u);
  threads.reset();
  f.Loop.RunUntil([&] { return f.Loop.Waiting() == 0; });
  EXPECT_EQ(f.List.Items()[0].Length, 0u);
  EXPECT_EQ(f.List.Items()[0].Caption, dir.File("a.wav"));
  EXPECT_TRUE(f.Done.empty());
}

// A folder's worth of files added at once: the list holds them at once, the
// owner is never held up long by a batch of results, and every length
// arrives. The figures go to the test's output.
TEST(PlaylistThread, TenThousandEntriesFillInWithoutBlockingTheOwner) {
  constexpr int kFiles = 10000;
  TTempDir dir;
  const std::string wav = TinyWav(100);
  std::vector<std::string> paths;
  for (int i = 0; i < kFiles; ++i) {
    paths.push_back(dir.File("f" + std::to_string(i) + ".wav"));
    ASSERT_TRUE(WriteFile(paths.back(), wav));
  }
  // Two log lines a title: kept out of the build tree.
  qx::SetDebugLogFileName(dir.File("debug.log"));
  TFixture f;
  auto threads = f.Start();

  const auto start = TClock::now();
  AddFiles(f.List, paths, true);
  const auto listed = TClock::now();
  ASSERT_EQ(f.List.Count(), kFiles);
  EXPECT_EQ(threads->Pending(), kFiles);
  // Every entry moves up by one while its result is on the way.
  f.List.Items().Delete(0);
  const auto longestTask = f.Loop.RunUntil([&] { return threads->Pending() == 0; });
  const auto filled = TClock::now();

  EXPECT_EQ(f.List.TotalLength(), uint64_t(kFiles - 1) * 100);
  EXPECT_EQ(f.List.Items()[kFiles - 2].Caption, "f" + std::to_string(kFiles - 1));
  using std::chrono::duration;
  const double listMs = duration<double, std::milli>(listed - start).count();
  const double taskMs = duration<double, std::milli>(longestTask).count();
  const double fillMs = duration<double, std::milli>(filled - start).count();
  std::printf("%d files: listed after %.1f ms, longest owner task %.2f ms, all in after %.0f ms\n", kFiles, listMs,
              taskMs, fillMs);
  EXPECT_LT(listMs, 1000.0);
  if (qxtest::kTimingHolds) EXPECT_LT(taskMs, 50.0);
  qx::SetDebugLogFileName("");
}
