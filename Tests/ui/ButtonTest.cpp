#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

#include "ControlTestHost.h"
#include "QXControls.h"

namespace qx::test {
namespace {

constexpr TColor32 Normal = Color32(200, 0, 0), Pressed = Color32(0, 200, 0), Highlighted = Color32(0, 0, 200),
                   CheckedColour = Color32(250, 250, 250);

// An 8 × 8 button at (10, 10) whose sprites are solid colours.
template <class TButton>
void SetUpButton(TRecordingHost& Host, TButton& B) {
  B.Image = SolidSheet(16, 24, {{{0, 0, 8, 8}, Normal}, {{0, 8, 8, 16}, Pressed}, {{0, 16, 8, 24}, Highlighted},
                                {{8, 0, 16, 8}, CheckedColour}});
  B.PressedY = 8;
  B.HighlightedY = 16;
  Host.Place(B, TRect{10, 10, 18, 18});
}

TColor32 Shown(TRecordingHost& Host, TQXGraphicControl& B) { return Host.Render(B).Pixel(13, 13); }

// A plain button on its host that counts its clicks.
struct TCountingButton {
  TCountingButton() {
    SetUpButton(Host, B);
    B.OnClick = [this] { ++Clicks; };
  }
  TRecordingHost Host;
  TQXButton B;
  int Clicks = 0;
};

// A fade of 5 steps: five ticks raise the highlight step by step, a sixth
// settles on the highlighted state and leaves the clock; leaving counts back
// down the same way.
TEST(Button, FadesInAndOutInTickSteps) {
  TRecordingHost Host;
  TQXButton B;
  SetUpButton(Host, B);
  B.SetFade(5);
  B.MouseEnter();
  EXPECT_EQ(B.ButtonState(), bsFadingIn);
  EXPECT_TRUE(Host.IsAnimating(B));
  EXPECT_EQ(Shown(Host, B), Normal);
  int LastBlue = 0;
  for (int Step = 1; Step <= 5; ++Step) {
    Host.Tick();
    EXPECT_EQ(B.FadeStep(), Step);
    EXPECT_EQ(B.ButtonState(), bsFadingIn);
    const int Blue = BlueComponent(Shown(Host, B));
    EXPECT_GT(Blue, LastBlue) << "step " << Step;
    LastBlue = Blue;
  }
  EXPECT_EQ(Shown(Host, B), Highlighted);
  Host.Tick();
  EXPECT_EQ(B.ButtonState(), bsHighlighted);
  EXPECT_FALSE(Host.IsAnimating(B));

  B.MouseLeave();
  EXPECT_EQ(B.ButtonState(), bsFadingOut);
  Host.Tick(5);
  EXPECT_EQ(B.FadeStep(), 0);
  EXPECT_EQ(B.ButtonState(), bsFadingOut);
  Host.Tick();
  EXPECT_EQ(B.ButtonState(), bsNormal);
  EXPECT_FALSE(Host.IsAnimating(B));
  EXPECT_EQ(Shown(Host, B), Normal);
}

// Only a left press and release over the button runs its command; a press
// that leaves and comes back still counts, one released outside does not.
TEST(Button, RunsItsCommandOnlyForAReleaseOverIt) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<int, int>> Moves;  // after the press
    int UpX, UpY;
    TQXMouseButton Button;
    int Clicks;
  };
  const TCase Cases[] = {
      {"press and release inside", {}, 12, 12, TQXMouseButton::Left, 1},
      {"press, leave, release outside", {{30, 30}}, 30, 30, TQXMouseButton::Left, 0},
      {"press, leave, come back", {{30, 30}, {12, 12}}, 12, 12, TQXMouseButton::Left, 1},
      {"middle button", {}, 12, 12, TQXMouseButton::Middle, 0},
      {"right button", {}, 12, 12, TQXMouseButton::Right, 0},
  };
  for (const TCase& C : Cases) {
    TCountingButton Counting;
    auto& [Host, B, Clicks] = Counting;
    B.MouseEnter();
    B.MouseDown(C.Button, 0, 12, 12);
    for (const auto& [X, Y] : C.Moves) {
      if (X > 20) B.MouseLeave();
      else B.MouseEnter();
      B.MouseMove(0, X, Y);
    }
    B.MouseUp(C.Button, 0, C.UpX, C.UpY);
    EXPECT_EQ(Clicks, C.Clicks) << C.Name;
    EXPECT_FALSE(B.Pressed()) << C.Name;
    EXPECT_EQ(Host.Captured, nullptr) << C.Name;
  }
}

// A menu button (no command) opens its menu below itself on a left click
// and ignores a right click; a command button opens its context menu where
// the right button is released.
TEST(Button, MenusOpenBelowMenuButtonsAndAtThePointer) {
  struct TCase {
    int Tag;
    TQXMouseButton Button;
    std::vector<TMenuRequest> Menus;
  };
  const TCase Cases[] = {
      {1, TQXMouseButton::Left, {{"Menu", 10, 18}}},
      {1, TQXMouseButton::Right, {}},
      {0, TQXMouseButton::Right, {{"Menu", 15, 11}}},
      {0, TQXMouseButton::Left, {}},
  };
  for (const TCase& C : Cases) {
    TRecordingHost Host;
    TQXButton B;
    SetUpButton(Host, B);
    B.Tag = C.Tag;
    B.PopupMenu = "Menu";
    B.MouseDown(C.Button, 0, 15, 11);
    B.MouseUp(C.Button, 0, 15, 11);
    EXPECT_EQ(Host.Menus, C.Menus) << "tag " << C.Tag << " button " << int(C.Button);
  }
}

// A two-state button does not check itself when clicked: it shows the
// checked sprite from the moment its command says so, through hovering and
// an unfinished fade, until the command says otherwise.
TEST(Button, TwoStateButtonFollowsItsCommand) {
  TRecordingHost Host;
  TQXCheckedButton B;
  SetUpButton(Host, B);
  B.CheckedX = 8;
  B.SetFade(3);
  bool Playing = false;
  B.OnClick = [&] { Playing = !Playing; };
  B.MouseEnter();
  B.MouseDown(TQXMouseButton::Left, 0, 12, 12);
  B.MouseUp(TQXMouseButton::Left, 0, 12, 12);
  EXPECT_TRUE(Playing);
  EXPECT_FALSE(B.Checked());
  EXPECT_NE(Shown(Host, B), CheckedColour);

  B.MouseLeave();  // starts a fade out
  EXPECT_TRUE(Host.IsAnimating(B));
  B.SetChecked(true);
  Host.Tick(10);
  EXPECT_EQ(B.ButtonState(), bsChecked);
  EXPECT_FALSE(Host.IsAnimating(B));
  B.MouseEnter();
  B.MouseLeave();
  EXPECT_EQ(Shown(Host, B), CheckedColour);
  EXPECT_TRUE(B.AccessibleChecked());

  B.MouseEnter();
  B.SetChecked(false);
  EXPECT_EQ(B.ButtonState(), bsHighlighted);
}

// Enter and Space work the focused button; the focus shows as a dotted frame.
TEST(Button, KeyboardPressesAndFocusFrame) {
  TCountingButton Counting;
  auto& [Host, B, Clicks] = Counting;
  EXPECT_TRUE(B.Focusable());
  EXPECT_TRUE(B.KeyPress(Qt::Key_Space, 0));
  EXPECT_TRUE(B.KeyPress(Qt::Key_Return, 0));
  EXPECT_FALSE(B.KeyPress(Qt::Key_A, 0));
  EXPECT_EQ(Clicks, 2);
  EXPECT_EQ(B.AccessibleRole(), TQXGraphicControl::TRole::Button);

  EXPECT_EQ(Host.Render(B).Pixel(11, 10), Normal);
  B.SetFocused(true);
  const TQXBitmap32 Focused = Host.Render(B);
  EXPECT_EQ(Focused.Pixel(11, 10), Normal ^ 0x00FFFFFF);  // every other edge pixel inverted
  EXPECT_EQ(Focused.Pixel(12, 10), Normal);
  EXPECT_EQ(Focused.Pixel(13, 13), Normal);  // the inside stays
}

// A disabled button shows its normal sprite and ignores the mouse and keys.
TEST(Button, DisabledButtonIgnoresInput) {
  TCountingButton Counting;
  auto& [Host, B, Clicks] = Counting;
  B.MouseEnter();
  B.SetEnabled(false);
  B.MouseDown(TQXMouseButton::Left, 0, 12, 12);
  B.MouseUp(TQXMouseButton::Left, 0, 12, 12);
  EXPECT_FALSE(B.KeyPress(Qt::Key_Space, 0));
  EXPECT_EQ(Clicks, 0);
  EXPECT_EQ(Shown(Host, B), Normal);
}

}  // namespace
}  // namespace qx::test
