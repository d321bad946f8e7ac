#pragma once
// A streaming XML reader for the player's own files and the files it imports
// (skins, key bindings, the filter list, playlists, presets, the station list).
//
// It reports start tags with their attributes, empty-element tags (told apart
// from start tags: an empty element gets no end tag), end tags and text, in
// document order. It reads in libxml2's recovery mode, so a document that breaks
// off or is not well formed yields what could be read before the damage; it
// never loads external entities or DTDs and never throws. Names keep the case
// they have in the file.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

enum class TXMLTokenKind { StartTag, EmptyTag, EndTag, Text };

struct TXMLAttribute {
  std::string Name;
  std::string Value;
};

class TQXXMLReader {
 public:
  static std::unique_ptr<TQXXMLReader> FromFile(const std::string& FileName);
  static std::unique_ptr<TQXXMLReader> FromMemory(std::string_view Data);
  ~TQXXMLReader();

  // Advances to the next token; false at the end of the document or when the
  // input cannot be read any further.
  bool Next();

  TXMLTokenKind Kind() const { return FKind; }
  const std::string& Name() const { return FName; }  // tag name; empty for text
  const std::string& Text() const { return FText; }  // text and CDATA content
  const std::vector<TXMLAttribute>& Attributes() const { return FAttributes; }
  int Depth() const { return FDepth; }  // 0 for the document element

  // The value of the attribute named Name (exact case), or Default.
  std::string Attribute(std::string_view Name, std::string_view Default = {}) const;
  // The same with the name compared without regard to ASCII case.
  std::string AttributeNoCase(std::string_view Name, std::string_view Default = {}) const;
  bool HasAttribute(std::string_view Name) const;

  // True when the input was not well formed (what was read is still reported).
  bool HadError() const { return FHadError; }
  // True when the input could not be opened at all.
  bool OpenFailed() const { return FOpenFailed; }

  struct TState;  // the parser and its token queue (QXXMLReader.cpp)

 private:
  TQXXMLReader() = default;
  std::unique_ptr<TState> FState;
  std::string FBuffer;  // keeps FromMemory's data alive for libxml2
  TXMLTokenKind FKind = TXMLTokenKind::Text;
  std::string FName;
  std::string FText;
  std::vector<TXMLAttribute> FAttributes;
  int FDepth = 0;
  bool FHadError = false;
  bool FOpenFailed = false;
};

}  // namespace qx
