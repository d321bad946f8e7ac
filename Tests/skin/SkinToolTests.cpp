// quavix3-tool skin check and render, end to end.

#include <gtest/gtest.h>

#include "QXBitmap32.h"
#include "QXImageCodecs.h"
#include "TestSupport.h"

using qxtest::RunTool;
using qxtest::ShellQuote;

// check prints the description; a wrong version fails with the reason.
TEST(SkinTool, CheckBaseAndWrongVersion) {
  const auto Base = RunTool("skin check base");
  ASSERT_EQ(Base.ExitStatus, 0) << Base.Stderr;
  // Looks for fragments of the printed description rather than the whole text, so added fields do
  // not break the test.
  for (const char* Part : {"\"name\": \"Quavix3 Base Skin\"", "\"id\": \"playlist\"", "\"kind\": \"seek slider\"",
                           "\"command\": \"TogglePlaylist\"", "\"dynamic\": 16", "\"id\": \"Copper\"", "\"warnings\": []"})
    EXPECT_NE(Base.Stdout.find(Part), std::string::npos) << Part;
  qxtest::TTempDir Dir;
  qxtest::WriteFile(Dir.File("skin.xml"), "<Quavix3.Skin ver=\"2.9\"></Quavix3.Skin>");
  const auto Old = RunTool("skin check " + ShellQuote(Dir.Path()));
  EXPECT_EQ(Old.ExitStatus, 1);
  EXPECT_NE(Old.Stderr.find("x Skin version NOT supported (2.9)"), std::string::npos);
  // Overwrites the skin.xml of the step before, so the same folder now holds a usable skin with
  // one misplaced slider.
  qxtest::WriteFile(Dir.File("skin.xml"), "<Quavix3.Skin ver=\"3.0\"><window id=\"main\"><button action=\"play\"/>"
                                          "<slider action=\"band1\"/></window></Quavix3.Skin>");
  const auto Warned = RunTool("skin check " + ShellQuote(Dir.Path()));
  // A warning does not fail the check: the status stays 0 and the warning goes to the standard
  // output, whereas the version error went to the standard error with status 1.
  EXPECT_EQ(Warned.ExitStatus, 0);
  EXPECT_NE(Warned.Stdout.find("outside the equalizer window"), std::string::npos);
}

// render writes the window's picture at its size, shaped, and with a theme.
TEST(SkinTool, RenderWindows) {
  qxtest::TTempDir Dir;
  const auto Main = RunTool("skin render base --window main " + ShellQuote(Dir.File("main.png")));
  ASSERT_EQ(Main.ExitStatus, 0) << Main.Stderr;
  qx::TQXBitmap32 Picture;
  ASSERT_TRUE(Picture.LoadFromFile(Dir.File("main.png")));
  EXPECT_EQ(Picture.Width(), 275);
  // The corner lies outside the window's shape, so it has to be fully transparent rather than
  // black.
  EXPECT_EQ(Picture.Pixel(0, 0), 0u);
  // The theme name contains a space and needs the quotes. It is matched without regard to case,
  // and the report gives the skin's own spelling.
  const auto Themed = RunTool("skin render base --window playlist --theme 'ice blue' --width 500 --height 300 " +
                              ShellQuote(Dir.File("pl.png")));
  ASSERT_EQ(Themed.ExitStatus, 0) << Themed.Stderr;
  EXPECT_NE(Themed.Stdout.find("\"size\": [500, 300]"), std::string::npos);
  EXPECT_NE(Themed.Stdout.find("\"theme\": \"Ice Blue\""), std::string::npos);
  EXPECT_EQ(RunTool("skin render base --window main --theme Nope " + ShellQuote(Dir.File("x.png"))).ExitStatus, 1);
  // An unknown window name ends with status 2, while a theme the skin does not have ends with 1.
  EXPECT_EQ(RunTool("skin render base --window side " + ShellQuote(Dir.File("x.png"))).ExitStatus, 2);
}

// A folder skin renders from its own files: the window image, shifted by its
// group's theme entry, and a button's normal sprite at its place.
TEST(SkinTool, RenderFolderSkin) {
  qxtest::TTempDir Dir;
  // The button sheet holds two 4x4 sprites, blue above red. normaly="4" selects the red one, so a
  // blue pixel in the result would mean the offset was ignored.
  qx::TQXBitmap32 Window(20, 10), Button(4, 8);
  Window.Clear(qx::Color32(100, 100, 100));
  Window.SetPixel(19, 9, 0);  // a cut corner
  Button.FillRect(0, 0, 4, 4, qx::Color32(0, 0, 200));
  Button.FillRect(0, 4, 4, 8, qx::Color32(200, 0, 0));
  // The files are written as Main.png and b.png but named main.png and B.PNG in the skin, so
  // rendering works only if case is ignored.
  qxtest::WriteFile(Dir.File("Main.png"), qx::EncodePNG(Window));
  qxtest::WriteFile(Dir.File("b.png"), qx::EncodePNG(Button));
  qxtest::WriteFile(Dir.File("skin.xml"),
                    "<Quavix3.Skin ver=\"3.0\"><colors><preset id=\"Warm\"><color group=\"2\" value=\"50,0,0\"/>"
                    "</preset></colors><window id=\"main\" file=\"main.png\" group=\"2\">"
                    "<button file=\"B.PNG\" x=\"3\" y=\"2\" w=\"4\" h=\"4\" normalx=\"0\" normaly=\"4\"/>"
                    "</window></Quavix3.Skin>");
  const auto R = RunTool("skin render " + ShellQuote(Dir.Path()) + " --window main --theme warm " +
                         ShellQuote(Dir.File("out.png")));
  ASSERT_EQ(R.ExitStatus, 0) << R.Stderr;
  qx::TQXBitmap32 Out;
  ASSERT_TRUE(Out.LoadFromFile(Dir.File("out.png")));
  // Group 2 of the theme adds 50 to red: 100 + 50 = 150.
  EXPECT_EQ(Out.Pixel(0, 0), qx::Color32(150, 100, 100));
  // The button covers x 3 to 6 and y 2 to 5, so this point is inside it.
  EXPECT_EQ(Out.Pixel(4, 3), qx::Color32(200, 0, 0));  // the button has group 0: no shift
  // The theme shift must leave the cut corner transparent.
  EXPECT_EQ(Out.Pixel(19, 9), 0u);
  // The window name is valid here but this skin has no such window, hence 1 and not 2.
  EXPECT_EQ(RunTool("skin render " + ShellQuote(Dir.Path()) + " --window equalizer " + ShellQuote(Dir.File("x.png"))).ExitStatus, 1);
}
