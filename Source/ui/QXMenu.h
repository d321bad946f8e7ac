#pragma once
// The skin's popup menus on Qt, and the owner-drawn "modern" look painted in
// the skin's colours. Without the modern look the menus keep the desktop
// style. Keyboard navigation, access keys and submenus are Qt's own.
//
// TQXMenu paints through a style it installs on the menus it was given:
// each item is measured from its caption and drawn into an off-screen image
// (icon column, background, selection bar, icon softened, greyed or lifted
// with a shadow, check tick, caption) that is then copied to the menu.

#include <QImage>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QXBitmap32.h"
#include "QXSkinFormat.h"

class QAction;
class QMenu;
class QWidget;
class QFont;

namespace qx {

// Colour arithmetic of the menu look, on red, green and blue (alpha 255).
// Lighten: every channel c + Round((255 − c) × Percent / 100), Percent ≤ 100.
TColor32 Lighten(TColor32 Colour, int Percent);
// Red − Amount, green − Amount + 2, blue − Amount, clamped.
TColor32 Darken(TColor32 Colour, int Amount);
// The grey (sum / 3 + Amount, at most 240).
TColor32 GreyOf(TColor32 Colour, int Amount);

// What the painter needs to know of one item.
struct TQXMenuItemView {
  QString Caption;  // "-" is a separator; "&" marks the access key
  int IconIndex = -1;
  bool Checked = false;
  bool Enabled = true;
  bool Default = false;
  bool Selected = false;
  bool HasSubmenu = false;
  bool IsSeparator() const { return Caption == QStringLiteral("-"); }
};

class TQXMenuStyle;

// Loader: after building the menus, AddMenu for each top-level menu (its
// submenus come along) and ApplyLook(skin's menu look); Refresh after a
// dynamic submenu was rebuilt.
class TQXMenu {
 public:
  TQXMenu();
  ~TQXMenu();
  TQXMenu(const TQXMenu&) = delete;
  TQXMenu& operator=(const TQXMenu&) = delete;

  bool Active() const { return FActive; }
  // Installs (true) or removes (false) the painter on every menu it knows.
  void SetActive(bool Value);
  // Installs the painter again on menus and items added since.
  void Refresh();
  // The skin's colours and flags when Look.Modern, then SetActive(Modern).
  void ApplyLook(const TSkinMenuLook& Look);

  void AddMenu(QMenu* Menu);
  // Forgets every menu (before the skin's menus are destroyed).
  void ClearMenus();

  TColor32 BackColor, IconBarColor, SelectionBackColor, SelectionBorderColor, TextColor, TextHighlightedColor,
      TextDisabledColor, SeparatorColor, TickColor, TickHighlightedColor, TickBorderColor;
  bool DrawSelectionBar = true;
  bool DrawIconShadow = true;
  int IconSoften = 30;
  bool DrawGradientBar() const { return !FGradient.isNull(); }
  // Builds the 25 × 25 gradient from IconBarColor to BackColor (set the
  // colours first), or drops it.
  void SetDrawGradientBar(bool Value);
  const QFont& Font() const;
  // The icon list: 16 × 16 cells side by side; the program's own menu
  // icons until set.
  void SetIcons(const TQXBitmap32& IconList);

  // The size of an item, and its picture at that size.
  QSize MeasureMenuItem(const TQXMenuItemView& Item) const;
  QImage DrawMenuItem(const TQXMenuItemView& Item, int Width, int Height) const;

 private:
  friend class TQXMenuStyle;
  void Install(QMenu* Menu, bool Value);
  QImage Icon(int Index) const;
  void DrawIcon(QImage& Image, const TQXMenuItemView& Item, int Height) const;
  void DrawTickBox(TQXBitmap32& Work, bool Highlighted, int L, int T, int R, int B) const;
  bool FActive = false;
  QImage FGradient;
  QImage FIcons;
  std::unique_ptr<QFont> FFont;
  std::unique_ptr<TQXMenuStyle> FStyle;
  std::vector<QPointer<QMenu>> FMenus;
};

// The command of a chosen item: its skin command and the item itself.
using TQXMenuCommand = std::function<void(const std::string& Command, QAction* Item)>;

// A popup menu built from the skin's description: items carry their command,
// dynamic-submenu kind, icon index and default flag; an item with children
// opens a submenu; choosing an item calls OnCommand.
QMenu* BuildSkinMenu(const TSkinMenu& Menu, QWidget* Parent, const TQXMenuCommand& OnCommand);
// What an item built by BuildSkinMenu carries.
std::string MenuItemCommand(const QAction* Item);
int MenuItemDynamicKind(const QAction* Item);
int MenuItemIconIndex(const QAction* Item);
bool MenuItemDefault(const QAction* Item);
// The check mark shown by the painter and by the desktop style alike.
void SetMenuItemChecked(QAction* Item, bool Value);
// Every item of the menu at any depth.
void ForEachMenuItem(QMenu* Menu, const std::function<void(QAction*)>& Visit);

}  // namespace qx
