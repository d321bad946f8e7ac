#pragma once
// The skin browser: a plain dialog listing the built-in base skin and the
// skins of the user's and the application's skins folders, with the chosen
// skin's information and preview, its colour themes with a preview of each,
// and the commands that load a skin or a theme and store the choice.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "QXSkinSource.h"

class QImage;
class QLabel;
class QListWidget;
class QTabWidget;

namespace qx {

class TQXSkin;
class TQXLinkLabel;

inline constexpr char BaseSkinName[] = "Base";
inline constexpr char NoThemeRow[] = "None";
// Where "Look for skins on the Internet" leads: the settings file's
// skin/getskins address; without one the link is not shown.
inline constexpr char GetSkinsAttribute[] = "getskins";

// Loads a skin with a theme and stores the choice in the settings file: the
// skin's name only when it loaded (the base skin always), the theme in any
// case. The write's failures are ignored: the skin is live either way.
bool SelectSkin(TQXSkin& Skin, const std::string& Name, bool Builtin, const std::string& Theme);

// A copy of Bitmap as an image for a label.
QImage PreviewImage(const TQXBitmap32& Bitmap);

class TfrmSkinBrowser : public QDialog {
 public:
  explicit TfrmSkinBrowser(TQXSkin& Skin, QWidget* Parent = nullptr);
  ~TfrmSkinBrowser() override;

  // After every skin load the dialog makes (the owner refreshes what hangs
  // on the skin: the tray menu, the displays).
  std::function<void()> OnSkinLoaded;

  // What a row stands for; row 0 is the base skin.
  const std::vector<TSkinEntry>& Skins() const { return FSkins; }

 private:
  void BuildSkinsPage(QTabWidget& Pages);
  void BuildThemesPage(QTabWidget& Pages);
  void BuildInfoPage(QTabWidget& Pages);
  void ListSkinRows();
  void ListThemes();
  void ClearInfo();
  void ShowSelectedSkin();
  void ShowThemePreview();
  void Apply();
  void ApplyTheme();
  bool BaseSelected() const;
  TSkinLocation SelectedLocation() const;
  std::string SelectedSkinName() const;
  std::string SelectedTheme() const;
  void Loaded();

  TQXSkin& FSkin;
  std::vector<TSkinEntry> FSkins;
  std::vector<TColorPreset> FThemes;  // of the selected skin, in list order after "None"
  TQXBitmap32 FScreenshot;            // of the selected skin, unshifted
  int FLastSkinIndex = -1;
  QListWidget* FSkinList = nullptr;
  QListWidget* FThemeList = nullptr;
  QLabel* FPreview = nullptr;
  QLabel* FThemePreview = nullptr;
  QLabel *FName = nullptr, *FVersion = nullptr, *FAuthor = nullptr, *FComment = nullptr;
  TQXLinkLabel *FEmail = nullptr, *FHomePage = nullptr;
};

}  // namespace qx
