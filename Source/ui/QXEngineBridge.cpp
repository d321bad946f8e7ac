/*
 * Posting threads store handlers under one lock and queue a single Deliver on this object's
 * thread, which swaps both containers out and runs the waiting events first, then the newest
 * update of each kind.
 */
#include "QXEngineBridge.h"

#include <vector>

namespace qx {

void TQXEngineBridge::PostLatest(int Kind, THandler Handler) {
  std::lock_guard Guard(FLock);
  FLatest[Kind] = std::move(Handler);
  Schedule();
}

void TQXEngineBridge::Post(THandler Handler) {
  std::lock_guard Guard(FLock);
  FEvents.push_back(std::move(Handler));
  Schedule();
}

void TQXEngineBridge::Schedule() {
  if (FScheduled) return;
  FScheduled = true;
  QMetaObject::invokeMethod(this, [this] { Deliver(); }, Qt::QueuedConnection);
}

void TQXEngineBridge::Deliver() {
  std::map<int, THandler> Latest;
  std::deque<THandler> Events;
  {
    std::lock_guard Guard(FLock);
    Latest.swap(FLatest);
    Events.swap(FEvents);
    // Cleared together with the swap, so a later post queues a new delivery.
    FScheduled = false;
  }
  // Handlers run outside the lock: they may post again.
  for (auto& Handler : Events) {
    Handler();
    ++FDelivered;
  }
  for (auto& [Kind, Handler] : Latest) {
    Handler();
    ++FDelivered;
  }
}

}  // namespace qx
