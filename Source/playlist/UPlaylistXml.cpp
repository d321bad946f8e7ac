// The XML playlist readers: the native list, B4S and NPL.

#include <algorithm>
#include <cstdint>
#include <optional>

#include "QXConfig.h"
#include "QXPlaylistUtils.h"
#include "QXTextEncoding.h"
#include "QXTimeUtils.h"
#include "QXXMLReader.h"
#include "UFunctions.h"
#include "UPlaylistReaders.h"

namespace qx {

namespace {

// The encoding named by the XML declaration, lower case; "" when none.
std::string DeclaredEncoding(std::string_view bytes) {
  if (!bytes.starts_with("<?xml")) return {};
  const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
  const size_t key = declaration.find("encoding");
  if (key == std::string_view::npos) return {};
  const size_t open = declaration.find_first_of("\"'", key);
  if (open == std::string_view::npos) return {};
  const size_t close = declaration.find(declaration[open], open + 1);
  if (close == std::string_view::npos) return {};
  return LowerCase(declaration.substr(open + 1, close - open - 1));
}

// What the XML parser gets: the file as it is, unless it claims (or defaults
// to) UTF-8 without being UTF-8; such files come from 8-bit programs.
std::unique_ptr<TQXXMLReader> OpenXml(const TPlaylistSource& source) {
  std::string_view bytes = source.Bytes;
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const std::string encoding = DeclaredEncoding(bytes);
  const bool claimsUTF8 = encoding.empty() || encoding == "utf-8" || encoding == "utf8";
  const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  if (claimsUTF8 && !utf16 && !IsValidUTF8(bytes)) return TQXXMLReader::FromMemory(MixedLinesToUTF8(bytes));
  return TQXXMLReader::FromMemory(bytes);
}

// A list of the shape <root count=N><item source=...><title/><length/></item>.
struct TXmlListShape {
  std::string_view Root;
  std::string_view CountAttribute;
  std::string_view CurrentAttribute;  // "" when the format has none
  std::string_view Item;
  std::string_view SourceAttribute;
  std::string_view Title;
  std::string_view Length;
  // Winamp's lists, as other programs write them: an item may be one
  // self-closing tag, an item without a source is no entry, and an item
  // without a title shows its default title.
  bool Lenient = false;
};

struct TXmlListResult {
  bool Accepted = false;
  int WantedCurrent = -1;  // among the file's entries
};

int PositiveCount(const TQXXMLReader& xml, std::string_view attribute) {
  int count = 0;
  return TryStrToInt(xml.Attribute(attribute), count) ? count : 0;
}

// The element an entry is filling and the text gathered for it.
struct TOpenField {
  std::string Name;
  std::string Text;
  bool HasText = false;
};

class TXmlListReader {
  // FEntry when no item is open, or when the open one is being skipped.
  static constexpr int kNoEntry = -1;
  static constexpr int kSkippedEntry = -2;

 public:
  TXmlListReader(TQXPlaylist& list, TLoadBatch& batch, const TXmlListShape& shape, std::string (*source)(std::string))
      : FList(list), FBatch(batch), FShape(shape), FSource(source) {}

  TXmlListResult Read(TQXXMLReader& xml, bool clear) {
    while (xml.Next()) {
      switch (xml.Kind()) {
        case TXMLTokenKind::StartTag:
          if (!StartTag(xml, clear)) return FResult;
          break;
        case TXMLTokenKind::EmptyTag:
          if (FEntry >= 0) CloseField(xml.Name(), {});
          else if (FShape.Lenient && FResult.Accepted && FEntry == kNoEntry && OpenItem(xml)) CloseItem();
          break;
        case TXMLTokenKind::Text:
          if (FField) FField->Text += xml.Text(), FField->HasText = true;
          break;
        case TXMLTokenKind::EndTag:
          if (!EndTag(xml.Name())) return FResult;
          break;
      }
    }
    return FResult;
  }

 private:
  // False when reading stops.
  bool StartTag(const TQXXMLReader& xml, bool clear) {
    if (!FResult.Accepted) {
      if (!EqualsNoCase(xml.Name(), FShape.Root)) return true;
      const int count = PositiveCount(xml, FShape.CountAttribute);
      if (count <= 0) return false;
      FBatch.Reserve(count);
      int current = 0;
      if (!FShape.CurrentAttribute.empty() && TryStrToInt(xml.Attribute(FShape.CurrentAttribute), current))
        FResult.WantedCurrent = current - 1;
      FResult.Accepted = true;
      FBatch.Start(clear);
      return true;
    }
    if (FEntry == kNoEntry) OpenItem(xml);
    else if (FEntry >= 0) FField = TOpenField{xml.Name(), {}, false};
    return true;
  }

  // False when the tag opens no item.
  bool OpenItem(const TQXXMLReader& xml) {
    if (!EqualsNoCase(xml.Name(), FShape.Item) || xml.Attributes().empty()) return false;
    const std::string source = FSource(xml.Attribute(FShape.SourceAttribute));
    FEntry = FShape.Lenient && TrimView(source).empty() ? kSkippedEntry : FBatch.AddRaw(source);
    return true;
  }

  void CloseItem() {
    if (FShape.Lenient && FEntry >= 0 && FList.Items()[FEntry].Caption.empty())
      FList.Items()[FEntry].Caption = DefaultEntryTitle(FList.Items()[FEntry].FileName);
    FEntry = kNoEntry;
    FField.reset();
  }

  bool EndTag(const std::string& name) {
    if (FEntry >= 0 && FField && EqualsNoCase(name, FField->Name)) {
      const TOpenField field = std::move(*FField);
      FField.reset();
      CloseField(field.Name, field.HasText ? std::optional<std::string>(field.Text) : std::nullopt);
    } else if (FEntry != kNoEntry && EqualsNoCase(name, FShape.Item)) {
      CloseItem();
    } else if (FResult.Accepted && FEntry == kNoEntry && EqualsNoCase(name, FShape.Root)) {
      return false;
    }
    return true;
  }

  void CloseField(const std::string& name, const std::optional<std::string>& text) {
    TQXPlaylistItem& item = FList.Items()[FEntry];
    if (EqualsNoCase(name, FShape.Title)) {
      item.Caption = text && !text->empty() ? RepairC1Controls(*text) : DefaultEntryTitle(item.FileName);
    } else if (EqualsNoCase(name, FShape.Length)) {
      FList.SetItemLength(FEntry, ParseUnsigned(TrimView(text.value_or(""))));
    }
  }

  TQXPlaylist& FList;
  TLoadBatch& FBatch;
  const TXmlListShape& FShape;
  std::string (*FSource)(std::string);
  TXmlListResult FResult;
  int FEntry = kNoEntry;
  std::optional<TOpenField> FField;
};

std::string SourceAsIs(std::string source) { return RepairC1Controls(source); }

// "file:C:\a.mp3" is a path behind a bare prefix; "file:///..." is a URL,
// which the path resolution turns into a local path.
std::string SourceWithoutFilePrefix(std::string source) {
  if (StartsWithNoCase(source, "file:") && !StartsWithNoCase(source, "file://")) source.erase(0, 5);
  return RepairC1Controls(source);
}

constexpr TXmlListShape kNativeShape{"Quavix3.Playlist", "item_count", "current_item", "item", "source",
                                     "title",            "length"};
constexpr TXmlListShape kB4SShape{"playlist", "num_entries", "", "entry", "Playstring", "name", "length", true};

}  // namespace

int ReadNativeList(TQXPlaylist& list, const TPlaylistSource& source, bool clear) {
  TLoadBatch batch(list, source);
  const auto xml = OpenXml(source);
  const TXmlListResult result = TXmlListReader(list, batch, kNativeShape, SourceAsIs).Read(*xml, clear);
  if (!result.Accepted) return -1;
  if (batch.ApplyCurrent(result.WantedCurrent)) return list.CurrentItem();
  return batch.First();
}

int ReadB4S(TQXPlaylist& list, const TPlaylistSource& source, bool clear) {
  TLoadBatch batch(list, source);
  const auto xml = OpenXml(source);
  TXmlListReader(list, batch, kB4SShape, SourceWithoutFilePrefix).Read(*xml, clear);
  return batch.First();
}

// NPL keeps everything in the attributes of its media elements.
int ReadNPL(TQXPlaylist& list, const TPlaylistSource& source, bool clear) {
  TLoadBatch batch(list, source);
  const auto xml = OpenXml(source);
  while (xml->Next()) {
    const bool tag = xml->Kind() == TXMLTokenKind::StartTag || xml->Kind() == TXMLTokenKind::EmptyTag;
    if (!tag) continue;
    if (!batch.Started()) {
      if (!EqualsNoCase(xml->Name(), "playlist")) continue;
      if (PositiveCount(*xml, "media_count") <= 0) break;
      batch.Start(clear);
    } else if (EqualsNoCase(xml->Name(), "media") && !xml->Attributes().empty()) {
      const int64_t length = ParseTime(xml->Attribute("Lenght"), true);
      batch.Add(RepairC1Controls(xml->Attribute("Source")), RepairC1Controls(xml->Attribute("Title")),
                static_cast<uint32_t>(std::clamp<int64_t>(length, 0, UINT32_MAX)));
    }
  }
  return batch.First();
}

}  // namespace qx
