#pragma once
// Carries the media layer's callbacks from GStreamer's threads to the UI
// thread. Updates of one kind (position, level, visual data) replace each
// other while they wait, so only the newest arrives and a slow frame never
// builds a queue; events that must all arrive (end of stream, errors) keep
// their order. Posting never blocks on the UI thread.

#include <QObject>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace qx {

class TQXEngineBridge : public QObject {
 public:
  // Kinds of update of which only the newest counts.
  enum TKind : int { ekPosition, ekLevel, ekVisual, ekDuration };
  using THandler = std::function<void()>;

  // Any thread. Replaces a waiting update of the same kind.
  void PostLatest(int Kind, THandler Handler);
  // Any thread. Runs after every event posted before it.
  void Post(THandler Handler);
  // Handlers run so far (on the UI thread).
  int Delivered() const { return FDelivered; }

 private:
  void Schedule();  // under FLock
  void Deliver();
  std::mutex FLock;
  // --- The following fields are protected by FLock.
  std::map<int, THandler> FLatest;
  std::deque<THandler> FEvents;
  bool FScheduled = false;
  // --- UI thread only.
  int FDelivered = 0;
};

}  // namespace qx
