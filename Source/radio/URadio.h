#pragma once
// The "Radio Manager" dialog: a station table filled from a station directory
// (the SHOUTcast-style top 500, or a Radio Browser search), fetched on a worker
// thread while the status label shows the progress, and a station played on
// double click (or Enter) through the opener the controller gives.
//
// The window is modeless; its owner keeps one instance. Closing it cancels a
// fetch under way.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "QXRadioDirectory.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTimer;

namespace qx {

// Opens a station's play URL; false when it could not be opened.
using TStationOpener = std::function<bool(const std::string& Url)>;

class TfrmRadio : public QDialog {
 public:
  explicit TfrmRadio(TStationOpener Open, QWidget* Parent = nullptr);
  ~TfrmRadio() override;

  // Starts a fetch from the source chosen in the dialog (ignored while one runs).
  void FetchDirectory();
  void FetchRadioBrowser(bool TopVoted);
  void CancelFetch();
  bool Fetching() const { return FWorker.joinable(); }
  // Plays the selected row; nothing without a selection.
  void PlaySelected();

 protected:
  void closeEvent(QCloseEvent* Event) override;

 private:
  struct TFetch;  // what the worker and the window share

  QWidget* BuildDirectoryPage();
  QWidget* BuildRadioBrowserPage();
  void StartFetch(const TRadioRequest& Request);
  void ShowProgress();
  void FetchDone(const TRadioRequest& Request, const TRadioAnswer& Answer);
  void FillTable(TRadioSource Source, const std::vector<TStation>& Stations);
  void SetStatus(const QString& Text);
  void SetBusy(bool Busy);

  TStationOpener FOpen;
  QComboBox* FSource = nullptr;
  QStackedWidget* FPages = nullptr;
  QPushButton* FTop500 = nullptr;
  QLineEdit* FName = nullptr;
  QLineEdit* FTag = nullptr;
  QLineEdit* FCountry = nullptr;
  QPushButton* FSearch = nullptr;
  QPushButton* FTopVoted = nullptr;
  QPushButton* FStop = nullptr;
  QTableWidget* FTable = nullptr;
  QLabel* FStatus = nullptr;
  QTimer* FProgressTimer = nullptr;
  std::shared_ptr<TFetch> FFetch;
  std::thread FWorker;
};

}  // namespace qx
