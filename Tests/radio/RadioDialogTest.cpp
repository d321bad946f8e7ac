// The Radio Manager and Open URL dialogs on a real X server against a
// loopback HTTP server, and stations played through the controller.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "AppTestSupport.h"
#include "WindowTestSupport.h"
#include "MediaFixtures.h"
#include "RadioServer.h"
#include "UError.h"
#include "UMain.h"
#include "URadio.h"
#include "UURL.h"

namespace {

using namespace qx;
using namespace qxtest;

const std::string ListPath = "sbin/xmllister.phtml";

// With QX_SCREENSHOT_DIR set, the screen as a user sees it goes there.
void Screenshot(const std::string& Name) {
  const char* folder = std::getenv("QX_SCREENSHOT_DIR");
  if (!folder) return;
  QTest::qWait(300);
  RunCommand("import -window root " + ShellQuote(std::string(folder) + "/" + Name + ".png"));
}

// A user's double click: the first press and release, then the second press,
// which the window system reports as the double click.
void DoubleClick(QWidget* Widget, QPoint Position) {
  QTest::mouseClick(Widget, Qt::LeftButton, {}, Position);
  QTest::mouseDClick(Widget, Qt::LeftButton, {}, Position);
}

template <typename T>
T* Child(QWidget& Parent, const char* Name) {
  T* child = Parent.findChild<T*>(Name);
  EXPECT_NE(child, nullptr) << Name;
  return child;
}

std::string StatusOf(QWidget& Dialog) { return Child<QLabel>(Dialog, "Status")->text().toStdString(); }

class RadioManager : public ::testing::Test {
 protected:
  RadioManager()
      : FEnv(SettingsXml()), FDialog([this](const std::string& Url) {
          FOpened.push_back(Url);
          return true;
        }) {
    FDialog.show();
    Table().setFocus();
  }
  void SetUp() override { ASSERT_TRUE(FServer.Running()); }

  // Points the directory at Prefix on the loopback server.
  void UseDirectory(const std::string& Prefix, const std::string& Extra = {}) {
    WriteFile(FEnv.SettingsFile(), SettingsXml("<radio host='" + FServer.Host() + Prefix + "' servers='" +
                                               FServer.Url("rb") + "' " + Extra + "/>"));
  }
  void FetchTop500() {
    QTest::mouseClick(Child<QPushButton>(FDialog, "Top500"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FDialog.Fetching(); }, 20000));
  }
  void Fill(int Count) {
    FServer.Serve(ListPath, ZlibCompressed(StationListXml(Count, "http://station/")));
    UseDirectory("");
    FetchTop500();
    ASSERT_EQ(Table().rowCount(), Count);
  }
  void DoubleClickRow(int Row) {
    DoubleClick(Table().viewport(), Table().visualRect(Table().model()->index(Row, 0)).center());
  }
  QTableWidget& Table() { return *Child<QTableWidget>(FDialog, "Stations"); }
  std::string Text(int Row, int Column) { return Table().item(Row, Column)->text().toStdString(); }

  TPlayerEnvironment FEnv;
  TRadioServer FServer;
  std::vector<std::string> FOpened;
  TfrmRadio FDialog;
};

// 500 compressed entries fill the table, with the size and count in the status.
TEST_F(RadioManager, FillsTheTable) {
  const std::string body = ZlibCompressed(StationListXml(500, "http://station/"));
  Fill(500);
  EXPECT_EQ(StatusOf(FDialog), "List (" + std::to_string(body.size()) + " bytes) [500 stations]");
  EXPECT_EQ(Text(0, 0), "Station 0");
  EXPECT_EQ(Text(499, 2), "Song 499");
  EXPECT_EQ(Text(7, 5), "http://station/7");
  EXPECT_TRUE(Table().isColumnHidden(5));
  EXPECT_EQ(Table().horizontalHeaderItem(2)->text(), "Now Playing");
  EXPECT_EQ(Table().columnWidth(0), 260);
  Screenshot("radio-manager");
}

// Answers that are no new list leave the rows alone and say what happened,
// in the status label and never in a dialog.
TEST_F(RadioManager, BadAnswersKeepTheRows) {
  Fill(3);
  const std::string notZlib = "<playlist num_entries='1'><entry Playstring='x'/></playlist>";
  struct TCase {
    std::string Prefix;  // "/drop" and "/missing" reuse or lack the list at the root
    std::string Body;
    std::string Status;
  } cases[] = {
      {"/empty", "", "List (0 bytes) [3 stations]"},
      {"/plain", notZlib,
       "List (" + std::to_string(notZlib.size()) + " bytes): not a compressed list (incorrect header check)"},
      {"/zero", ZlibCompressed("<playlist num_entries='0'><entry Playstring='x'/></playlist>"), "[3 stations]"},
      {"/drop", "", "Unable to retrieve SHOUTcast list! (the connection was dropped after"},
      {"/missing", "", "Unable to retrieve SHOUTcast list! (the server answered HTTP 404)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Prefix);
    if (c.Prefix != "/drop" && c.Prefix != "/missing") FServer.Serve(c.Prefix.substr(1) + "/" + ListPath, c.Body);
    UseDirectory(c.Prefix);
    FetchTop500();
    EXPECT_NE(StatusOf(FDialog).find(c.Status), std::string::npos) << StatusOf(FDialog);
    EXPECT_EQ(Table().rowCount(), 3);
    EXPECT_EQ(Text(2, 0), "Station 2");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

// A server that stops sending halfway: the window keeps answering, says the
// server is silent, gives up after the stall time-out, and keeps its rows.
TEST_F(RadioManager, StalledServer) {
  Fill(3);
  UseDirectory("/stall", "stalltimeout='4'");
  QTest::mouseClick(Child<QPushButton>(FDialog, "Top500"), Qt::LeftButton);
  QElapsedTimer clock, sinceLoop;
  clock.start();
  sinceLoop.start();
  qint64 longestGap = 0;
  bool saidSilent = false;
  while (FDialog.Fetching() && clock.elapsed() < 15000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    longestGap = std::max(longestGap, sinceLoop.restart());
    saidSilent = saidSilent || StatusOf(FDialog).find("the server has sent nothing for") != std::string::npos;
  }
  EXPECT_FALSE(FDialog.Fetching());
  EXPECT_LT(longestGap, 500);
  EXPECT_TRUE(saidSilent);
  EXPECT_NE(StatusOf(FDialog).find("Unable to retrieve SHOUTcast list! (the server stopped sending after"),
            std::string::npos)
      << StatusOf(FDialog);
  EXPECT_EQ(Table().rowCount(), 3);
}

// Stop ends a fetch at once; the rows stay.
TEST_F(RadioManager, StopButton) {
  Fill(3);
  UseDirectory("/stall");
  QTest::mouseClick(Child<QPushButton>(FDialog, "Top500"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return StatusOf(FDialog).starts_with("Retrieving list"); }, 5000))
      << StatusOf(FDialog);
  QTest::mouseClick(Child<QPushButton>(FDialog, "Stop"), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !FDialog.Fetching(); }, 2500));
  EXPECT_EQ(StatusOf(FDialog), "Unable to retrieve SHOUTcast list! (cancelled)");
  EXPECT_EQ(Table().rowCount(), 3);
}

// A double click plays the selected station, also one without a name; a
// double click without a selection does nothing.
TEST_F(RadioManager, DoubleClickPlaysTheSelection) {
  FServer.Serve(ListPath, ZlibCompressed("<playlist num_entries='2'><entry Playstring='http://a/1'><name>A</name>"
                                         "</entry><entry Playstring='http://b/2'><genre>Talk</genre></entry>"
                                         "</playlist>"));
  UseDirectory("");
  FetchTop500();
  ASSERT_EQ(Table().rowCount(), 2);
  Table().clearSelection();
  const QRect below = Table().visualRect(Table().model()->index(1, 0)).translated(0, 60);
  DoubleClick(Table().viewport(), below.center());
  EXPECT_TRUE(FOpened.empty());
  DoubleClickRow(1);
  EXPECT_EQ(Text(1, 0), "");
  EXPECT_EQ(FOpened, std::vector<std::string>{"http://b/2"});
}

// A Radio Browser search fills the table with its own columns.
TEST_F(RadioManager, RadioBrowserSearch) {
  Fill(3);
  FServer.Serve("rb/json/stations/search",
                R"([{"name": "Jazz One", "url": "http://j/1", "tags": "jazz", "country": "Austria", "votes": 12,
                     "bitrate": 128}, {"name": "Jazz Two", "url": "http://j/2"}])");
  Child<QComboBox>(FDialog, "Source")->setCurrentIndex(1);
  QTest::keyClicks(Child<QLineEdit>(FDialog, "Tag"), "jazz");
  QTest::keyClick(Child<QLineEdit>(FDialog, "Tag"), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !FDialog.Fetching() && Table().rowCount() == 2; }, 10000))
      << StatusOf(FDialog);
  EXPECT_EQ(Text(0, 0), "Jazz One");
  EXPECT_EQ(Text(0, 2), "Austria");
  EXPECT_EQ(Text(0, 4), "12");
  EXPECT_EQ(Text(1, 5), "http://j/2");
  EXPECT_EQ(Table().horizontalHeaderItem(4)->text(), "Votes");
  EXPECT_NE(StatusOf(FDialog).find("[2 stations]"), std::string::npos) << StatusOf(FDialog);
  Screenshot("radio-browser");
}

// The Open URL dialog accepts web and mms addresses in any case and refuses
// the rest with its message, staying open with the text to mend.
TEST(OpenURL, Addresses) {
  const std::pair<const char*, bool> cases[] = {
      {"HTTP://EXAMPLE.COM/STREAM", true}, {"https://example.com/a.pls", true},
      {"mms://example.com/x", true},       {"  http://padded.example/  ", true},
      {"ftp://example.com/a.mp3", false},  {"rtsp://example.com/x", false},
      {"example.com/stream", false},       {"", false},
  };
  for (const auto& [text, accepted] : cases) {
    SCOPED_TRACE(text);
    TfrmURL dialog;
    dialog.show();
    QTest::keyClicks(Child<QComboBox>(dialog, "Url"), text);
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
      if (button->text() == "&Ok") QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(dialog.result() == QDialog::Accepted, accepted);
    EXPECT_EQ(dialog.isVisible(), !accepted);
    EXPECT_EQ(StatusOf(dialog), accepted ? "" : "Invalid URL!!!");
    if (!accepted) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return Child<QComboBox>(dialog, "Url")->hasFocus(); }, 1000));
    }
  }
}

// Stations played through the controller: the directory's PLS is downloaded
// and loaded, its stream plays, and the song title the station sends is the
// title shown.
class RadioPlayback : public ::testing::Test {
 protected:
  RadioPlayback() : FEnv(SettingsXml()) {}
  void SetUp() override {
    ASSERT_TRUE(FServer.Running());
    FServer.Serve("sine.mp3", ReadFile(MediaFixture("sine.mp3")));
    FServer.Serve("station.pls", "[playlist]\nNumberOfEntries=1\nFile1=" + FServer.Url("icy/sine.mp3") +
                                     "\nTitle1=Loopback Station\nLength1=-1\n");
    FServer.Serve(ListPath,
                  ZlibCompressed("<playlist num_entries='1'><entry Playstring='" + FServer.Url("station.pls?id=7") +
                                 "'><name>Loopback</name></entry>"
                                 "</playlist>"));
    WriteFile(FEnv.SettingsFile(), SettingsXml("<radio host='" + FServer.Host() + "'/>"));
    FMain = std::make_unique<TfrmMain>();
  }
  void ExpectStationPlays(const std::string& StreamUrl) {
    EXPECT_EQ(FMain->Player().GetState(), StatePlaying);
    ASSERT_EQ(FMain->Playlist().Count(), 1);
    EXPECT_EQ(FMain->Playlist().Items()[0].FileName, StreamUrl);
    EXPECT_EQ(FMain->Media().FileName, StreamUrl);
    EXPECT_TRUE(QTest::qWaitFor([&] { return FMain->Displays().Title == "sine.mp3 title"; }, 5000))
        << FMain->Displays().Title;
  }

  TPlayerEnvironment FEnv;
  TRadioServer FServer;
  std::unique_ptr<TfrmMain> FMain;
};

TEST_F(RadioPlayback, DoubleClickPlaysTheStationsPlaylist) {
  FMain->Actions().Execute("RadioManager");
  FMain->Actions().Execute("RadioManager");  // a second request keeps the one window
  std::vector<TfrmRadio*> windows;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* radio = dynamic_cast<TfrmRadio*>(window)) windows.push_back(radio);
  ASSERT_EQ(windows.size(), 1u);
  TfrmRadio* radio = windows[0];
  QTest::mouseClick(Child<QPushButton>(*radio, "Top500"), Qt::LeftButton);
  auto* table = Child<QTableWidget>(*radio, "Stations");
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->rowCount() == 1; }, 10000));
  DoubleClick(table->viewport(), table->visualRect(table->model()->index(0, 0)).center());
  ExpectStationPlays(FServer.Url("icy/sine.mp3"));
}

TEST_F(RadioPlayback, OpenURLPlaysAStream) {
  QTimer::singleShot(100, [&] {
    auto* dialog = dynamic_cast<TfrmURL*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(Child<QComboBox>(*dialog, "Url"), QString::fromStdString(FServer.Url("icy/sine.mp3")));
    Screenshot("open-url");
    dialog->Confirm();
  });
  FMain->Actions().Execute("OpenURL");
  ExpectStationPlays(FServer.Url("icy/sine.mp3"));
}

}  // namespace

