/*
 * Shows the station table and fetches lists on a worker thread. StartFetch creates a TFetch record
 * shared by both threads: the worker counts bytes into it and reads the cancel flag, while the
 * window's timer shows the count. The answer comes back as a queued call to FetchDone, so the
 * widgets are touched on the window's thread alone. FetchDone joins the worker and fills the
 * table; activating a row hands its hidden address to the opener.
 */
#include "URadio.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>

#include "UDebug.h"

namespace qx {

namespace {

constexpr int ProgressIntervalMs = 100;
constexpr int StallNoticeMs = 2000;
// Also the index of the last column: the table has PlayUrlColumn + 1 columns, and the width,
// header and cell arrays need six entries to match.
constexpr int PlayUrlColumn = 5;
constexpr int ColumnWidths[] = {260, 150, 200, 100, 100, 0};
constexpr const char* DirectoryHeaders[] = {"Name", "Genre", "Now Playing", "Bitrate (kbits)", "Listeners", "URL"};
constexpr const char* RadioBrowserHeaders[] = {"Name", "Tags", "Country", "Bitrate (kbits)", "Votes", "URL"};

QString SourceName(TRadioSource Source) { return Source == TRadioSource::Directory ? "SHOUTcast" : "Radio Browser"; }

QTableWidgetItem* Cell(const std::string& Text) {
  auto* item = new QTableWidgetItem(QString::fromStdString(Text));
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace

// Each fetch gets a new record, so an old cancel cannot reach the next one. Cancel and Received
// cross between the threads and are atomic; Shown and SinceChange belong to the window's thread.
struct TfrmRadio::TFetch {
  std::atomic<bool> Cancel = false;
  std::atomic<size_t> Received = 0;
  size_t Shown = 0;  // window side: the count last shown, and since when
  QElapsedTimer SinceChange;
};

TfrmRadio::TfrmRadio(TStationOpener Open, QWidget* Parent) : QDialog(Parent), FOpen(std::move(Open)) {
  setObjectName("RadioManager");
  setWindowTitle("Radio Manager");
  FSource = new QComboBox;
  FSource->setObjectName("Source");
  FSource->addItems({"SHOUTcast directory", "Radio Browser"});
  FPages = new QStackedWidget;
  // The page order must match the combo box entries, since the box's index selects the page
  // directly: 0 the directory, 1 Radio Browser.
  FPages->addWidget(BuildDirectoryPage());
  FPages->addWidget(BuildRadioBrowserPage());
  connect(FSource, &QComboBox::currentIndexChanged, FPages, &QStackedWidget::setCurrentIndex);
  FStop = new QPushButton("S&top");
  FStop->setObjectName("Stop");
  FStop->setEnabled(false);
  connect(FStop, &QPushButton::clicked, this, [this] { CancelFetch(); });

  FTable = new QTableWidget(0, PlayUrlColumn + 1);
  FTable->setObjectName("Stations");
  FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  FTable->setSelectionMode(QAbstractItemView::SingleSelection);
  FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTable->setShowGrid(true);
  FTable->verticalHeader()->hide();
  FTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  FTable->setWordWrap(false);
  for (int column = 0; column <= PlayUrlColumn; ++column) {
    FTable->setHorizontalHeaderItem(column, new QTableWidgetItem(DirectoryHeaders[column]));
    FTable->setColumnWidth(column, ColumnWidths[column]);
  }
  FTable->setColumnHidden(PlayUrlColumn, true);
  FTable->horizontalHeader()->setStretchLastSection(true);
  connect(FTable, &QTableWidget::itemActivated, this, [this] { PlaySelected(); });

  FStatus = new QLabel;
  FStatus->setObjectName("Status");
  FStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FProgressTimer = new QTimer(this);
  FProgressTimer->setInterval(ProgressIntervalMs);
  connect(FProgressTimer, &QTimer::timeout, this, [this] { ShowProgress(); });

  auto* top = new QHBoxLayout;
  auto* sourceLabel = new QLabel("&Directory:");
  sourceLabel->setBuddy(FSource);
  top->addWidget(sourceLabel);
  top->addWidget(FSource);
  top->addWidget(FPages, 1);
  top->addWidget(FStop);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(FTable, 1);
  layout->addWidget(FStatus);
  resize(880, 500);
}

// The join must come before the base class is destroyed: until then the worker may still post to
// this object. An answer already queued is dropped by Qt together with the window.
TfrmRadio::~TfrmRadio() {
  CancelFetch();
  if (FWorker.joinable()) FWorker.join();
}

QWidget* TfrmRadio::BuildDirectoryPage() {
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(0, 0, 0, 0);
  FTop500 = new QPushButton("SHOUTcast Top 500");
  FTop500->setObjectName("Top500");
  connect(FTop500, &QPushButton::clicked, this, [this] { FetchDirectory(); });
  row->addWidget(FTop500);
  row->addStretch(1);
  return page;
}

QWidget* TfrmRadio::BuildRadioBrowserPage() {
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(0, 0, 0, 0);
  const auto field = [&](QLineEdit*& Edit, const char* Name, const QString& Label, const QString& Hint) {
    Edit = new QLineEdit;
    Edit->setObjectName(Name);
    Edit->setPlaceholderText(Hint);
    Edit->setMinimumWidth(fontMetrics().horizontalAdvance(Hint) + 16);
    auto* label = new QLabel(Label);
    label->setBuddy(Edit);
    row->addWidget(label);
    row->addWidget(Edit, 1);
    connect(Edit, &QLineEdit::returnPressed, this, [this] { FetchRadioBrowser(false); });
  };
  field(FName, "Name", "&Name:", "station name");
  field(FTag, "Tag", "&Genre:", "jazz, news…");
  field(FCountry, "Country", "&Country:", "name or code");
  FSearch = new QPushButton("&Search");
  FSearch->setObjectName("Search");
  connect(FSearch, &QPushButton::clicked, this, [this] { FetchRadioBrowser(false); });
  FTopVoted = new QPushButton("Top &Voted");
  FTopVoted->setObjectName("TopVoted");
  connect(FTopVoted, &QPushButton::clicked, this, [this] { FetchRadioBrowser(true); });
  row->addWidget(FSearch);
  row->addWidget(FTopVoted);
  return page;
}

void TfrmRadio::FetchDirectory() { StartFetch({TRadioSource::Directory, {}}); }

// With TopVoted the fields are ignored and the query stays empty, which RadioBrowserUrl turns into
// the top-vote request. A search with three blank fields comes to the same.
void TfrmRadio::FetchRadioBrowser(bool TopVoted) {
  TRadioRequest request{TRadioSource::RadioBrowser, {}};
  if (!TopVoted)
    request.Query = {FName->text().trimmed().toStdString(), FTag->text().trimmed().toStdString(),
                     FCountry->text().trimmed().toStdString()};
  StartFetch(request);
}

// The worker owns nothing of the window: it reads the settings copy it was
// given, counts bytes into the shared record and posts its answer back; the
// window joins it when the answer arrives or when it closes.
void TfrmRadio::StartFetch(const TRadioRequest& Request) {
  // SetBusy disables the buttons but not the search fields, where Return still leads here during a
  // fetch.
  if (Fetching()) return;
  FFetch = std::make_shared<TFetch>();
  FFetch->SinceChange.start();
  SetBusy(true);
  SetStatus("Connecting...");
  // Read here, on the window's thread, and copied into the worker, so a changed setting takes
  // effect with the next fetch.
  const TRadioSettings settings = ReadRadioSettings();
  // Assigning to a std::thread that is still joinable would end the program, so FetchDone has to
  // have joined the previous worker.
  FWorker = std::thread([this, Request, settings, fetch = FFetch] {
    TRadioAnswer answer = FetchStations(
        Request, settings, [&](size_t Received) { fetch->Received = Received; }, &fetch->Cancel);
    // The queued call runs in the window's event loop, with the answer moved into it. A direct
    // call would touch widgets from the worker and make the worker join itself.
    QMetaObject::invokeMethod(
        this, [this, Request, answer = std::move(answer)] { FetchDone(Request, answer); }, Qt::QueuedConnection);
  });
}

// Only sets the flag. The worker notices it at libcurl's next check and still posts an answer, so
// the buttons come back through FetchDone.
void TfrmRadio::CancelFetch() {
  if (FFetch) FFetch->Cancel = true;
}

// Runs on the window's timer while a fetch is under way: the byte count, and
// a word when the server has sent nothing for a while.
void TfrmRadio::ShowProgress() {
  const size_t received = FFetch->Received;
  // Unequal rather than greater: when FetchStations goes on to another mirror, the count starts
  // again from a small number.
  if (received != FFetch->Shown) {
    FFetch->Shown = received;
    FFetch->SinceChange.restart();
  }
  if (received == 0 && FFetch->SinceChange.elapsed() < StallNoticeMs) return;
  QString text = QString("Retrieving list (%1 bytes)").arg(received);
  if (received == 0) text = "Connecting...";
  // At 40960 bytes, 3500 ms after the last change, this gives "Retrieving list (40960 bytes) - the
  // server has sent nothing for 3 s".
  if (FFetch->SinceChange.elapsed() >= StallNoticeMs)
    text += QString(" - the server has sent nothing for %1 s").arg(FFetch->SinceChange.elapsed() / 1000);
  SetStatus(text);
}

void TfrmRadio::FetchDone(const TRadioRequest& Request, const TRadioAnswer& Answer) {
  // The worker has already posted its answer and is about to end, so this wait is short. It frees
  // FWorker for the next fetch.
  if (FWorker.joinable()) FWorker.join();
  SetBusy(false);
  if (!Answer.Fetched) {
    SetStatus("Unable to retrieve " + SourceName(Request.Source) + " list! (" + QString::fromStdString(Answer.Error) +
              ")");
    return;
  }
  const QString size = QString("List (%1 bytes)").arg(Answer.Bytes);
  if (!Answer.Read) {
    DebugLog("* WARNING * Radio Manager: " + Answer.Error);
    SetStatus(size + ": " + QString::fromStdString(Answer.Error));
    return;
  }
  // When the rows are not replaced, the old ones stay and the status line counts those.
  if (Answer.Replace) FillTable(Request.Source, Answer.Stations);
  SetStatus(QString("%1 [%2 stations]").arg(size).arg(FTable->rowCount()));
}

void TfrmRadio::FillTable(TRadioSource Source, const std::vector<TStation>& Stations) {
  FTable->setUpdatesEnabled(false);
  FTable->clearContents();
  FTable->setRowCount(static_cast<int>(Stations.size()));
  const auto& headers = Source == TRadioSource::Directory ? DirectoryHeaders : RadioBrowserHeaders;
  for (int column = 0; column <= PlayUrlColumn; ++column)
    FTable->horizontalHeaderItem(column)->setText(headers[column]);
  // If sorting were enabled on the table, setItem could move a row before its other cells are
  // filled.
  for (int row = 0; row < FTable->rowCount(); ++row) {
    const TStation& station = Stations[static_cast<size_t>(row)];
    // The order must match the header arrays, with the address at PlayUrlColumn, where
    // PlaySelected looks for it.
    const std::string* columns[] = {&station.Name,    &station.Genre,      &station.Info,
                                    &station.Bitrate, &station.Popularity, &station.PlayUrl};
    for (int column = 0; column <= PlayUrlColumn; ++column) FTable->setItem(row, column, Cell(*columns[column]));
  }
  FTable->setUpdatesEnabled(true);
}

void TfrmRadio::PlaySelected() {
  const QModelIndexList rows = FTable->selectionModel()->selectedRows(PlayUrlColumn);
  if (FTable->rowCount() == 0 || rows.isEmpty()) return;
  const std::string url = rows.first().data().toString().trimmed().toStdString();
  if (url.empty()) {
    SetStatus("This station has no address to play.");
    return;
  }
  FOpen(url);
}

void TfrmRadio::SetStatus(const QString& Text) {
  FStatus->setText(Text);
  FStatus->setToolTip(Text);
}

void TfrmRadio::SetBusy(bool Busy) {
  for (QWidget* control :
       {static_cast<QWidget*>(FTop500), static_cast<QWidget*>(FSearch), static_cast<QWidget*>(FTopVoted)})
    control->setEnabled(!Busy);
  FStop->setEnabled(Busy);
  if (Busy)
    FProgressTimer->start();
  else
    FProgressTimer->stop();
}

// Does not wait for the worker: if the window object lives on, FetchDone still runs and resets the
// buttons; otherwise the destructor joins.
void TfrmRadio::closeEvent(QCloseEvent* Event) {
  CancelFetch();
  QDialog::closeEvent(Event);
}

}  // namespace qx
