#include "QXXMLReader.h"

#include <libxml/xmlreader.h>

#include <strings.h>

namespace qx {

namespace {

// Recovery keeps what precedes the damage; NONET and no NOENT/DTDLOAD keep the
// parser from fetching or expanding anything outside the document.
constexpr int kOptions = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

std::string ToString(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

// Silences libxml2's default printing to stderr; the caller learns of damage
// through HadError().
void SwallowError(void* arg, const char*, xmlParserSeverities severity, xmlTextReaderLocatorPtr) {
  if (severity == XML_PARSER_SEVERITY_ERROR || severity == XML_PARSER_SEVERITY_VALIDITY_ERROR)
    *static_cast<bool*>(arg) = true;
}

}  // namespace

struct TQXXMLReader::TState {
  xmlTextReaderPtr Reader = nullptr;
  ~TState() {
    if (Reader) xmlFreeTextReader(Reader);
  }
};

std::unique_ptr<TQXXMLReader> TQXXMLReader::FromFile(const std::string& fileName) {
  std::unique_ptr<TQXXMLReader> reader(new TQXXMLReader);
  reader->FState = std::make_unique<TState>();
  reader->FState->Reader = xmlReaderForFile(fileName.c_str(), nullptr, kOptions);
  reader->FOpenFailed = reader->FState->Reader == nullptr;
  if (reader->FState->Reader)
    xmlTextReaderSetErrorHandler(reader->FState->Reader, SwallowError, &reader->FHadError);
  return reader;
}

std::unique_ptr<TQXXMLReader> TQXXMLReader::FromMemory(std::string_view data) {
  std::unique_ptr<TQXXMLReader> reader(new TQXXMLReader);
  reader->FBuffer.assign(data);
  reader->FState = std::make_unique<TState>();
  reader->FState->Reader = xmlReaderForMemory(reader->FBuffer.data(), static_cast<int>(reader->FBuffer.size()),
                                              nullptr, nullptr, kOptions);
  reader->FOpenFailed = reader->FState->Reader == nullptr;
  if (reader->FState->Reader)
    xmlTextReaderSetErrorHandler(reader->FState->Reader, SwallowError, &reader->FHadError);
  return reader;
}

TQXXMLReader::~TQXXMLReader() = default;

bool TQXXMLReader::Next() {
  xmlTextReaderPtr r = FState ? FState->Reader : nullptr;
  if (!r) return false;
  while (true) {
    const int status = xmlTextReaderRead(r);
    if (status != 1) {
      if (status < 0) FHadError = true;
      return false;
    }
    const int type = xmlTextReaderNodeType(r);
    FDepth = xmlTextReaderDepth(r);
    FAttributes.clear();
    FText.clear();
    switch (type) {
      case XML_READER_TYPE_ELEMENT:
        FName = ToString(xmlTextReaderConstName(r));
        FKind = xmlTextReaderIsEmptyElement(r) ? TXMLTokenKind::EmptyTag : TXMLTokenKind::StartTag;
        ReadAttributes();
        return true;
      case XML_READER_TYPE_END_ELEMENT:
        FName = ToString(xmlTextReaderConstName(r));
        FKind = TXMLTokenKind::EndTag;
        return true;
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        FName.clear();
        FText = ToString(xmlTextReaderConstValue(r));
        FKind = TXMLTokenKind::Text;
        return true;
      default:
        continue;  // comments, processing instructions, declarations
    }
  }
}

void TQXXMLReader::ReadAttributes() {
  xmlTextReaderPtr r = FState->Reader;
  if (xmlTextReaderHasAttributes(r) != 1) return;
  while (xmlTextReaderMoveToNextAttribute(r) == 1)
    FAttributes.push_back({ToString(xmlTextReaderConstName(r)), ToString(xmlTextReaderConstValue(r))});
  xmlTextReaderMoveToElement(r);
}

std::string TQXXMLReader::Attribute(std::string_view name, std::string_view fallback) const {
  for (const auto& a : FAttributes)
    if (a.Name == name) return a.Value;
  return std::string(fallback);
}

std::string TQXXMLReader::AttributeNoCase(std::string_view name, std::string_view fallback) const {
  for (const auto& a : FAttributes)
    if (a.Name.size() == name.size() && strncasecmp(a.Name.data(), name.data(), name.size()) == 0) return a.Value;
  return std::string(fallback);
}

bool TQXXMLReader::HasAttribute(std::string_view name) const {
  for (const auto& a : FAttributes)
    if (a.Name == name) return true;
  return false;
}

}  // namespace qx
