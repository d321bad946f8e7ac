#pragma once
// Titles and lengths of playlist entries, read in the background.
//
// Each request of the list (TQXPlaylistHooks::OnRequestMetadata) becomes one
// job: on the owner's thread it takes a snapshot of the entries still without
// a length (index and file name), so the walk of "every entry" covers the
// entries present when it was asked for. Worker threads at lowered priority
// read the tags and headers of the snapshot, a chunk at a time, and hand the
// results back in batches through Post, which must run them later on the
// owner's thread (the window queues them on its event loop). Only there are
// entries written, so the list is never touched from a worker.
//
// An entry is written only while it still has no length, so a length found
// twice is added to the running total once. A result goes to the entry at its
// index when that still holds its file; when the entry moved (a removal above
// it, a sort), to an entry of the same file still waiting; when it was
// removed, nowhere: a job never writes into another file's entry.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QXPlaylist.h"
#include "UTags.h"

namespace qx {

// Queues Task to run on the owner's thread; may be called from any thread.
using TPostToOwner = std::function<void(std::function<void()> Task)>;

struct TQXMetadataOptions {
  std::string TitlePattern{DefaultTitlePattern};
  TDurationProbe Probe;  // the media framework's length, for files whose headers say nothing
  TPostToOwner Post;
  int Workers = 2;
};

class TQXPlaylistThread {
 public:
  TQXPlaylistThread(TQXPlaylist& List, TQXMetadataOptions Options);
  // Stops the workers after their current file; results not yet handed back
  // are dropped, and tasks already posted do nothing.
  ~TQXPlaylistThread();
  TQXPlaylistThread(const TQXPlaylistThread&) = delete;
  TQXPlaylistThread& operator=(const TQXPlaylistThread&) = delete;

  // Owner's thread. One job for entry Index (-1: every entry).
  void Start(int Index, bool ReadTitle, bool ReadLength);
  // Owner's thread; jobs started afterwards use it.
  void SetTitlePattern(std::string Pattern);

  // Called on the owner's thread for every length found, after it was stored
  // and added to the running total (the window refreshes the current title).
  std::function<void(int Index, uint32_t Length)> OnDone;

  // Entries asked for whose results have not reached the list yet.
  int Pending() const;

  struct TShared;
  struct TWriter;

 private:
  std::shared_ptr<TShared> FShared;
  std::shared_ptr<TWriter> FWriter;
  std::string FTitlePattern;
  std::vector<std::jthread> FWorkers;
};

}  // namespace qx
