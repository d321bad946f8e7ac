// The file properties dialog on real files under X, driven as a user drives
// it (keys, clicks, paste), and judged by what it does: the file's bytes read
// back by TagLib and GStreamer, the playlist titles, and the player.

#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "AppTestSupport.h"
#include "WindowTestSupport.h"
#include "MediaFixtures.h"
#include "QXPlaylistCommands.h"
#include "QXPlaylistUtils.h"
#include "UError.h"
#include "UFileProperties.h"
#include "UMain.h"

namespace {

using namespace qx;
using namespace qxtest;
namespace fs = std::filesystem;

using P = TPropertiesPage;

std::string Utf8(const TagLib::String& Text) { return Text.to8Bit(true); }

// What a write would change: the bytes, the time stamp, the folder's files.
struct TFileState {
  std::string Bytes;
  fs::file_time_type Time;
  size_t FolderFiles = 0;
  bool operator==(const TFileState&) const = default;
};

TFileState StateOf(const std::string& Path) {
  const auto files = std::distance(fs::directory_iterator(fs::path(Path).parent_path()), fs::directory_iterator());
  return {ReadFile(Path), fs::last_write_time(Path), size_t(files)};
}

// The bytes of an MP3 after its ID3v2 tag, without an ID3v1 trailer.
std::string Audio(const std::string& Path) {
  std::string bytes = ReadFile(Path);
  TagLib::MPEG::File file(Path.c_str());
  if (file.hasID3v1Tag()) bytes.resize(bytes.size() - 128);
  const auto start = file.firstFrameOffset();
  return start >= 0 ? bytes.substr(size_t(start)) : std::string();
}

class FileProperties : public ::testing::Test {
 protected:
  FileProperties() : FEnv(SettingsXml()) { FMain = std::make_unique<TfrmMain>(); }

  TQXPlaylist& List() { return FMain->Playlist(); }

  std::string Copy(const std::string& Fixture, const std::string& Name) {
    const std::string path = FDir.File(Name);
    fs::copy_file(Fixture, path, fs::copy_options::overwrite_existing);
    return path;
  }

  // Runs the action on the entry Index, as the user does from the playlist.
  TfrmFileProperties& Open(int Index) {
    List().SetSelectedIndex(Index);
    FMain->Actions().Execute("FileProperties");
    TfrmFileProperties* dialog = FMain->FileProperties();
    EXPECT_TRUE(dialog && QTest::qWaitForWindowExposed(dialog));
    return *dialog;
  }
  TfrmFileProperties& Open(const std::string& Path) {
    AddFile(List(), Path, 0, false, false, false);
    return Open(List().Count() - 1);
  }

  static QWidget* Page(TfrmFileProperties& Dialog, P Page) {
    Dialog.Pages().setCurrentIndex(int(Page));
    return Dialog.Pages().widget(int(Page));
  }
  // The editor of a caption on a page.
  template <typename TEditor = QLineEdit>
  static TEditor* Field(TfrmFileProperties& Dialog, P Which, const QString& Caption) {
    for (QLabel* label : Page(Dialog, Which)->findChildren<QLabel*>())
      if (label->text() == Caption) return qobject_cast<TEditor*>(label->buddy());
    return nullptr;
  }
  static void Type(QWidget* Editor, const QString& Text) {
    ASSERT_TRUE(Editor);
    QTest::mouseClick(Editor, Qt::LeftButton);
    QTest::keyClick(Editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Editor, Qt::Key_Backspace);
    QTest::keyClicks(Editor, Text);
  }
  static void Click(TfrmFileProperties& Dialog, P Which, const QString& Caption) {
    QWidget* page = Page(Dialog, Which);
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
      if (button->text() == Caption) return QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    ADD_FAILURE() << Caption.toStdString();
  }
  // OK, and whether the dialog went away.
  bool PressOk(TfrmFileProperties& Dialog) {
    for (QPushButton* button : Dialog.findChildren<QPushButton*>())
      if (button->text() == "&Ok") QTest::mouseClick(button, Qt::LeftButton);
    return QTest::qWaitFor([&] { return FMain->FileProperties() == nullptr; }, 2000);
  }
  static std::vector<P> VisiblePages(TfrmFileProperties& Dialog) {
    std::vector<P> pages;
    for (int i = 0; i < Dialog.Pages().count(); ++i)
      if (Dialog.Pages().isTabVisible(i)) pages.push_back(P(i));
    return pages;
  }

  TPlayerEnvironment FEnv;
  TTempDir FDir;
  std::unique_ptr<TfrmMain> FMain;
};

// Each kind shows its pages; OK without a change writes nothing (bytes, time
// stamp, no file left beside it) and keeps the titles, even when the pattern
// would now give other ones.
TEST_F(FileProperties, OkWithoutChangeWritesNothing) {
  const std::vector<P> common = {P::General, P::Video, P::Audio};
  const struct {
    const char* Fixture;
    std::vector<P> TagPages;
  } cases[] = {
      {"sine.wav", {}},
      {"sine-id3v23.mp3", {P::ID3v1, P::ID3v2}},
      {"sine.ogg", {P::Vorbis}},
      {"video.avi", {P::AVI}},
  };
  FMain->Settings().PlayOptions.TitleFormat = "[%2 by %1]";
  for (const auto& c : cases) {
    const std::string path = Copy(MediaFixture(c.Fixture), c.Fixture);
    const TFileState before = StateOf(path);
    TfrmFileProperties& dialog = Open(path);
    List().Items()[List().Count() - 1].Caption = "Before";
    std::vector<P> expected = common;
    expected.insert(expected.end(), c.TagPages.begin(), c.TagPages.end());
    EXPECT_EQ(VisiblePages(dialog), expected) << c.Fixture;
    EXPECT_TRUE(PressOk(dialog)) << c.Fixture;
    EXPECT_TRUE(StateOf(path) == before) << c.Fixture;
    EXPECT_EQ(List().Items()[List().Count() - 1].Caption, "Before") << c.Fixture;
  }
}

// An ID3v1 tag holding only a genre and a track counts as absent: its box is
// unchecked, and an OK after a change elsewhere removes it.
TEST_F(FileProperties, ID3v1WithOnlyGenreAndTrackIsRemoved) {
  const std::string path = Copy(MediaFixture("sine.mp3"), "a.mp3");
  {
    TagLib::MPEG::File file(path.c_str());
    file.ID3v1Tag(true)->setGenre("Rock");
    file.ID3v1Tag()->setTrack(5);
    file.save(TagLib::MPEG::File::ID3v1);
  }
  const std::string audio = Audio(path);
  TfrmFileProperties& dialog = Open(path);
  EXPECT_FALSE(Page(dialog, P::ID3v1)->findChild<QCheckBox*>()->isChecked());
  Click(dialog, P::ID3v2, "ID3v2 Tag");
  Type(Field(dialog, P::ID3v2, "Title"), "Kept");
  ASSERT_TRUE(PressOk(dialog));

  TagLib::MPEG::File file(path.c_str());
  EXPECT_FALSE(file.hasID3v1Tag());
  ASSERT_TRUE(file.hasID3v2Tag());
  EXPECT_EQ(Utf8(file.ID3v2Tag()->title()), "Kept");
  EXPECT_EQ(Audio(path), audio);
}

// A checked ID3v2 box with every field empty writes a tag without frames; the
// entries of that file (not one naming it in other letter case) take the
// default title.
TEST_F(FileProperties, EmptyID3v2WritesTagWithoutFrames) {
  const std::string path = Copy(MediaFixture("sine.mp3"), "plain.mp3");
  const std::string audio = Audio(path);
  for (const std::string& entry : {path, path, FDir.File("PLAIN.mp3")}) {
    AddFile(List(), entry, 0, false, false, false);
    List().Items()[List().Count() - 1].Caption = "Before";
  }
  TfrmFileProperties& dialog = Open(1);
  Click(dialog, P::ID3v2, "ID3v2 Tag");
  ASSERT_TRUE(PressOk(dialog));

  EXPECT_EQ(ReadFile(path).substr(0, 3), "ID3");
  TagLib::MPEG::File file(path.c_str());
  ASSERT_TRUE(file.hasID3v2Tag());
  EXPECT_TRUE(file.ID3v2Tag()->frameList().isEmpty());
  EXPECT_EQ(Audio(path), audio);
  EXPECT_EQ(List().Items()[0].Caption, DefaultEntryTitle(path));
  EXPECT_EQ(List().Items()[1].Caption, DefaultEntryTitle(path));
  EXPECT_EQ(List().Items()[2].Caption, "Before");
}

// "ID3v2 to ID3v1" cuts a 40-character title to 30, and a genre outside the
// list becomes none; ID3v2 keeps both whole.
TEST_F(FileProperties, CopyToID3v1KeepsItsLimits) {
  const std::string path = Copy(MediaFixture("sine.mp3"), "b.mp3");
  const QString title = "A title of forty characters, exactly 40!";
  ASSERT_EQ(title.size(), 40);
  TfrmFileProperties& dialog = Open(path);
  Click(dialog, P::ID3v2, "ID3v2 Tag");
  Type(Field(dialog, P::ID3v2, "Title"), title);
  Type(Field(dialog, P::ID3v2, "Artist"), "Artist");
  Type(Field<QComboBox>(dialog, P::ID3v2, "Genre")->lineEdit(), "Not A Genre");
  Click(dialog, P::ID3v2, "ID3v2 to ID3v1");
  ASSERT_TRUE(PressOk(dialog));

  TagLib::MPEG::File file(path.c_str());
  ASSERT_TRUE(file.hasID3v1Tag() && file.hasID3v2Tag());
  EXPECT_EQ(Utf8(file.ID3v1Tag()->title()), title.left(30).toStdString());
  EXPECT_EQ(Utf8(file.ID3v1Tag()->genre()), "");
  EXPECT_EQ(Utf8(file.ID3v2Tag()->title()), title.toStdString());
  EXPECT_EQ(Utf8(file.ID3v2Tag()->genre()), "Not A Genre");
  EXPECT_EQ(Utf8(file.ID3v1Tag()->artist()), "Artist");
  EXPECT_EQ(List().Items()[0].Caption, "Artist - " + title.toStdString());
}

// Saving the AVI page keeps the INFO items it does not show (the encoder's
// ISFT here), as GStreamer's demuxer reads them back.
TEST_F(FileProperties, AVIItemsThePageDoesNotShowAreKept) {
  const std::string path = FDir.File("tagged.avi");
  ASSERT_TRUE(MakeWithGStreamer("videotestsrc num-buffers=10 ! video/x-raw,width=160,height=120,framerate=25/1 ! "
                                "avenc_mpeg4 ! taginject tags=\"title=Movie,encoder=Tagger,comment=Note\" ! avimux ! "
                                "filesink location=" + path, path));
  ASSERT_NE(ReadFile(path).find("ISFT"), std::string::npos);
  TfrmFileProperties& dialog = Open(path);
  Type(Field(dialog, P::AVI, "Title"), "Retitled");
  Type(Field(dialog, P::AVI, "Director"), "Someone");
  ASSERT_TRUE(PressOk(dialog));

  const std::string tags =
      RunCommand("gst-launch-1.0 -t filesrc location=" + ShellQuote(path) + " ! avidemux ! fakesink").Stdout;
  EXPECT_NE(tags.find("Retitled"), std::string::npos) << tags;
  EXPECT_NE(tags.find("Tagger"), std::string::npos) << tags;
  EXPECT_NE(tags.find("Note"), std::string::npos) << tags;
  EXPECT_EQ(List().Items()[0].Caption, "Someone - Retitled");
}

// Track fields take typed digits only; a pasted text that is no number is
// refused with a message before anything is written, and the dialog stays.
TEST_F(FileProperties, TrackTexts) {
  const std::string path = Copy(MediaFixture("sine.ogg"), "c.ogg");
  TfrmFileProperties& typed = Open(path);
  Type(Field(typed, P::Vorbis, "Track #"), "1a2");
  ASSERT_TRUE(PressOk(typed));
  EXPECT_EQ(Utf8(TagLib::Ogg::Vorbis::File(path.c_str()).tag()->fieldListMap()["TRACKNUMBER"].front()), "12");

  const TFileState before = StateOf(path);
  TfrmFileProperties& pasted = Open(0);
  QLineEdit* track = Field(pasted, P::Vorbis, "Track #");
  QApplication::clipboard()->setText("A side");
  QTest::mouseClick(track, Qt::LeftButton);
  QTest::keyClick(track, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(track, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(track->text(), "A side");
  QString message;
  QTimer::singleShot(200, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      message = box->text();
      box->accept();
    }
  });
  EXPECT_FALSE(PressOk(pasted));
  EXPECT_EQ(message, "'A side' is not a valid integer value");
  EXPECT_TRUE(StateOf(path) == before);
  FMain->FileProperties()->close();
}

// Editing the tag of the file playing now: playback goes on, the title labels
// and both entries of the file take the new title; the action meanwhile only
// raises the one dialog.
TEST_F(FileProperties, EditingThePlayingFile) {
  const std::string path = FDir.File("long.ogg");
  ASSERT_TRUE(MakeWithGStreamer("audiotestsrc num-buffers=430 ! audioconvert ! vorbisenc ! oggmux ! filesink location=" +
                                    path, path));
  AddFile(List(), path, 0, false, false, false);
  AddFile(List(), path, 0, false, false, false);
  List().SetCurrentItem(0);
  ASSERT_TRUE(FMain->Actions().Execute("Play"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return FMain->Player().GetPositionMs() > 300; }, 5000));

  TfrmFileProperties& dialog = Open(1);
  EXPECT_EQ(&Open(0), &dialog);
  EXPECT_EQ(dialog.FileName(), path);
  Type(Field(dialog, P::Vorbis, "Title"), "Live");
  Type(Field(dialog, P::Vorbis, "Artist"), "Band");
  ASSERT_TRUE(PressOk(dialog));

  const int64_t saved = FMain->Player().GetPositionMs();
  EXPECT_TRUE(QTest::qWaitFor([&] { return FMain->Player().GetPositionMs() > saved + 500; }, 3000));
  EXPECT_EQ(FMain->Player().GetState(), StatePlaying);
  EXPECT_EQ(FMain->Displays().Title, "Band - Live");
  EXPECT_EQ(List().Items()[0].Caption, "Band - Live");
  EXPECT_EQ(List().Items()[1].Caption, "Band - Live");
  TagLib::Ogg::Vorbis::File file(path.c_str());
  EXPECT_EQ(Utf8(file.tag()->title()), "Live");
  FMain->Actions().Execute("Close");
}

// The cover a tag embeds is shown (read-only); the dialog's pages are saved
// as pictures in the build folder for a look at them.
TEST_F(FileProperties, EmbeddedCoverShown) {
  const std::string path = Copy(MediaFixture("sine-id3v24.mp3"), "cover.mp3");
  QImage cover(64, 64, QImage::Format_RGB32);
  cover.fill(Qt::darkCyan);
  QByteArray png;
  QBuffer buffer(&png);
  cover.save(&buffer, "PNG");
  {
    TagLib::MPEG::File file(path.c_str());
    auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
    frame->setMimeType("image/png");
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    frame->setDescription("Front");
    frame->setPicture(TagLib::ByteVector(png.constData(), unsigned(png.size())));
    file.ID3v2Tag(true)->addFrame(frame);
    file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4);
  }
  TfrmFileProperties& dialog = Open(path);
  QLabel* picture = nullptr;
  for (QLabel* label : Page(dialog, P::General)->findChildren<QLabel*>())
    if (!label->pixmap().isNull()) picture = label;
  ASSERT_TRUE(picture && picture->isVisible());
  EXPECT_EQ(picture->pixmap().toImage().pixelColor(picture->pixmap().width() / 2, picture->pixmap().height() / 2),
            QColor(Qt::darkCyan));
  for (P page : {P::General, P::ID3v2}) {
    Page(dialog, page);
    dialog.grab().save(QString(QX_SCREENSHOTS "/file-properties-%1.png").arg(int(page)));
  }
  dialog.close();
}

}  // namespace

