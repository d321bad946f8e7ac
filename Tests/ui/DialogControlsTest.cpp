/*
 * Checks key names, the hot key field and the link label through their public calls and simulated
 * Qt events. The key tests take a name from KeyName and feed it to ParseKeyName, then type into a
 * field and read back its text and key code. The link tests first check how text becomes a URL,
 * then catch the opened URL in a callback.
 */
#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "QXHotKey.h"
#include "QXLinkLabel.h"

namespace qx::test {
namespace {

// Function keys are numbered in sequence: F5 is 116, so F24 is 116 + 19 = 135. A key without a
// name falls back to its number, as in "#186", while a modifier key on its own or key 0 gives an
// empty name.
TEST(HotKey, KeyNames) {
  const struct {
    int Key;
    uint8_t Shift;
    const char* Name;
  } Cases[] = {
      {116, ssCtrl | ssShift, "Ctrl+Shift+F5"}, {103, ssAlt, "Alt+Num 7"}, {186, 0, "#186"},
      {65, ssCtrl | ssShift | ssAlt, "Ctrl+Shift+Alt+A"}, {107, ssCtrl, "Ctrl++"}, {33, 0, "Page Up"},
      {135, 0, "F24"}, {17, ssCtrl, ""}, {0, ssShift, ""}, {8, 0, "Backspace"},
  };
  for (const auto& C : Cases) EXPECT_EQ(KeyName(C.Key, C.Shift), C.Name) << C.Key;
}

// Every name KeyName gives reads back as the same key and modifiers.
TEST(HotKey, ParsingReadsEveryNameBack) {
  for (int Key = 1; Key < 256; ++Key)
    for (uint8_t Shift = 0; Shift < 8; ++Shift) {
      const std::string Name = KeyName(Key, Shift);
      if (Name.empty()) continue;
      const TParsedKey P = ParseKeyName(Name);
      EXPECT_TRUE(P.Ok) << Name;
      EXPECT_EQ(P.Key, Key) << Name;
      EXPECT_EQ(P.Shift, Shift) << Name;
    }
  EXPECT_FALSE(ParseKeyName("Ctrl+").Ok);
  EXPECT_FALSE(ParseKeyName("").Ok);
  // An unknown key name after a valid modifier still parses as Ok, with Key 0 and the modifier
  // kept, so Ok alone does not mean that a key was found.
  const TParsedKey Unknown = ParseKeyName("Alt+Hyper");
  EXPECT_TRUE(Unknown.Ok);
  EXPECT_EQ(Unknown.Key, 0);
  EXPECT_EQ(Unknown.Shift, ssAlt);
  // This number is too large for a 32-bit int and must give key 0, not a wrapped value.
  EXPECT_EQ(ParseKeyName("#99999999999").Key, 0);
}

// The field shows the combination pressed in it; modifiers alone change
// nothing, and Backspace on "Backspace" empties it.
TEST(HotKey, FieldShowsThePressedCombination) {
  TQXHotKey Field;
  EXPECT_TRUE(Field.isReadOnly());
  QTest::keyClick(&Field, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Field.text(), "Ctrl+Shift+F5");
  EXPECT_EQ(Field.Key(), 116);
  QTest::keyClick(&Field, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(Field.text(), "Ctrl+Shift+F5");
  QTest::keyClick(&Field, Qt::Key_7, Qt::KeypadModifier);
  EXPECT_EQ(Field.text(), "Num 7");
  // Qt reports the shifted character here, and the field has to trace "!" back to the 1 key.
  QTest::keyClick(&Field, Qt::Key_Exclam, Qt::ShiftModifier);
  EXPECT_EQ(Field.text(), "Shift+1");
  // The first Backspace replaces "Shift+1" as an ordinary key; the second finds "Backspace"
  // already shown and clears both text and key.
  QTest::keyClick(&Field, Qt::Key_Backspace);
  EXPECT_EQ(Field.text(), "Backspace");
  QTest::keyClick(&Field, Qt::Key_Backspace);
  EXPECT_EQ(Field.text(), "");
  EXPECT_EQ(Field.Key(), 0);
}

// A click opens web and mail links only; paths and other schemes from a
// skin's text open nothing.
TEST(LinkLabel, OpensOnlyWebAndMailLinks) {
  const std::pair<const char*, const char*> Cases[] = {
      {"https://morvane.invalid/quavix3", "https://morvane.invalid/quavix3"},
      {"  www.example.org ", "http://www.example.org"},
      {"skins@morvane.invalid", "mailto:skins@morvane.invalid"},
      {"mailto:a@b.org", "mailto:a@b.org"},
      {"file:///etc/passwd", ""},
      {"/usr/bin/xterm", ""},
      {"javascript:alert(1)", ""},
      {"smb://host/share", ""},
      {"http://", ""},
      {"", ""},
  };
  for (const auto& [Text, Target] : Cases) EXPECT_EQ(LinkTarget(Text).toString(), Target) << Text;
}

// The link lights up while the mouse is over it and a left click opens it.
TEST(LinkLabel, HoverAndClick) {
  TQXLinkLabel Link;
  Link.setText("Home page");
  Link.resize(100, 20);
  Link.SetURL(" https://morvane.invalid ");
  std::vector<QUrl> Opened;
  Link.Opener = [&](const QUrl& U) {
    Opened.push_back(U);
    return true;
  };
  int Entered = 0;
  Link.OnMouseEnter = [&] { ++Entered; };
  QEnterEvent Enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  // sendEvent delivers synchronously, so the hover look can be checked right away without an event
  // loop.
  QCoreApplication::sendEvent(&Link, &Enter);
  EXPECT_EQ(Entered, 1);
  EXPECT_TRUE(Link.font().underline());
  EXPECT_EQ(Link.palette().color(QPalette::WindowText), Link.ActiveColor);
  QTest::mouseClick(&Link, Qt::LeftButton, {}, QPoint(5, 5));
  // An ASSERT, because reading Opened[0] from an empty vector would be undefined.
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0].toString(), "https://morvane.invalid");
  QEvent Leave(QEvent::Leave);
  QCoreApplication::sendEvent(&Link, &Leave);
  EXPECT_FALSE(Link.font().underline());
  EXPECT_EQ(Link.palette().color(QPalette::WindowText), Link.NormalColor);
  EXPECT_EQ(Link.cursor().shape(), Qt::PointingHandCursor);
}

}  // namespace
}  // namespace qx::test
