#include <gtest/gtest.h>

#include "QXXMLReader.h"
#include "TestSupport.h"

using qx::TQXXMLReader;
using qx::TXMLTokenKind;

namespace {

// Every token as one line: "<name a=v>", "<name/>", "</name>" or "'text'".
std::string Tokens(TQXXMLReader& reader) {
  std::string out;
  while (reader.Next()) {
    switch (reader.Kind()) {
      case TXMLTokenKind::StartTag:
      case TXMLTokenKind::EmptyTag:
        out += "<" + reader.Name();
        for (const auto& a : reader.Attributes()) out += " " + a.Name + "=" + a.Value;
        out += reader.Kind() == TXMLTokenKind::EmptyTag ? "/>" : ">";
        break;
      case TXMLTokenKind::EndTag: out += "</" + reader.Name() + ">"; break;
      case TXMLTokenKind::Text: out += "'" + reader.Text() + "'"; break;
    }
  }
  return out;
}

}  // namespace

// Start tags, empty-element tags (no end tag follows), end tags and text come
// in document order; entities are decoded and comments skipped.
TEST(XMLReader, ReportsTokensInOrder) {
  auto reader = TQXXMLReader::FromMemory(
      "<?xml version='1.0'?><skin version='3'><!-- c --><window Name='main'>"
      "<button action=\"PLAY\" /><text>A &amp; B</text></window></skin>");
  EXPECT_EQ(Tokens(*reader),
            "<skin version=3><window Name=main><button action=PLAY/><text>'A & B'</text></window></skin>");
  EXPECT_FALSE(reader->HadError());
}

// Attribute lookups by exact name and without regard to case.
TEST(XMLReader, AttributeLookups) {
  auto reader = TQXXMLReader::FromMemory("<a Visible='1' x=''/>");
  ASSERT_TRUE(reader->Next());
  EXPECT_EQ(reader->Attribute("Visible"), "1");
  EXPECT_EQ(reader->Attribute("visible", "d"), "d");
  EXPECT_EQ(reader->AttributeNoCase("VISIBLE"), "1");
  EXPECT_TRUE(reader->HasAttribute("x"));
  EXPECT_EQ(reader->Attribute("x", "d"), "");
}

// Damaged input yields what could be read and reports the damage; hostile
// input (external entities, garbage, nothing) neither crashes nor fetches.
TEST(XMLReader, SurvivesDamagedAndHostileInput) {
  for (const char* damaged : {"<list><item n='1'/><item n='2'/><it",
                               "<list><item n='1'/><item n='2'/><bad a=></list>",
                               "<list><item n='1'/><item n='2'/></wrong><item n='3'/></list>"}) {
    auto reader = TQXXMLReader::FromMemory(damaged);
    const std::string seen = Tokens(*reader);
    EXPECT_EQ(seen.rfind("<list><item n=1/><item n=2/>", 0), 0u) << damaged << " gave " << seen;
    EXPECT_TRUE(reader->HadError()) << damaged;
  }

  const char* hostile[] = {
      "<!DOCTYPE r [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><r>&x;</r>",
      "\x00\x01\x02garbage",
      "",
      "<a><b></a></b>",
  };
  for (const char* text : hostile) {
    auto reader = TQXXMLReader::FromMemory(text);
    const std::string tokens = Tokens(*reader);
    EXPECT_EQ(tokens.find("root:"), std::string::npos);
  }
  EXPECT_TRUE(TQXXMLReader::FromFile("/nonexistent/file.xml")->OpenFailed() ||
              !TQXXMLReader::FromFile("/nonexistent/file.xml")->Next());
}

// Reading from a file gives the same tokens as from memory, also across the
// reader's internal chunks: text split between chunks arrives as one token,
// depths follow the nesting, and other encodings arrive as UTF-8.
TEST(XMLReader, ReadsFilesAcrossChunks) {
  qxtest::TTempDir dir;
  qxtest::WriteFile(dir.File("a.xml"), "<a><b c='d'/></a>");
  EXPECT_EQ(Tokens(*TQXXMLReader::FromFile(dir.File("a.xml"))), "<a><b c=d/></a>");

  const std::string longText(200000, 't');
  std::string doc = "<r>";
  for (int i = 0; i < 5000; ++i) doc += "<e i='" + std::to_string(i) + "'><x/></e>";
  doc += "<long>" + longText + "</long></r>";
  qxtest::WriteFile(dir.File("big.xml"), doc);
  auto reader = TQXXMLReader::FromFile(dir.File("big.xml"));
  int starts = 0, empties = 0;
  while (reader->Next()) {
    if (reader->Kind() == TXMLTokenKind::StartTag && reader->Name() == "e") {
      EXPECT_EQ(reader->Depth(), 1);
      EXPECT_EQ(reader->Attribute("i"), std::to_string(starts++));
    }
    if (reader->Kind() == TXMLTokenKind::EmptyTag) {
      EXPECT_EQ(reader->Depth(), 2);
      ++empties;
    }
    if (reader->Kind() == TXMLTokenKind::Text) EXPECT_EQ(reader->Text().size(), longText.size());
  }
  EXPECT_EQ(starts, 5000);
  EXPECT_EQ(empties, 5000);
  EXPECT_FALSE(reader->HadError());

  qxtest::WriteFile(dir.File("latin1.xml"), "<?xml version='1.0' encoding='ISO-8859-1'?><a t='\xE9'>\xFC</a>");
  EXPECT_EQ(Tokens(*TQXXMLReader::FromFile(dir.File("latin1.xml"))), "<a t=\xC3\xA9>'\xC3\xBC'</a>");
}

// Attribute values and text decode the predefined entities and character
// references; an empty pair of tags is a start tag and an end tag.
TEST(XMLReader, EntitiesAndElementForms) {
  auto reader = TQXXMLReader::FromMemory("<a v='x &amp; &lt;y&gt; &#65;'><b></b><c/></a>");
  EXPECT_EQ(Tokens(*reader), "<a v=x & <y> A><b></b><c/></a>");
}
