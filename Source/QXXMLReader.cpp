#include "QXXMLReader.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <deque>

namespace qx {

namespace {

// Recovery keeps parsing past damage. NOENT substitutes the predefined
// entities in attribute values; user-defined entities stay unknown because no
// entity handlers are installed, so nothing outside the document is fetched
// or expanded (NONET forbids network access besides).
constexpr int kOptions = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR |
                         XML_PARSE_NOWARNING;
constexpr size_t kChunkSize = 64 * 1024;

struct TToken {
  TXMLTokenKind Kind;
  std::string Name;
  std::string Text;
  std::vector<TXMLAttribute> Attributes;
  int Depth;
};

std::string QualifiedName(const xmlChar* localName, const xmlChar* prefix) {
  std::string name = prefix ? reinterpret_cast<const char*>(prefix) + std::string(":") : std::string();
  return name + reinterpret_cast<const char*>(localName);
}

}  // namespace

// The parser runs in push mode: Next() feeds the input a chunk at a time and
// hands out the tokens the SAX callbacks queued, so memory stays bounded by
// the chunk size whatever the document's length.
struct TQXXMLReader::TState {
  xmlParserCtxtPtr Context = nullptr;
  std::deque<TToken> Queue;
  std::vector<bool> OpenEmpty;  // per open element: written as "<a/>"
  bool* HadError = nullptr;
  std::string_view Memory;  // input from memory...
  size_t Offset = 0;
  int Descriptor = -1;      // ...or from a file
  bool Finished = false;

  ~TState() {
    // A DOCTYPE with entity declarations makes libxml2 build a document of its
    // own in SAX mode, which freeing the context leaves behind.
    if (Context && Context->myDoc) xmlFreeDoc(Context->myDoc);
    if (Context) xmlFreeParserCtxt(Context);
    if (Descriptor >= 0) close(Descriptor);
  }

  int Depth() const { return static_cast<int>(OpenEmpty.size()); }
  bool Start(std::string_view first);
  bool Feed();
  // A text token may still grow while more input arrives; it is handed out
  // only when something follows it or the input is exhausted.
  bool TokenReady() const {
    return !Queue.empty() && (Finished || Queue.size() > 1 || Queue.front().Kind != TXMLTokenKind::Text);
  }
};

namespace {

TQXXMLReader::TState* StateOf(void* userData) { return static_cast<TQXXMLReader::TState*>(userData); }

void OnStartElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar*, int,
                    const xmlChar**, int attributeCount, int, const xmlChar** attributes) {
  TQXXMLReader::TState* state = StateOf(ctx);
  // The parser stands right after the attributes: "/>" there marks an empty
  // element, whose end callback is then swallowed.
  const xmlParserInputPtr input = state->Context->input;
  const bool empty = input && input->cur && input->cur[0] == '/' && input->cur[1] == '>';
  TToken token{empty ? TXMLTokenKind::EmptyTag : TXMLTokenKind::StartTag, QualifiedName(localName, prefix),
               {}, {}, state->Depth()};
  for (int i = 0; i < attributeCount; ++i) {
    const xmlChar** a = attributes + 5 * i;  // local name, prefix, URI, value begin, value end
    token.Attributes.push_back(
        {QualifiedName(a[0], a[1]), std::string(reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3]))});
  }
  state->Queue.push_back(std::move(token));
  state->OpenEmpty.push_back(empty);
}

void OnEndElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar*) {
  TQXXMLReader::TState* state = StateOf(ctx);
  if (state->OpenEmpty.empty()) return;
  const bool empty = state->OpenEmpty.back();
  state->OpenEmpty.pop_back();
  if (!empty) state->Queue.push_back({TXMLTokenKind::EndTag, QualifiedName(localName, prefix), {}, {}, state->Depth()});
}

void OnText(void* ctx, const xmlChar* text, int length) {
  TQXXMLReader::TState* state = StateOf(ctx);
  auto& queue = state->Queue;
  if (queue.empty() || queue.back().Kind != TXMLTokenKind::Text)
    queue.push_back({TXMLTokenKind::Text, {}, {}, {}, state->Depth()});
  queue.back().Text.append(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
}

void OnError(void* ctx, xmlErrorPtr error) {
  if (error && error->level >= XML_ERR_ERROR) *StateOf(ctx)->HadError = true;
}

xmlSAXHandler MakeHandler() {
  xmlSAXHandler handler{};
  handler.initialized = XML_SAX2_MAGIC;
  handler.startElementNs = OnStartElement;
  handler.endElementNs = OnEndElement;
  handler.characters = OnText;
  handler.ignorableWhitespace = OnText;
  handler.cdataBlock = OnText;
  handler.serror = OnError;
  return handler;
}

}  // namespace

bool TQXXMLReader::TState::Start(std::string_view first) {
  static xmlSAXHandler handler = MakeHandler();
  // The first bytes let libxml2 see the encoding. Our own user data (not the
  // context) also keeps libxml2's built-in entity lookup out of play, which
  // would otherwise load external entities declared by the document.
  Context = xmlCreatePushParserCtxt(&handler, this, first.data(), static_cast<int>(first.size()), nullptr);
  if (!Context) return false;
  xmlCtxtUseOptions(Context, kOptions);
  return true;
}

bool TQXXMLReader::TState::Feed() {
  if (Finished) return false;
  char buffer[kChunkSize];
  const char* data = buffer;
  size_t size = 0;
  if (Descriptor >= 0) {
    ssize_t n;
    do n = read(Descriptor, buffer, sizeof buffer);
    while (n < 0 && errno == EINTR);
    size = n > 0 ? static_cast<size_t>(n) : 0;
    if (n < 0) *HadError = true;
  } else {
    size = std::min(kChunkSize, Memory.size() - Offset);
    data = Memory.data() + Offset;
    Offset += size;
  }
  const bool last = size == 0;
  if (xmlParseChunk(Context, data, static_cast<int>(size), last ? 1 : 0) != 0) *HadError = true;
  if (last || Context->instate == XML_PARSER_EOF) Finished = true;
  return true;
}

std::unique_ptr<TQXXMLReader> TQXXMLReader::FromFile(const std::string& fileName) {
  std::unique_ptr<TQXXMLReader> reader(new TQXXMLReader);
  reader->FState = std::make_unique<TState>();
  TState& state = *reader->FState;
  state.HadError = &reader->FHadError;
  state.Descriptor = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  char first[4];
  ssize_t n = 0;
  if (state.Descriptor >= 0) {
    do n = read(state.Descriptor, first, sizeof first);
    while (n < 0 && errno == EINTR);
  }
  reader->FOpenFailed = state.Descriptor < 0 || n < 0 || !state.Start({first, static_cast<size_t>(n)});
  if (reader->FOpenFailed) state.Finished = true;
  return reader;
}

std::unique_ptr<TQXXMLReader> TQXXMLReader::FromMemory(std::string_view data) {
  std::unique_ptr<TQXXMLReader> reader(new TQXXMLReader);
  reader->FBuffer.assign(data);
  reader->FState = std::make_unique<TState>();
  TState& state = *reader->FState;
  state.HadError = &reader->FHadError;
  state.Memory = reader->FBuffer;
  state.Offset = std::min<size_t>(4, state.Memory.size());
  reader->FOpenFailed = !state.Start(state.Memory.substr(0, state.Offset));
  if (reader->FOpenFailed) state.Finished = true;
  return reader;
}

TQXXMLReader::~TQXXMLReader() = default;

bool TQXXMLReader::Next() {
  TState& state = *FState;
  while (!state.TokenReady() && state.Feed()) {
  }
  if (state.Queue.empty()) return false;
  TToken& token = state.Queue.front();
  FKind = token.Kind;
  FName = std::move(token.Name);
  FText = std::move(token.Text);
  FAttributes = std::move(token.Attributes);
  FDepth = token.Depth;
  state.Queue.pop_front();
  return true;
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
