// Export templates: reading, listing and the export text.

#include "QXPlaylistTemplates.h"

#include <gtest/gtest.h>

#include "PlaylistTestSupport.h"
#include "TestSupport.h"

using namespace qx;

namespace {

const char* const kHtml =
    "; an HTML list\r\n[Information]\r\nName=Web page\r\nExtension=.html\r\nTime Format=m:ss\r\nUse Entities=1\r\n"
    "[Formatting]\r\n\r\n<h1>{$Product} {$Version}: {$FilesCount} files, {$TotalLength}</h1>\r\n"
    "{BeginRepeat}\r\n<p>{$FileNumber}/{$filescount} {$FileTitle} [{$FilePath}|{$FileName}|{$FileExt}] "
    "{$FileLength} {$CurrentNumber} {$FileCount}</p>\r\n{endrepeat}\r\n<p>{$COMPANY} {$TotalLength}</p>\r\n";

class Templates : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto [file, caption, length] : {std::tuple{"/m/a_b.mp3", "A_b & <c>", 215000u},
                                         std::tuple{"/m/Noext", "Café", 1000u}}) {
      TQXPlaylistItem& item = List.Items().Add();
      item.FileName = file;
      item.Caption = caption;
      item.Length = length;
    }
    List.SetTotalLength(216000);
  }
  std::string Write(const std::string& name, const std::string& text) {
    qxtest::WriteFile(Dir.File(name), text);
    return Dir.File(name);
  }
  qxtest::TTempDir Dir;
  TQXPlaylist List;
};

}  // namespace

// Header, one item text per entry and footer, with every variable replaced in
// any letter case, entities in titles and names, and misspelt names left alone.
TEST_F(Templates, ExportsHeaderItemsAndFooter) {
  const TQXPlaylistTemplate tpl(Write("web.exp", kHtml), false);
  ASSERT_TRUE(tpl.Valid);
  EXPECT_EQ(TemplateExportText(List, tpl),
            "<h1>Quavix3 Night of the Reels: 2 files, 3:36</h1>\r\n"
            "<p>1/2 A&#95;b &#38; &#60;c&#62; [/m/|a&#95;b|mp3] 3:35 0 {$FileCount}</p>\r\n"
            "<p>2/2 Caf&#233; [/m/|Noext|] 0:01 0 {$FileCount}</p>\r\n"
            "<p>Morvane 3:36</p>\r\n");
}

// Without entities and time format, texts stay raw and lengths are milliseconds;
// an empty item text writes one empty line per entry.
TEST_F(Templates, RawTextsAndEmptyItemLines) {
  const TQXPlaylistTemplate plain(
      Write("plain.exp", "[Information]\nName=Plain\nExtension=.txt\n[formatting]\n{beginrepeat}\n"
                         "{$FileTitle};{$FileLength};{$FileFullName}\n"),
      false);
  List.SetCurrentItem(1);
  EXPECT_EQ(TemplateExportText(List, plain), "A_b & <c>;215000;/m/a_b.mp3\r\nCafé;1000;/m/Noext\r\n");

  const TQXPlaylistTemplate empty(
      Write("empty.exp", "[Information]\nName=E\nExtension=.txt\n[formatting]\n#{$CurrentNumber}\n{beginrepeat}\n"
                         "{endrepeat}\n"),
      false);
  EXPECT_EQ(TemplateExportText(List, empty), "#2\r\n\r\n\r\n");
}

// Marker lines count only when exact apart from letter case; a template
// without name, or with an extension that names a folder, is not offered;
// one without a formatting part is offered but exports nothing.
TEST_F(Templates, ValidityAndListing) {
  Write("a.exp", kHtml);
  Write("b.EXP", "[Information]\nName=No formatting\nExtension=.txt\n [formatting]\nx\n");
  Write("c.exp", "[Information]\nExtension=.txt\n[formatting]\nx\n");
  Write("d.exp", "[Information]\nName=Escape\nExtension=/../../evil\n[formatting]\nx\n");
  Write("e.txt", kHtml);
  const TTemplateList list = ListTemplates(Dir.Path() + "/");
  EXPECT_EQ(list.Filter, "Quavix3 Playlist (*.q3l)|*.q3l|Web page (*.html)|*.html|No formatting (*.txt)|*.txt");
  EXPECT_EQ(list.Paths, (std::vector<std::string>{Dir.File("a.exp"), Dir.File("b.EXP")}));

  EXPECT_FALSE(SavePlaylistAsTemplate(List, Dir.File("out.txt"), Dir.File("b.EXP")));
  EXPECT_EQ(qxtest::ReadFile(Dir.File("out.txt")), "");
}

// The export goes to the target with the template's extension, replacing any
// file there; an empty list writes nothing.
TEST_F(Templates, SaveReplacesTheExtension) {
  const std::string tpl = Write("web.exp", kHtml);
  for (const char* target : {"list.txt", "list"}) {
    qxtest::WriteFile(Dir.File("list.html"), "old");
    ASSERT_TRUE(SavePlaylistAsTemplate(List, Dir.File(target), tpl));
    EXPECT_TRUE(qxtest::ReadFile(Dir.File("list.html")).starts_with("<h1>Quavix3"));
  }
  TQXPlaylist empty;
  EXPECT_FALSE(SavePlaylistAsTemplate(empty, Dir.File("none.txt"), tpl));
  EXPECT_EQ(qxtest::ReadFile(Dir.File("none.html")), "");
}
