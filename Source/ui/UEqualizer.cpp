/*
 * Reports the equaliser window's visibility through OnVisibilityChanged and refuses close events,
 * so the window goes away by being hidden.
 */
#include "UEqualizer.h"

#include <QCloseEvent>
#include <QCoreApplication>

#include "UDebug.h"

namespace qx {

TfrmEqualizer::TfrmEqualizer(TQXFormGroup& Group) : TQXFormEx(Group) {
  setObjectName("Quavix3 EQ");
  setWindowTitle("Quavix3 Equalizer Window");
  DebugLog("Initialize Equalizer Window");
}

TfrmEqualizer::~TfrmEqualizer() { DebugLog("Close Equalizer Window"); }

void TfrmEqualizer::closeEvent(QCloseEvent* Event) { Event->ignore(); }

void TfrmEqualizer::showEvent(QShowEvent* Event) {
  TQXFormEx::showEvent(Event);
  // The base handler runs first; the report is dropped while the application shuts down, when
  // receivers may already be gone.
  if (OnVisibilityChanged && !QCoreApplication::closingDown()) OnVisibilityChanged(true);
}

void TfrmEqualizer::hideEvent(QHideEvent* Event) {
  TQXFormEx::hideEvent(Event);
  if (OnVisibilityChanged && !QCoreApplication::closingDown()) OnVisibilityChanged(false);
}

}  // namespace qx
