#pragma once
// The warning shown after a build left pins without a partner: the pins in a
// list, and the media types of the chosen one in words.

#include <QDialog>

#include "QXGraphLog.h"

class QComboBox;
class QPlainTextEdit;

namespace qx {

// The text box's lines for one entry.
QString GraphLogEntryText(const TQXGraphLogItem& Item);

class TfrmGraphLog : public QDialog {
 public:
  TfrmGraphLog(const TQXGraphLog& Log, QWidget* Parent = nullptr);
  QComboBox* Pins() const { return FPins; }
  QPlainTextEdit* Details() const { return FDetails; }

 private:
  void ShowEntry(int Index);

  const TQXGraphLog& FLog;
  QComboBox* FPins;
  QPlainTextEdit* FDetails;
};

}  // namespace qx
