#pragma once
// The equaliser presets dialog: lists the presets of the presets file and
// loads the chosen one onto the equaliser's bands. Nothing here writes the
// file.

#include <QDialog>
#include <array>
#include <functional>
#include <vector>

#include "UEQPresets.h"

class QListWidget;

namespace qx {

// Where the dialog goes: its top-left at Anchor's, then moved inside Area on
// each axis (the right or bottom edge first, then the left or top).
QPoint PlaceInWorkArea(QPoint Anchor, QSize Size, const QRect& Area);

class TfrmEQPresets : public QDialog {
 public:
  // Reads FileName when it exists; a missing or damaged file lists nothing.
  explicit TfrmEQPresets(const std::string& FileName, QWidget* Parent = nullptr);

  // Told the slider positions (-100..100, boosts positive) of the preset loaded.
  std::function<void(const std::array<int, EQBandCount>& Positions)> OnLoad;

  // Loads the selected preset and closes; nothing without a selection.
  void LoadSelected();

 private:
  std::vector<TEQPreset> FPresets;
  QListWidget* FList = nullptr;
};

}  // namespace qx
