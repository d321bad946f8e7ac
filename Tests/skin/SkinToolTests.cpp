// quavix3-tool skin check and render, end to end.

#include <gtest/gtest.h>

#include "QXBitmap32.h"
#include "TestSupport.h"

using qxtest::RunTool;
using qxtest::ShellQuote;

// check prints the description; a wrong version fails with the reason.
TEST(SkinTool, CheckBaseAndWrongVersion) {
  const auto Base = RunTool("skin check base");
  ASSERT_EQ(Base.ExitStatus, 0) << Base.Stderr;
  for (const char* Part : {"\"name\": \"Quavix3 Base Skin\"", "\"id\": \"playlist\"", "\"kind\": \"seek slider\"",
                           "\"command\": \"TogglePlaylist\"", "\"dynamic\": 16", "\"id\": \"Copper\"", "\"warnings\": []"})
    EXPECT_NE(Base.Stdout.find(Part), std::string::npos) << Part;
  qxtest::TTempDir Dir;
  qxtest::WriteFile(Dir.File("skin.xml"), "<Quavix3.Skin ver=\"2.9\"></Quavix3.Skin>");
  const auto Old = RunTool("skin check " + ShellQuote(Dir.Path()));
  EXPECT_EQ(Old.ExitStatus, 1);
  EXPECT_NE(Old.Stderr.find("x Skin version NOT supported (2.9)"), std::string::npos);
  qxtest::WriteFile(Dir.File("skin.xml"), "<Quavix3.Skin ver=\"3.0\"><window id=\"main\"><button action=\"play\"/>"
                                          "<slider action=\"band1\"/></window></Quavix3.Skin>");
  const auto Warned = RunTool("skin check " + ShellQuote(Dir.Path()));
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
  EXPECT_EQ(Picture.Pixel(0, 0), 0u);
  const auto Themed = RunTool("skin render base --window playlist --theme 'ice blue' --width 500 --height 300 " +
                              ShellQuote(Dir.File("pl.png")));
  ASSERT_EQ(Themed.ExitStatus, 0) << Themed.Stderr;
  EXPECT_NE(Themed.Stdout.find("\"size\": [500, 300]"), std::string::npos);
  EXPECT_NE(Themed.Stdout.find("\"theme\": \"Ice Blue\""), std::string::npos);
  EXPECT_EQ(RunTool("skin render base --window main --theme Nope " + ShellQuote(Dir.File("x.png"))).ExitStatus, 1);
  EXPECT_EQ(RunTool("skin render base --window side " + ShellQuote(Dir.File("x.png"))).ExitStatus, 2);
}
