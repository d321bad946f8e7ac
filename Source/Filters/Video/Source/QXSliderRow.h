#pragma once
// A dialog row of the video dialogs: caption, horizontal slider and a label
// showing the slider's value (with a suffix), added to a grid.

#include <QLabel>
#include <functional>
#include <QSlider>
#include <QString>

class QDialog;
class QGridLayout;
class QWidget;

namespace qx {

struct TSliderRow {
  QLabel* Caption = nullptr;
  QSlider* Slider = nullptr;
  QLabel* Value = nullptr;
  void SetEnabled(bool Enabled) const;
};

// Adds the row at Row of Grid; the value label follows the slider.
TSliderRow AddSliderRow(QGridLayout& Grid, int Row, const QString& Caption, int Minimum, int Maximum,
                        const QString& Suffix = {});

// Lays Body out above the Ok, Cancel and Default buttons of Dialog; Default
// calls OnDefault.
void AddDialogButtons(QDialog& Dialog, QWidget* Body, std::function<void()> OnDefault);

}  // namespace qx
