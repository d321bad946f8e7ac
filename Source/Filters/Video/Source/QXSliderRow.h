#pragma once
// A dialog row of the video dialogs: caption, horizontal slider and a label
// showing the slider's value (with a suffix), added to a grid.

#include <QLabel>
#include <QSlider>
#include <QString>

class QGridLayout;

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

}  // namespace qx
