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
  auto cut = TQXXMLReader::FromMemory("<list><item n='1'/><item n='2'/><it");
  std::string seen = Tokens(*cut);
  EXPECT_NE(seen.find("<item n=1/><item n=2/>"), std::string::npos) << seen;
  EXPECT_TRUE(cut->HadError());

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

// Reading from a file gives the same tokens as from memory.
TEST(XMLReader, ReadsFiles) {
  qxtest::TTempDir dir;
  qxtest::WriteFile(dir.File("a.xml"), "<a><b c='d'/></a>");
  auto reader = TQXXMLReader::FromFile(dir.File("a.xml"));
  EXPECT_EQ(Tokens(*reader), "<a><b c=d/></a>");
}
