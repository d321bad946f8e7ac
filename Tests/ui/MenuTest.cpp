#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "QXMenu.h"
#include "QXSkinReader.h"
#include "QXSkinResources.h"

namespace qx::test {
namespace {

// The colour arithmetic of the menu look, including its limits.
TEST(Menu, ColourHelpers) {
  EXPECT_EQ(Lighten(Color32(0, 100, 255), 30), Color32(76, 146, 255));  // 76.5 and 46.5 round to even
  EXPECT_EQ(Lighten(Color32(0, 100, 200), 150), Color32(255, 255, 255));
  EXPECT_EQ(Darken(Color32(100, 100, 100), 50), Color32(50, 52, 50));
  EXPECT_EQ(Darken(Color32(10, 255, 20), 50), Color32(0, 207, 0));
  EXPECT_EQ(GreyOf(Color32(30, 60, 90), 10), Color32(70, 70, 70));
  EXPECT_EQ(GreyOf(Color32(255, 255, 255), 10), Color32(240, 240, 240));
}

constexpr TColor32 Back = Color32(240, 240, 240), IconBar = Color32(225, 225, 225),
                   SelBack = Color32(207, 207, 207), SelBorder = Color32(0, 0, 0), Separator = Color32(180, 180, 180),
                   TickBorder = Color32(0, 0, 128), Red = Color32(255, 0, 0);

// A painter in fixed colours with one icon: a red 8 × 8 square inside a
// transparent 16 × 16 cell.
std::unique_ptr<TQXMenu> Painter() {
  auto P = std::make_unique<TQXMenu>();
  P->BackColor = Back;
  P->IconBarColor = IconBar;
  P->SelectionBackColor = SelBack;
  P->SelectionBorderColor = SelBorder;
  P->SeparatorColor = Separator;
  P->TickBorderColor = TickBorder;
  P->TextColor = P->TextHighlightedColor = P->TickColor = P->TickHighlightedColor = Color32(0, 0, 0);
  P->TextDisabledColor = Color32(128, 128, 128);
  TQXBitmap32 Icons(16, 16);
  Icons.FillRect(4, 4, 12, 12, Red);
  P->SetIcons(Icons);
  return P;
}

TColor32 At(const QImage& Image, int X, int Y) { return Image.pixel(X, Y) | 0xFF000000; }

// A separator is 3 pixels high with its line on row 1, right of the icon
// column.
TEST(Menu, SeparatorIsALineOnItsMiddleRow) {
  const auto P = Painter();
  TQXMenuItemView Item;
  Item.Caption = "-";
  const QSize Size = P->MeasureMenuItem(Item);
  EXPECT_EQ(Size.height(), 3);
  const QImage Image = P->DrawMenuItem(Item, 100, 3);
  EXPECT_EQ(At(Image, 31, 1), Separator);
  EXPECT_EQ(At(Image, 99, 1), Separator);
  EXPECT_EQ(At(Image, 30, 1), Back);
  EXPECT_EQ(At(Image, 40, 0), Back);
  EXPECT_EQ(At(Image, 10, 1), IconBar);
}

// The selection bar shows only on a selected item that is enabled; a
// disabled one keeps its plain look and its icon in place, greyed.
TEST(Menu, SelectionBarOnlyForEnabledItems) {
  const auto P = Painter();
  TQXMenuItemView Item;
  Item.Caption = "Open";
  Item.IconIndex = 0;
  const int H = P->MeasureMenuItem(Item).height(), IconY = (H - 16) / 2;
  Item.Selected = true;
  QImage Image = P->DrawMenuItem(Item, 120, H);
  EXPECT_EQ(At(Image, 0, 0), SelBorder);
  EXPECT_EQ(At(Image, 118, 1), SelBack);
  EXPECT_EQ(At(Image, 4 + 4, IconY - 1 + 4), Red);                  // lifted up and left
  EXPECT_EQ(At(Image, 5 + 11, IconY + 11), Darken(SelBack, 50));  // its shadow

  Item.Enabled = false;
  Image = P->DrawMenuItem(Item, 120, H);
  EXPECT_EQ(At(Image, 118, 1), Back);
  EXPECT_EQ(At(Image, 5 + 4, IconY + 4), Color32(159, 159, 159));  // grey of red, lightened
  EXPECT_EQ(At(Image, 5 + 11, IconY + 11), Color32(159, 159, 159));

  Item.Selected = false;
  Item.Enabled = true;
  Image = P->DrawMenuItem(Item, 120, H);
  EXPECT_EQ(At(Image, 5 + 4, IconY + 4), Lighten(Red, 30));  // softened at rest
}

// A checked item without an icon shows the tick box; with an icon only the
// icon.
TEST(Menu, CheckedItemsShowATickOrTheirIcon) {
  const auto P = Painter();
  TQXMenuItemView Item;
  Item.Caption = "Shuffle";
  Item.Checked = true;
  const int H = P->MeasureMenuItem(Item).height(), Top = (H - 10) / 2;
  QImage Image = P->DrawMenuItem(Item, 120, H);
  EXPECT_EQ(At(Image, 7, Top), TickBorder);
  EXPECT_EQ(At(Image, 16, Top + 9), TickBorder);
  EXPECT_EQ(At(Image, 8, Top + 5), Color32(0, 0, 0));  // the tick's first stroke
  Item.IconIndex = 0;
  Image = P->DrawMenuItem(Item, 120, H);
  EXPECT_NE(At(Image, 7, Top), TickBorder);
}

// The gradient icon column runs from the icon bar's colour to the
// background's over its 25 columns.
TEST(Menu, GradientBarBlendsTheIconColumn) {
  const auto P = Painter();
  P->IconBarColor = Color32(0, 100, 200);
  P->BackColor = Color32(250, 100, 0);
  P->SetDrawGradientBar(true);
  TQXMenuItemView Item;
  Item.Caption = "About";
  const QImage Image = P->DrawMenuItem(Item, 100, 20);
  EXPECT_EQ(At(Image, 0, 5), Color32(0, 100, 200));
  EXPECT_EQ(At(Image, 12, 5), Color32(120, 100, 104));  // 12/25 of the way
  EXPECT_EQ(At(Image, 24, 5), Color32(240, 100, 8));
  EXPECT_EQ(At(P->DrawMenuItem(Item, 100, 40), 12, 35), Color32(120, 100, 104));  // a tall item too
  P->SetDrawGradientBar(false);
  EXPECT_EQ(At(P->DrawMenuItem(Item, 100, 20), 12, 5), Color32(0, 100, 200));
}

// The skin's default item is drawn bold: more of its caption is ink.
TEST(Menu, DefaultItemIsBold) {
  const auto P = Painter();
  auto Ink = [&](bool Default) {
    TQXMenuItemView Item;
    Item.Caption = "Zoom100";
    Item.Default = Default;
    const QImage Image = P->DrawMenuItem(Item, 140, P->MeasureMenuItem(Item).height());
    int Dark = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
      for (int X = 31; X < Image.width(); ++X) Dark += qGray(Image.pixel(X, Y)) < 128;
    return Dark;
  };
  EXPECT_GT(Ink(true), Ink(false) + 5);
}

TSkinDescription BaseSkin() { return ReadSkinDescription(FindResource("SKIN")); }

// The base skin's "General" menu: items with their commands, submenus
// (dynamic ones empty until filled), separators, "Close" disabled, and
// keyboard navigation running an item's command.
TEST(Menu, BuildsTheSkinsMenuAndRunsItsCommands) {
  const TSkinDescription Skin = BaseSkin();
  const TSkinMenu* General = Skin.FindMenu("General");
  ASSERT_NE(General, nullptr);
  std::vector<std::string> Commands;
  std::unique_ptr<QMenu> Menu(BuildSkinMenu(*General, nullptr, [&](const std::string& C, QAction*) {
    Commands.push_back(C);
  }));
  const QList<QAction*> Items = Menu->actions();
  ASSERT_GE(Items.size(), 3);
  EXPECT_EQ(Items[0]->text(), "About");
  EXPECT_EQ(MenuItemIconIndex(Items[0]), 0);
  EXPECT_TRUE(Items[1]->isSeparator());
  ASSERT_NE(Items[2]->menu(), nullptr);  // Options
  int Dynamic = 0, Disabled = 0;
  ForEachMenuItem(Menu.get(), [&](QAction* A) {
    if (MenuItemDynamicKind(A) == 10) {
      ++Dynamic;
      EXPECT_NE(A->menu(), nullptr);
      EXPECT_TRUE(A->menu()->actions().isEmpty());
    }
    if (MenuItemCommand(A) == "Close") Disabled += !A->isEnabled();
  });
  EXPECT_EQ(Dynamic, 1);
  EXPECT_EQ(Disabled, 1);

  Menu->popup(QPoint(10, 10));
  QTest::keyClick(Menu.get(), Qt::Key_Down);
  QTest::keyClick(Menu.get(), Qt::Key_Return);
  ASSERT_EQ(Commands.size(), 1u);
  EXPECT_EQ(Commands[0], std::string(ActionHandler("About")));

  QAction* Shuffle = nullptr;
  ForEachMenuItem(Menu.get(), [&](QAction* A) {
    if (A->text() == "Shuffle") Shuffle = A;
  });
  ASSERT_NE(Shuffle, nullptr);
  SetMenuItemChecked(Shuffle, true);
  EXPECT_TRUE(Shuffle->isChecked());
  SetMenuItemChecked(Shuffle, false);
  EXPECT_FALSE(Shuffle->isChecked());
}

// The modern look paints the skin's menus and their submenus; without it,
// or once the painter is switched off, they keep the desktop's style.
TEST(Menu, ModernLookInstallsAndRemovesThePainter) {
  const TSkinDescription Skin = BaseSkin();
  ASSERT_TRUE(Skin.MenuLook.Modern);
  std::unique_ptr<QMenu> Menu(BuildSkinMenu(*Skin.FindMenu("General"), nullptr, {}));
  QMenu* Options = Menu->actions()[2]->menu();
  QStyle* Desktop = QApplication::style();
  {
    TQXMenu Painter;
    Painter.AddMenu(Menu.get());
    EXPECT_EQ(Menu->style(), Desktop);
    EXPECT_FALSE(Menu->actions()[0]->icon().isNull());  // the desktop look shows the program's icons
    Painter.ApplyLook(Skin.MenuLook);
    EXPECT_TRUE(Painter.Active());
    EXPECT_TRUE(Menu->actions()[0]->icon().isNull());  // the painter draws them itself
    EXPECT_EQ(Painter.BackColor, Color32(0xF0, 0xF0, 0xF0));
    EXPECT_NE(Menu->style(), Desktop);
    EXPECT_EQ(Options->style(), Menu->style());
    TSkinMenuLook Plain = Skin.MenuLook;
    Plain.Modern = false;
    Plain.BackColor = TRGB{1, 2, 3};
    Painter.ApplyLook(Plain);
    EXPECT_FALSE(Painter.Active());
    EXPECT_EQ(Painter.BackColor, Color32(0xF0, 0xF0, 0xF0));  // colours are read only for the modern look
    EXPECT_EQ(Options->style(), Desktop);
    Painter.SetActive(true);
  }
  EXPECT_EQ(Menu->style(), Desktop);  // the painter leaves no dangling style behind
}

}  // namespace
}  // namespace qx::test
