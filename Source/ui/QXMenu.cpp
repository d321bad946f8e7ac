/*
 * Builds popup menus from skin data and paints them in the skin's colours. BuildSkinMenu creates
 * the QMenu tree and stores each item's command, kind, icon and default flag as properties of its
 * QAction. Menus given to AddMenu receive a shared proxy style while the painter is active; that
 * style turns Qt's drawing requests into a TQXMenuItemView and calls back to MeasureMenuItem and
 * DrawMenuItem. Each item is composed in a bitmap of its own and returned as an image. The style
 * is owned here, so it is taken off the menus before it is destroyed.
 */
#include "QXMenu.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <cmath>

#include "QXSkinResources.h"
#include "QXTextControls.h"

namespace qx {

namespace {

constexpr int IconColumn = 25;  // width of the icon column
constexpr int CaptionX = 31;
constexpr int IconSize = 16;
constexpr int TickSize = 10;

// The keys under which AddItems stores skin data on a QAction. The MenuItem functions at the end
// read them back, so both sides must use the same names.
constexpr char CommandProperty[] = "qxCommand";
constexpr char KindProperty[] = "qxDynamicKind";
constexpr char IconProperty[] = "qxIconIndex";
constexpr char DefaultProperty[] = "qxDefault";

TColor32 Opaque(TColor32 C) { return C | 0xFF000000; }
TColor32 FromQColor(const QColor& C) { return Color32(uint8_t(C.red()), uint8_t(C.green()), uint8_t(C.blue())); }
QColor ToQColor(TColor32 C) { return QColor(RedComponent(C), GreenComponent(C), BlueComponent(C)); }
int Channel(int V) { return std::clamp(V, 0, 255); }

TColor32 MapRGB(TColor32 C, const auto& Map) {
  return Color32(uint8_t(Map(RedComponent(C))), uint8_t(Map(GreenComponent(C))), uint8_t(Map(BlueComponent(C))),
                 AlphaComponent(C));
}

}  // namespace

// Moves each channel the given part of its way to white: 100 at 40 percent gains 62 and becomes
// 162. With the percentage clamped, no channel can pass 255. The result is opaque, whatever alpha
// came in.
TColor32 Lighten(TColor32 Colour, int Percent) {
  const int P = std::clamp(Percent, 0, 100);
  return Opaque(MapRGB(Colour, [P](int C) { return C + int(std::nearbyint((255 - C) * P / 100.0)); }));
}

// Green loses 2 less than the others: grey 100 darkened by 40 gives 60, 62, 60.
TColor32 Darken(TColor32 Colour, int Amount) {
  return Color32(uint8_t(Channel(RedComponent(Colour) - Amount)), uint8_t(Channel(GreenComponent(Colour) - Amount + 2)),
                 uint8_t(Channel(BlueComponent(Colour) - Amount)));
}

// The plain average of the channels plus Amount, at most 240: 30, 60, 90 with 10 gives 70.
TColor32 GreyOf(TColor32 Colour, int Amount) {
  const int G = std::min((RedComponent(Colour) + GreenComponent(Colour) + BlueComponent(Colour)) / 3 + Amount, 240);
  return Color32(uint8_t(G), uint8_t(G), uint8_t(G));
}

// The painter's handlers, as a style installed on the painted menus: item
// sizes from MeasureMenuItem, items from DrawMenuItem, the panel in the
// background colour.
class TQXMenuStyle : public QProxyStyle {
 public:
  // Keeps a reference, not a copy: colours changed in the painter are used at the next paint, and
  // the painter must outlive the style.
  explicit TQXMenuStyle(const TQXMenu& Painter) : FPainter(Painter) {}

  QSize sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& Size,
                         const QWidget* Widget) const override {
    const auto* Item = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
    if (Type != CT_MenuItem || !Item) return QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
    return FPainter.MeasureMenuItem(View(*Item, Widget));
  }

  void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                   const QWidget* Widget) const override {
    const auto* Item = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
    if (Element == CE_MenuEmptyArea) {
      Painter->fillRect(Option->rect, ToQColor(FPainter.BackColor));
    } else if (Element == CE_MenuItem && Item) {
      const QRect& R = Item->rect;
      Painter->drawImage(R.topLeft(), FPainter.DrawMenuItem(View(*Item, Widget), R.width(), R.height()));
    } else {
      QProxyStyle::drawControl(Element, Option, Painter, Widget);
    }
  }

  void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                     const QWidget* Widget) const override {
    if (Element == PE_PanelMenu || Element == PE_FrameMenu) {
      Painter->fillRect(Option->rect, ToQColor(FPainter.BackColor));
      Painter->setPen(ToQColor(Darken(FPainter.IconBarColor, 40)));
      // A one-pixel pen draws the right and bottom edges one pixel outside the given rectangle,
      // hence the -1. The line fills the panel width of 1 reported by pixelMetric.
      Painter->drawRect(Option->rect.adjusted(0, 0, -1, -1));
      return;
    }
    QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
  }

  int pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const override {
    switch (Metric) {
      case PM_MenuPanelWidth: return 1;
      case PM_MenuHMargin:
      // No margins, so the icon column and the selection bar reach the border without a gap.
      case PM_MenuVMargin: return 0;
      default: return QProxyStyle::pixelMetric(Metric, Option, Widget);
    }
  }

 private:
  static TQXMenuItemView View(const QStyleOptionMenuItem& Item, const QWidget* Widget) {
    TQXMenuItemView V;
    const bool Separator = Item.menuItemType == QStyleOptionMenuItem::Separator;
    // Qt puts the shortcut after a tab; only the caption before it is measured and painted.
    V.Caption = Separator ? QStringLiteral("-") : Item.text.section(u'\t', 0, 0);
    V.Checked = Item.checkType != QStyleOptionMenuItem::NotCheckable && Item.checked;
    V.Enabled = Item.state & State_Enabled;
    V.Selected = Item.state & State_Selected;
    V.HasSubmenu = Item.menuItemType == QStyleOptionMenuItem::SubMenu;
    const auto* Menu = qobject_cast<const QMenu*>(Widget);
    // The style option doesn't carry its QAction, so the item is looked up by position. Without a
    // usable rectangle the icon and default fields keep their initial values, which
    // MeasureMenuItem doesn't read.
    if (const QAction* Action = Menu && !Item.rect.isEmpty() ? Menu->actionAt(Item.rect.center()) : nullptr) {
      V.IconIndex = MenuItemIconIndex(Action);
      V.Default = MenuItemDefault(Action);
    }
    return V;
  }

  const TQXMenu& FPainter;
};

// --- TQXMenu ----------------------------------------------------------------

TQXMenu::TQXMenu() : FFont(std::make_unique<QFont>(QStringLiteral("Tahoma"), 8)) {
  const QPalette P = QApplication::palette();
  const TColor32 Face = FromQColor(P.color(QPalette::Button));
  const TColor32 Highlight = FromQColor(P.color(QPalette::Highlight));
  const TColor32 MenuText = FromQColor(P.color(QPalette::WindowText));
  BackColor = Color32(240, 240, 240);
  IconBarColor = SeparatorColor = Face;
  SelectionBackColor = Color32(175, 183, 207);
  SelectionBorderColor = TickBorderColor = Highlight;
  TextColor = TextHighlightedColor = TickColor = TickHighlightedColor = MenuText;
  TextDisabledColor = FromQColor(P.color(QPalette::Disabled, QPalette::WindowText));
  FStyle = std::make_unique<TQXMenuStyle>(*this);
  TQXBitmap32 Icons;
  // If the resource can't be loaded the icon list stays null, and Icon then returns null images.
  if (LoadPNGFromResource(Icons, "MENUICONS")) SetIcons(Icons);
}

TQXMenu::~TQXMenu() {
  // QWidget::setStyle doesn't take ownership, so menus that outlive the painter must let go of
  // FStyle before the members are destroyed.
  for (const auto& Menu : FMenus)
    if (Menu) Install(Menu, false);
}

const QFont& TQXMenu::Font() const { return *FFont; }

void TQXMenu::SetActive(bool Value) {
  FActive = Value;
  for (const auto& Menu : FMenus)
    if (Menu) Install(Menu, Value);
}

void TQXMenu::Refresh() {
  if (FActive) SetActive(true);
}

// A look that isn't Modern leaves the colours as they were and only switches the menus back to the
// desktop style.
void TQXMenu::ApplyLook(const TSkinMenuLook& Look) {
  if (Look.Modern) {
    BackColor = Look.BackColor.ToColor32();
    IconBarColor = Look.IconBarColor.ToColor32();
    SelectionBackColor = Look.SelectionBackColor.ToColor32();
    SelectionBorderColor = Look.SelectionBorderColor.ToColor32();
    TextColor = Look.TextColor.ToColor32();
    TextHighlightedColor = Look.TextHighlightedColor.ToColor32();
    TextDisabledColor = Look.TextDisabledColor.ToColor32();
    SeparatorColor = Look.SeparatorColor.ToColor32();
    DrawSelectionBar = Look.DrawSelectionBar;
    // Must follow the assignments of BackColor and IconBarColor, since the gradient is computed
    // from both at this moment.
    SetDrawGradientBar(Look.DrawGradientBar);
  }
  SetActive(Look.Modern);
}

void TQXMenu::AddMenu(QMenu* Menu) {
  FMenus.emplace_back(Menu);
  Install(Menu, FActive);
}

void TQXMenu::ClearMenus() {
  for (const auto& Menu : FMenus)
    if (Menu) Install(Menu, false);
  FMenus.clear();
}

// Works through the menu and its submenus as they are now. Items added later are not covered until
// it runs again, for example through Refresh. A null style returns a menu to the application's
// style.
void TQXMenu::Install(QMenu* Menu, bool Value) {
  Menu->setStyle(Value ? FStyle.get() : nullptr);
  for (QAction* Action : Menu->actions()) {
    // The desktop look shows the icons itself; the painter draws its own.
    const int Index = MenuItemIconIndex(Action);
    // Items without an icon index, and all items while no icon list is loaded, keep whatever icon
    // they have.
    if (Index >= 0 && !FIcons.isNull()) Action->setIcon(Value ? QIcon() : QIcon(QPixmap::fromImage(Icon(Index))));
    if (QMenu* Sub = Action->menu()) Install(Sub, Value);
  }
}

void TQXMenu::SetDrawGradientBar(bool Value) {
  if (!Value) {
    FGradient = QImage();
    return;
  }
  FGradient = QImage(IconColumn, IconColumn, QImage::Format_RGB32);
  for (int X = 0; X < IconColumn; ++X) {
    // Runs from the icon bar's colour at the left edge towards the background colour: a channel
    // going from 200 to 240 is 216 at X = 10, where T is 0.4. The colours are fixed in the image,
    // so changing them later needs another call.
    const double T = X / double(IconColumn);
    auto Mix = [T](int From, int To) { return Channel(From + int(std::nearbyint((To - From) * T))); };
    const QColor C(Mix(RedComponent(IconBarColor), RedComponent(BackColor)),
                   Mix(GreenComponent(IconBarColor), GreenComponent(BackColor)),
                   Mix(BlueComponent(IconBarColor), BlueComponent(BackColor)));
    for (int Y = 0; Y < IconColumn; ++Y) FGradient.setPixelColor(X, Y, C);
  }
}

void TQXMenu::SetIcons(const TQXBitmap32& IconList) {
  if (IconList.Empty()) {
    FIcons = QImage();
    return;
  }
  // The first QImage only borrows the bitmap's memory; copy() gives FIcons its own pixels, so
  // IconList may go away afterwards.
  FIcons = QImage(reinterpret_cast<const uchar*>(IconList.Bits()), IconList.Width(), IconList.Height(),
                  IconList.Width() * 4, QImage::Format_ARGB32)
               .copy();
}

QImage TQXMenu::Icon(int Index) const {
  // Icons stand side by side in cells of 16 pixels: index 2 covers columns 32 to 47 and needs a
  // sheet at least 48 wide. A cell cut off at the right edge counts as missing.
  if (Index < 0 || FIcons.isNull() || (Index + 1) * IconSize > FIcons.width()) return QImage();
  return FIcons.copy(Index * IconSize, 0, IconSize, std::min(IconSize, FIcons.height()));
}

QSize TQXMenu::MeasureMenuItem(const TQXMenuItemView& Item) const {
  const QFontMetrics M(*FFont);
  if (Item.IsSeparator()) return QSize(M.horizontalAdvance(QStringLiteral("-WWW")) + 15, 3);
  // The three letters only add width, leaving room for the icon column before the caption and the
  // arrow after it.
  const QString Text = Item.Caption + QStringLiteral("WWW");
  return QSize(M.size(Qt::TextShowMnemonic, Text).width() + 15, M.height() + 8);
}

QImage TQXMenu::DrawMenuItem(const TQXMenuItemView& Item, int W, int H) const {
  TQXBitmap32 Work(W, H);
  if (Work.Empty()) return QImage();
  // A disabled item under the mouse gets neither the selection bar nor the raised icon.
  const bool Highlighted = Item.Selected && Item.Enabled;
  // View and Work are used as one picture: QPainter draws through View, the line and fill calls go
  // to Work. The painters are ended before later direct drawing, and the result is copied because
  // Work ends with this call.
  QImage View = SurfaceImage(Work);
  {
    QPainter P(&View);
    // Its columns are solid, so an item taller than the gradient gets it stretched.
    if (!FGradient.isNull()) P.drawImage(QRect(0, 0, IconColumn, std::max(H, IconColumn)), FGradient);
    else Work.FillRect(0, 0, IconColumn, H, Opaque(IconBarColor));
  }
  Work.FillRect(IconColumn, 0, W, H, Opaque(BackColor));
  // Covers the full width, icon column included, so it has to come after both backgrounds and
  // before the icon and caption.
  if (Highlighted && DrawSelectionBar) {
    Work.FillRect(0, 0, W, H, Opaque(SelectionBackColor));
    Work.HorzLine(0, 0, W - 1, Opaque(SelectionBorderColor));
    Work.HorzLine(0, H - 1, W - 1, Opaque(SelectionBorderColor));
    Work.VertLine(0, 0, H - 1, Opaque(SelectionBorderColor));
    Work.VertLine(W - 1, 0, H - 1, Opaque(SelectionBorderColor));
  }
  if (Item.IsSeparator()) {
    // In the 3-pixel height that MeasureMenuItem gives a separator this is the middle row. It
    // starts at the caption's edge and leaves the icon column free.
    Work.HorzLine(CaptionX, H / 2, W - 1, Opaque(SeparatorColor));
    return View.copy();
  }
  // An icon takes the place of the tick box, so a checked item with an icon index gets no tick. In
  // a row 21 high the box spans 5 to 15 vertically.
  if (Item.IconIndex >= 0) DrawIcon(View, Item, H);
  else if (Item.Checked) DrawTickBox(Work, Highlighted, 7, (H - TickSize) / 2, 7 + TickSize, (H - TickSize) / 2 + TickSize);
  QPainter P(&View);
  QFont F = *FFont;
  F.setBold(Item.Default);
  P.setFont(F);
  // Disabled takes precedence over selected. The highlighted text colour is used even when the
  // selection bar is switched off.
  const TColor32 Text = !Item.Enabled ? TextDisabledColor : Item.Selected ? TextHighlightedColor : TextColor;
  P.setPen(ToQColor(Text));
  const QFontMetrics M(F);
  const int Y = (H - M.height()) / 2;
  P.drawText(QRect(CaptionX, Y, std::max(W - CaptionX, 0), M.height()), Qt::TextShowMnemonic | Qt::AlignLeft,
             Item.Caption);
  P.end();
  if (Item.HasSubmenu) {
    // The submenu arrow, which the desktop would add after an owner-drawn item.
    const int CX = W - 9, CY = H / 2;
    // Four columns of shrinking height, 7, 5, 3 and 1 pixels, form a triangle pointing right, in
    // the colour of the caption.
    for (int D = 0; D < 4; ++D) Work.VertLine(CX + D, CY - 3 + D, CY + 3 - D, Opaque(Text));
  }
  return View.copy();
}

void TQXMenu::DrawIcon(QImage& Image, const TQXMenuItemView& Item, int H) const {
  // An index outside the sheet gives a null image, which stays null through the conversion and
  // ends the call.
  QImage I = Icon(Item.IconIndex).convertToFormat(QImage::Format_ARGB32);
  if (I.isNull()) return;
  const bool Highlighted = Item.Selected && Item.Enabled;
  int X = (IconColumn - I.width()) / 2 + 1, Y = (H - I.height()) / 2;
  // A 16-pixel icon in a row 21 high rests at 5, 2 and moves to 4, 1 when highlighted. The shadow,
  // drawn one pixel further right and down, then falls where the icon rested.
  if (Highlighted) --X, --Y;
  auto Map = [&I](const auto& F) {
    for (int R = 0; R < I.height(); ++R) {
      auto* Row = reinterpret_cast<TColor32*>(I.scanLine(R));
      // The colour functions may return opaque pixels, so the old alpha is put back; Shows still
      // needs it.
      for (int C = 0; C < I.width(); ++C) Row[C] = SetAlphaOf(F(Row[C]), AlphaComponent(Row[C]));
    }
  };
  // Recolouring comes before the background colour is read: that pixel changes along with the
  // others, so the comparison in Shows still matches. For a disabled icon a pixel averaging 100
  // becomes grey 110, then 168.
  if (!Item.Enabled) Map([](TColor32 C) { return Lighten(GreyOf(C, 10), 40); });
  else if (!Highlighted) Map([this](TColor32 C) { return Lighten(C, IconSoften); });
  // The background: the bottom-left pixel's colour, or no alpha at all.
  const TColor32 Background = I.pixel(0, I.height() - 1);
  auto Shows = [&](int C, int R) {
    const TColor32 P = I.pixel(C, R);
    // Pixels are either drawn fully opaque or left out; nothing is blended.
    return AlphaComponent(P) >= 128 && P != Background;
  };
  auto Put = [&Image](int PX, int PY, TColor32 C) {
    // Clips to the item, since an icon taller than the row starts at a negative Y.
    if (PX >= 0 && PY >= 0 && PX < Image.width() && PY < Image.height()) Image.setPixel(PX, PY, Opaque(C));
  };
  if (Highlighted && DrawIconShadow) {
    const TColor32 Shadow = Darken(SelectionBackColor, 50);
    // The shadow goes first, so the icon covers the part they share.
    for (int R = 0; R < I.height(); ++R)
      for (int C = 0; C < I.width(); ++C)
        if (Shows(C, R)) Put(X + 1 + C, Y + 1 + R, Shadow);
  }
  for (int R = 0; R < I.height(); ++R)
    for (int C = 0; C < I.width(); ++C)
      if (Shows(C, R)) Put(X + C, Y + R, I.pixel(C, R));
}

// R and B lie just outside the box, so its right and bottom edges are drawn at R - 1 and B - 1.
void TQXMenu::DrawTickBox(TQXBitmap32& Work, bool Highlighted, int L, int T, int R, int B) const {
  Work.FillRect(L, T, R, B, Opaque(Highlighted ? BackColor : IconBarColor));
  const TColor32 Border = Opaque(TickBorderColor);
  Work.HorzLine(L, T, R - 1, Border);
  Work.HorzLine(L, B - 1, R - 1, Border);
  Work.VertLine(L, T, B - 1, Border);
  Work.VertLine(R - 1, T, B - 1, Border);
  const TColor32 Tick = Opaque(Highlighted ? TickHighlightedColor : TickColor);
  // The first three lines thicken the short downward stroke, the last two the long upward one. The
  // fourth ends at R + 2, T - 1, so the tick pokes out of the box at the top right.
  const int Segments[5][4] = {{L + 1, T + 5, L + 4, B - 2},
                              {L + 2, T + 5, L + 4, B - 3},
                              {L + 2, T + 4, L + 5, B - 3},
                              {L + 4, B - 3, R + 2, T - 1},
                              {L + 4, B - 2, R - 2, T + 3}};
  for (const auto& S : Segments) {
    Work.MoveTo(S[0], S[1]);
    Work.LineTo(S[2], S[3], Tick);
  }
}

// --- Building ---------------------------------------------------------------

namespace {

void AddItems(QMenu* Menu, const std::vector<TSkinMenuItem>& Items, const TQXMenuCommand& OnCommand) {
  for (const TSkinMenuItem& Item : Items) {
    if (Item.IsSeparator()) {
      Menu->addSeparator();
      continue;
    }
    const QString Caption = QString::fromStdString(Item.Action);
    QAction* Action = nullptr;
    // A dynamic item becomes a submenu even when it has no entries yet, giving its filler a menu
    // to work on.
    if (!Item.Items.empty() || Item.DynamicKind != 0) {
      // A dynamic kind opens a submenu that its filler rebuilds.
      QMenu* Sub = Menu->addMenu(Caption);
      AddItems(Sub, Item.Items, OnCommand);
      Action = Sub->menuAction();
    } else {
      Action = Menu->addAction(Caption);
      // The handler runs long after the skin data may be gone, so it keeps its own copies of the
      // command and the callback. With Action as context, the connection ends when the action is
      // deleted.
      const std::string Command = Item.Command;
      QObject::connect(Action, &QAction::triggered, Action, [OnCommand, Command, Action] {
        if (OnCommand) OnCommand(Command, Action);
      });
    }
    Action->setProperty(CommandProperty, QString::fromStdString(Item.Command));
    Action->setProperty(KindProperty, Item.DynamicKind);
    Action->setProperty(IconProperty, Item.IconIndex);
    Action->setProperty(DefaultProperty, Item.Default);
    Action->setEnabled(Item.Enabled);
    // A menu has one default action, so when several items are marked the last one wins.
    if (Item.Default) Menu->setDefaultAction(Action);
  }
}

}  // namespace

// The parent owns the menu; with a null parent the caller has to delete it. Submenus belong to the
// menu they were added to.
QMenu* BuildSkinMenu(const TSkinMenu& Menu, QWidget* Parent, const TQXMenuCommand& OnCommand) {
  auto* Result = new QMenu(Parent);
  Result->setObjectName(QString::fromStdString(Menu.Id));
  AddItems(Result, Menu.Items, OnCommand);
  return Result;
}

std::string MenuItemCommand(const QAction* Item) { return Item->property(CommandProperty).toString().toStdString(); }

int MenuItemDynamicKind(const QAction* Item) { return Item->property(KindProperty).toInt(); }

int MenuItemIconIndex(const QAction* Item) {
  const QVariant V = Item->property(IconProperty);
  // Separators have no such property, and toInt would turn that into 0, a real icon index; -1
  // means no icon.
  return V.isValid() ? V.toInt() : -1;
}

bool MenuItemDefault(const QAction* Item) { return Item->property(DefaultProperty).toBool(); }

void SetMenuItemChecked(QAction* Item, bool Value) {
  // A check mark shows only on a checkable action. Clearing the mark leaves the action checkable.
  if (Value) Item->setCheckable(true);
  Item->setChecked(Value);
}

// Visits a submenu's own item before its contents. The submenu is looked up after Visit, so
// entries added by Visit are visited too, but Visit must not delete the item it is given.
void ForEachMenuItem(QMenu* Menu, const std::function<void(QAction*)>& Visit) {
  for (QAction* Action : Menu->actions()) {
    Visit(Action);
    if (QMenu* Sub = Action->menu()) ForEachMenuItem(Sub, Visit);
  }
}

}  // namespace qx
