#pragma once
// The file properties dialog: facts about one playlist entry's file and the
// media open in the player, and the editor of the tag that fits the file's
// container (ID3v1 and ID3v2, AVI INFO, Vorbis comments). Saving writes the
// tags through the tag writers and gives every entry of the file, and the
// open media when it is that file, the title the user's pattern makes of the
// new values. The tag logic itself lives in QXTagEditor; this is its window.
//
// Modeless and deleted on close; the controller keeps at most one.

#include <QDialog>
#include <string>
#include <vector>

#include "QXTagEditor.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace qx {

class TfrmMain;
struct TEmbeddedPicture;

// The pages in order; the tag pages are shown by the file's kind.
enum class TPropertiesPage : int { General, Video, Audio, ID3v1, ID3v2, AVI, Vorbis };

// One tag page: the box saying the tag is to exist, and the fields it enables.
struct TTagPageControls {
  QCheckBox* Present = nullptr;
  QWidget* Fields = nullptr;           // enabled while Present is checked
  std::vector<QWidget*> Editors;       // in the order of the tag's fields
  QPushButton* Copy = nullptr;         // the ID3 pages only
};

class TfrmFileProperties : public QDialog {
 public:
  explicit TfrmFileProperties(TfrmMain& Main, QWidget* Parent = nullptr);
  ~TfrmFileProperties() override;

  // Fills the dialog for the file of one entry; Length in ms.
  void SetFileName(const std::string& Path, uint32_t Length);

  const std::string& FileName() const { return FFileName; }
  bool Modified() const { return FModified; }
  QTabWidget& Pages() { return *FPages; }

 private:
  void BuildGeneralPage();
  void BuildVideoPage();
  void BuildAudioPage();
  void BuildTagPages();
  static void AddValueRow(QGridLayout& Grid, const QString& Caption, QLabel** Value);
  void FillStatistics();
  void UpdateFrameStatistics();
  void ShowPicture(const TEmbeddedPicture& Picture);
  void ShowTags(const TFileTags& Tags);
  TFileTags TagsShown() const;
  void CopyBetweenID3(bool FromVersion1);
  void MarkModified();
  void OkClicked();
  std::string NewTitle() const;

  TfrmMain& FMain;
  std::string FFileName;
  TFileFormat FFileKind = ffUnknown;
  bool FLoaded = false;
  bool FModified = false;

  QTabWidget* FPages = nullptr;
  QLineEdit* FNameField = nullptr;
  QLabel* FFileSize = nullptr;
  QLabel* FDuration = nullptr;
  QLabel* FImageSize = nullptr;
  QLabel* FTotalFrames = nullptr;
  QLabel* FFPS = nullptr;
  QLabel* FAverageRate = nullptr;
  QLabel* FFramesPlayed = nullptr;
  QLabel* FFramesDropped = nullptr;
  QLabel* FBitRate = nullptr;
  QLabel* FPlayRate = nullptr;
  QWidget* FPictureBox = nullptr;
  QLabel* FPicture = nullptr;
  QLabel* FPictureCaption = nullptr;
  QTimer* FStatisticsTimer = nullptr;
  TTagPageControls FID3v1, FID3v2, FAVI, FVorbis;
};

}  // namespace qx
