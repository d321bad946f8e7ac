#pragma once
// The media timer. Its contract: ticks never overlap and never queue up, and
// the period is the interval plus the time the handler took.
//
// A worker thread that sleeps and then waits for the tick on the UI thread
// gives exactly that; so does a single-shot timer armed again only once the
// handler has returned, without a second thread to start, suspend and join.
// Ticks run on the thread that owns the timer (the UI thread).

#include <QObject>
#include <QTimer>
#include <functional>

namespace qx {

class TQXThreadTimer : public QObject {
 public:
  explicit TQXThreadTimer(QObject* Parent = nullptr);

  int Interval() const { return FInterval; }
  void SetInterval(int Milliseconds);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  void SetOnTimer(std::function<void()> Handler) { FOnTimer = std::move(Handler); }

 private:
  void Tick();

  QTimer FTimer;
  std::function<void()> FOnTimer;
  int FInterval = 1000;
  bool FEnabled = false;
  bool FInTick = false;
};

}  // namespace qx
