#include "QXPlaylistThread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace qx {

namespace {

// A worker hands back what it has at least this often, so that slow files
// (those the media framework must measure) show up one by one.
constexpr auto kHandBackInterval = std::chrono::milliseconds(100);
// Entries a worker takes from a job at a time: big jobs spread over the
// workers, and the owner gets few, cheap batches.
constexpr size_t kChunk = 16;
// How far from its old index a moved entry is looked for before the whole
// list is indexed by file.
constexpr int kNearby = 32;
// Below normal, so that a big list filling in leaves the desktop responsive.
constexpr int kNiceStep = 5;

struct TEntryRef {
  int Index = 0;
  std::string FileName;
};

struct TJob {
  std::vector<TEntryRef> Entries;
  bool ReadTitle = true;
  bool ReadLength = true;
  std::string Pattern;
  size_t Next = 0;  // under the queue's lock
};

struct TResult {
  int Index = 0;
  std::string FileName;
  std::string Title;
  uint32_t Length = 0;
};

void LowerThreadPriority() {
  const auto thread = id_t(syscall(SYS_gettid));
  setpriority(PRIO_PROCESS, thread, getpriority(PRIO_PROCESS, thread) + kNiceStep);
}

}  // namespace

struct TQXPlaylistThread::TShared {
  TDurationProbe Probe;
  TPostToOwner Post;
  std::mutex Lock;
  std::condition_variable Wake;
  std::deque<std::shared_ptr<TJob>> Queue;  // under Lock
  bool Stopping = false;                    // under Lock
  std::atomic<int> Pending{0};
};

// The owner's side: lives on the owner's thread and dies with the object, so a
// batch posted after that finds nothing to write into.
struct TQXPlaylistThread::TWriter {
  TQXPlaylist& List;
  TQXPlaylistThread& Owner;

  // Entries of each file that still lack a length, first index only; built
  // for a batch when one of its entries is no longer where the job saw it.
  using TWaitingByFile = std::unordered_map<std::string_view, int>;

  bool Waiting(int index, const std::string& fileName) const {
    if (index < 0 || index >= List.Count()) return false;
    const TQXPlaylistItem& item = List.Items()[index];
    return item.Length == 0 && item.FileName == fileName;
  }

  // Where the result's entry is now: its index when that still holds its
  // file, else an entry of the same file still without a length (it moved:
  // first near the old place, where removals above it leave it, then
  // anywhere), else -1 (removed, or filled in meanwhile).
  int Locate(const TResult& result, std::optional<TWaitingByFile>& waiting) const {
    for (int distance = 0; distance <= kNearby; ++distance) {
      if (Waiting(result.Index - distance, result.FileName)) return result.Index - distance;
      if (Waiting(result.Index + distance, result.FileName)) return result.Index + distance;
    }
    if (!waiting) {
      waiting.emplace();
      for (int i = List.Count() - 1; i >= 0; --i)
        if (List.Items()[i].Length == 0) (*waiting)[List.Items()[i].FileName] = i;
    }
    const auto found = waiting->find(result.FileName);
    return found != waiting->end() && Waiting(found->second, result.FileName) ? found->second : -1;
  }

  void Write(const std::vector<TResult>& results, bool readTitle, bool readLength) {
    std::optional<TWaitingByFile> waiting;
    std::vector<std::pair<int, uint32_t>> found;
    bool wrote = false;
    uint64_t total = 0;
    for (const TResult& result : results) {
      const int index = Locate(result, waiting);
      if (index < 0) continue;
      wrote = true;
      if (readTitle) List.Items()[index].Caption = result.Title;
      if (!readLength || result.Length == 0) continue;
      List.SetItemLength(index, result.Length);
      found.emplace_back(index, result.Length);
      total += result.Length;
    }
    // The hooks run after the entries are written, so that what they do to
    // the list cannot pull an entry from under the loop.
    if (total > 0) List.AddTotalLength(total);
    if (wrote && List.Hooks().OnChange) List.Hooks().OnChange();
    if (Owner.OnDone)
      for (const auto& [index, length] : found) Owner.OnDone(index, length);
  }
};

namespace {

using TShared = TQXPlaylistThread::TShared;
using TWriter = TQXPlaylistThread::TWriter;

struct TChunkTaken {
  std::shared_ptr<TJob> Job;
  size_t From = 0, To = 0;
};

// The next chunk of the first job, or none when stopping. Blocks while idle.
TChunkTaken TakeChunk(TShared& shared) {
  std::unique_lock lock(shared.Lock);
  shared.Wake.wait(lock, [&] { return shared.Stopping || !shared.Queue.empty(); });
  if (shared.Stopping) return {};
  TChunkTaken taken{shared.Queue.front(), 0, 0};
  TJob& job = *taken.Job;
  taken.From = job.Next;
  taken.To = job.Next = std::min(job.Entries.size(), job.Next + kChunk);
  if (job.Next == job.Entries.size()) shared.Queue.pop_front();
  return taken;
}

// Ends a job that failed: what it had not handed out yet is dropped.
size_t DropRestOf(TShared& shared, const std::shared_ptr<TJob>& job) {
  std::lock_guard lock(shared.Lock);
  const size_t rest = job->Entries.size() - job->Next;
  job->Next = job->Entries.size();
  std::erase(shared.Queue, job);
  return rest;
}

bool Stopping(TShared& shared) {
  std::lock_guard lock(shared.Lock);
  return shared.Stopping;
}

void HandBack(const std::shared_ptr<TShared>& shared, const std::weak_ptr<TWriter>& writer, const TJob& job,
              std::vector<TResult>& results) {
  if (results.empty()) return;
  shared->Post([shared, writer, results = std::move(results), readTitle = job.ReadTitle,
                readLength = job.ReadLength] {
    shared->Pending -= int(results.size());
    if (const auto alive = writer.lock()) alive->Write(results, readTitle, readLength);
  });
  results = {};
}

void RunWorker(const std::shared_ptr<TShared>& shared, const std::weak_ptr<TWriter>& writer) {
  LowerThreadPriority();
  for (;;) {
    const TChunkTaken taken = TakeChunk(*shared);
    if (!taken.Job) return;
    const TJob& job = *taken.Job;
    std::vector<TResult> results;
    auto lastHandBack = std::chrono::steady_clock::now();
    size_t i = taken.From;
    try {
      for (; i < taken.To && !Stopping(*shared); ++i) {
        const TEntryRef& entry = job.Entries[i];
        TResult result{entry.Index, entry.FileName, {}, 0};
        if (job.ReadTitle) result.Title = GetMediaTitle(entry.FileName, job.Pattern);
        if (job.ReadLength) result.Length = GetMediaDuration(entry.FileName, shared->Probe);
        results.push_back(std::move(result));
        if (std::chrono::steady_clock::now() - lastHandBack >= kHandBackInterval) {
          HandBack(shared, writer, job, results);
          lastHandBack = std::chrono::steady_clock::now();
        }
      }
      HandBack(shared, writer, job, results);
    } catch (...) {
      // Only this job ends; the entry that failed keeps what it had.
      HandBack(shared, writer, job, results);
      shared->Pending -= int(taken.To - i + DropRestOf(*shared, taken.Job));
      continue;
    }
    if (i < taken.To) shared->Pending -= int(taken.To - i);  // stopped midway
  }
}

}  // namespace

TQXPlaylistThread::TQXPlaylistThread(TQXPlaylist& list, TQXMetadataOptions options)
    : FShared(std::make_shared<TShared>()),
      FWriter(std::make_shared<TWriter>(TWriter{list, *this})),
      FTitlePattern(std::move(options.TitlePattern)) {
  FShared->Probe = std::move(options.Probe);
  FShared->Post = std::move(options.Post);
  const int workers = std::max(1, options.Workers);
  for (int i = 0; i < workers; ++i)
    FWorkers.emplace_back([shared = FShared, writer = std::weak_ptr(FWriter)] { RunWorker(shared, writer); });
}

TQXPlaylistThread::~TQXPlaylistThread() {
  FWriter.reset();
  {
    std::lock_guard lock(FShared->Lock);
    FShared->Stopping = true;
  }
  FShared->Wake.notify_all();
  FWorkers.clear();
}

void TQXPlaylistThread::SetTitlePattern(std::string pattern) { FTitlePattern = std::move(pattern); }

int TQXPlaylistThread::Pending() const { return FShared->Pending.load(); }

void TQXPlaylistThread::Start(int index, bool readTitle, bool readLength) {
  const TQXPlaylistItems& items = FWriter->List.Items();
  auto job = std::make_shared<TJob>();
  job->ReadTitle = readTitle;
  job->ReadLength = readLength;
  job->Pattern = FTitlePattern;
  const bool all = index == -1;
  const int from = all ? 0 : index;
  const int to = all ? items.Count() : std::min(index + 1, items.Count());
  for (int i = std::max(from, 0); i < to; ++i)
    if (items[i].Length == 0) job->Entries.push_back({i, items[i].FileName});
  if (job->Entries.empty()) return;
  FShared->Pending += int(job->Entries.size());
  {
    std::lock_guard lock(FShared->Lock);
    FShared->Queue.push_back(std::move(job));
  }
  FShared->Wake.notify_all();
}

}  // namespace qx
