#pragma once
// The "Jump To..." dialog: a time or a frame number to seek to, with the
// media's length as a time and as a frame count.

#include <QDialog>

#include "UTypes.h"

class QLabel;
class QLineEdit;
class QTabBar;

namespace qx {

class TQXMediaPlayer;

class TfrmJumpTo : public QDialog {
 public:
  TfrmJumpTo(TQXMediaPlayer& Player, const TMediaInformation& Media, QWidget* Parent = nullptr);

  QLineEdit* Field() const { return FField; }
  QTabBar* Pages() const { return FPages; }
  QLabel* Length() const { return FLength; }
  // The target of the field on the active page, in milliseconds.
  int64_t TargetMs() const;
  void Jump();

 private:
  void PageChanged(int Page);

  TQXMediaPlayer& FPlayer;
  double FFrameRate;
  QTabBar* FPages;
  QLineEdit* FField;
  QLabel* FLength;
};

}  // namespace qx
