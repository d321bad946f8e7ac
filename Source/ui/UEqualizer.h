#pragma once
// The equaliser window: a skinned window without border that only the
// equaliser toggle shows and hides (asking it to close does nothing), and
// that hands the keys it does not use to the main window.

#include <functional>

#include "QXForms.h"

namespace qx {

class TfrmEqualizer : public TQXFormEx {
 public:
  explicit TfrmEqualizer(TQXFormGroup& Group);
  ~TfrmEqualizer() override;
  // Told the new visibility whenever the window is shown or hidden.
  std::function<void(bool Visible)> OnVisibilityChanged;

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
};

}  // namespace qx
