// The playlist window of the running controller on a real X server: files
// dropped from another program, and the list worked with the mouse and the
// keyboard, checked through what the player opens.

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <functional>

#include "AppTestSupport.h"
#include "WindowTestSupport.h"
#include "MediaFixtures.h"
#include "QXPlayerWindows.h"
#include "QXPlaylistCommands.h"
#include "QXPlaylistTemplates.h"
#include "UActions.h"
#include "UAddURL.h"
#include "UJumpToFile.h"
#include "UError.h"
#include "UMain.h"

namespace {

using namespace qx;
using namespace qxtest;

// The file the player's pipeline reads, from its source element.
std::string PlayingFile(TQXMediaPlayer& Player) {
  if (!Player.Graph()) return {};
  GstIterator* it = gst_bin_iterate_recurse(GST_BIN(Player.Graph()->Pipeline()));
  GValue item = G_VALUE_INIT;
  std::string file;
  while (file.empty() && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
    GObject* element = G_OBJECT(g_value_get_object(&item));
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "location")) {
      gchar* location = nullptr;
      g_object_get(element, "location", &location, nullptr);
      if (location) file = location;
      g_free(location);
    }
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(it);
  return file;
}

// A drop as a file manager makes it: a text/uri-list over the window.
bool Drop(QWidget& Target, const std::vector<std::string>& Paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& path : Paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
  data.setUrls(urls);
  const QPoint at(Target.width() / 2, Target.height() / 2);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Target, &drop);
  return drop.isAccepted();
}

class PlaylistWindow : public ::testing::Test {
 protected:
  PlaylistWindow() : FEnv(SettingsXml()) {
    FMain = std::make_unique<TfrmMain>();
    FMain->Start({});
    Pump([&] { return Windows().Playlist.isVisible(); }, 3000);
  }
  TQXPlaylist& List() { return FMain->Playlist(); }
  TQXPlayerWindows& Windows() { return FMain->Windows(); }
  // Window pixels of the middle of a visible entry's row.
  QPoint RowPoint(int Index) {
    const TRect& bounds = Windows().PlaylistView.BoundsRect();
    const int scale = Windows().Playlist.Scale();
    const int y = bounds.Top + (Index - List().TopIndex()) * TQXPlaylistView::RowHeight + 7;
    return QPoint((bounds.Left + 30) * scale, y * scale);
  }
  std::vector<std::string> FileNames() {
    std::vector<std::string> names;
    for (int i = 0; i < List().Count(); ++i) names.push_back(List().Items()[i].FileName);
    return names;
  }

  TPlayerEnvironment FEnv;
  std::unique_ptr<TfrmMain> FMain;
};

// Files dropped on either window are added in the order of the drop: a
// folder with its media inside, media files, nothing for other files; the
// titles and lengths then come in.
TEST_F(PlaylistWindow, DroppedFilesAreAddedInOrder) {
  const std::string album = FEnv.File("album");
  std::filesystem::create_directory(album);
  std::filesystem::copy_file(MediaFixture("sine.ogg"), album + "/1.ogg");
  std::filesystem::copy_file(MediaFixture("sine.mp3"), album + "/2.mp3");
  const std::string notes = FEnv.File("notes.txt");
  std::filesystem::copy_file(MediaFixture("sine.wav"), notes);
  const std::vector<std::string> dropped = {MediaFixture("sine.wav"), album, notes, MediaFixture("sine.mp3")};
  const std::vector<std::string> added = {MediaFixture("sine.wav"), album + "/1.ogg", album + "/2.mp3",
                                          MediaFixture("sine.mp3")};

  ASSERT_TRUE(Drop(Windows().Playlist, dropped));
  EXPECT_EQ(FileNames(), added);
  ASSERT_TRUE(Drop(Windows().Main, dropped));
  std::vector<std::string> twice = added;
  twice.insert(twice.end(), added.begin(), added.end());
  EXPECT_EQ(FileNames(), twice);
  EXPECT_TRUE(Pump(
      [&] {
        for (int i = 0; i < List().Count(); ++i)
          if (List().Items()[i].Length == 0) return false;
        return true;
      },
      10000));
  EXPECT_EQ(List().Items()[1].Caption, "1");  // the title job ran on the folder's files too
}

// The keyboard moves the focus in the list and Enter plays the focused
// entry; a double click plays the entry under the pointer.
TEST_F(PlaylistWindow, KeysAndDoubleClickPlayTheRightEntry) {
  for (const char* name : {"sine.wav", "sine.ogg", "sine.mp3"})
    AddFile(List(), MediaFixture(name), 0, false, false, false);
  QTest::mouseClick(&Windows().Playlist, Qt::LeftButton, {}, RowPoint(0));
  QTest::keyClick(&Windows().Playlist, Qt::Key_Down);
  QTest::keyClick(&Windows().Playlist, Qt::Key_Down);
  QTest::keyClick(&Windows().Playlist, Qt::Key_Return);
  EXPECT_TRUE(Pump([&] { return PlayingFile(FMain->Player()) == MediaFixture("sine.mp3"); }, 5000))
      << PlayingFile(FMain->Player());
  EXPECT_EQ(FMain->Player().GetState(), StatePlaying);

  QTest::keyClick(&Windows().Playlist, Qt::Key_Up);
  QTest::keyClick(&Windows().Playlist, Qt::Key_Enter);
  EXPECT_TRUE(Pump([&] { return PlayingFile(FMain->Player()) == MediaFixture("sine.ogg"); }, 5000))
      << PlayingFile(FMain->Player());

  QTest::mouseDClick(&Windows().Playlist, Qt::LeftButton, {}, RowPoint(0));
  EXPECT_TRUE(Pump([&] { return PlayingFile(FMain->Player()) == MediaFixture("sine.wav"); }, 5000))
      << PlayingFile(FMain->Player());
  EXPECT_EQ(List().CurrentItem(), 0);
}

// The find-entry dialog lists the entries whose title holds the typed text
// (any letter case); Jump plays the chosen one.
TEST_F(PlaylistWindow, JumpToFilePlaysTheChosenEntry) {
  for (const char* name : {"sine.wav", "sine.ogg", "sine.mp3"})
    AddFile(List(), MediaFixture(name), 0, false, false, false);
  TfrmJumpToFile dialog(List(), [&] { FMain->PlayCurrentItem(false); });
  EXPECT_EQ(dialog.RowEntries(), (std::vector<int>{0, 1, 2}));
  QTest::keyClicks(dialog.Field(), "E.O");
  EXPECT_EQ(dialog.RowEntries(), (std::vector<int>{1}));
  dialog.Jump();
  EXPECT_EQ(List().CurrentItem(), 1);
  EXPECT_TRUE(Pump([&] { return PlayingFile(FMain->Player()) == MediaFixture("sine.ogg"); }, 5000));
}

// A list is saved in the format its typed extension names; without one, in
// the format of the chosen filter.
TEST(SaveList, FormatFromExtensionOrFilter) {
  TTempDir dir;
  WriteFile(dir.File("csv.exp"), "[Information]\nName=CSV\nExtension=.csv\n[formatting]\n{beginrepeat}\n{$FileTitle}\n");
  WriteFile(dir.File("web.exp"), "[Information]\nName=Web\nExtension=.html\n[formatting]\n{beginrepeat}\n{$FileTitle}\n");
  const TTemplateList templates = ListTemplates(dir.Path());
  ASSERT_EQ(templates.Paths.size(), 2u);
  struct TCase {
    const char* Path;
    int Filter, Format;
  };
  for (const TCase c : {TCase{"/tmp/list.csv", 1, 0}, TCase{"/tmp/list.HTML", 2, 1}, TCase{"/tmp/list.q3l", 3, -1},
                        TCase{"/tmp/list", 3, 1}, TCase{"/tmp/list", 1, -1}, TCase{"/tmp/list.txt", 2, 0},
                        TCase{"/tmp/list", 9, -1}})
    EXPECT_EQ(ChooseSaveFormat(c.Path, c.Filter, templates), c.Format) << c.Path << " " << c.Filter;
}

// Only addresses the player can stream are added from the Add URL prompt.
TEST(AddURL, StreamAddresses) {
  for (const char* good : {"http://radio.example.org:8000/live", "HTTPS://example.org/a.mp3", "mms://media.example.org/x",
                           "rtsp://cam.example.org/stream"})
    EXPECT_TRUE(IsStreamAddress(good)) << good;
  for (const char* bad : {"", "example.org/live", "file:///etc/passwd", "http://", "javascript:alert(1)", "/music/a.mp3"})
    EXPECT_FALSE(IsStreamAddress(bad)) << bad;
}

}  // namespace

