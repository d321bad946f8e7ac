#include "QXTimers.h"

namespace qx {

TQXThreadTimer::TQXThreadTimer(QObject* Parent) : QObject(Parent) {
  FTimer.setSingleShot(true);
  FTimer.setTimerType(Qt::PreciseTimer);
  connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
}

void TQXThreadTimer::SetInterval(int Milliseconds) {
  FInterval = std::max(Milliseconds, 0);
  FTimer.setInterval(FInterval);
}

void TQXThreadTimer::SetEnabled(bool Value) {
  FEnabled = Value;
  // During a tick the rearm after the handler decides; starting here as well
  // would let a handler that re-enables its timer queue a second tick.
  if (FInTick) return;
  if (Value)
    FTimer.start(FInterval);
  else
    FTimer.stop();
}

void TQXThreadTimer::Tick() {
  if (!FEnabled) return;
  FInTick = true;
  if (FOnTimer) FOnTimer();
  FInTick = false;
  if (FEnabled) FTimer.start(FInterval);
}

}  // namespace qx
