/*
 * Loads an XML settings file into a pugixml tree, serves typed reads and writes on it, and puts
 * the whole tree back on disk. Integers and booleans travel as text through ReadString and
 * WriteString, which find their element through FindNode and Walk. Writes change only the tree and
 * raise FModified; Save, which the destructor also calls, turns that into a file through
 * WriteFileAtomically. FLoadFailed is set only in the constructor and blocks that last step for
 * the life of the object.
 */
#include "QXConfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <pugixml.hpp>
#include <sstream>
#include <system_error>

#include "UDebug.h"
#include "UFunctions.h"

namespace qx {

namespace {

// parse_default drops the declaration, comments, processing instructions and doctype. Save
// rewrites the file from the tree, so they must be loaded here or the first save would delete
// them.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                                 pugi::parse_pi | pugi::parse_doctype;

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

// Only elements count, so comments and text between them are passed over; of several with the same
// name the first is used.
pugi::xml_node ChildNamed(pugi::xml_node parent, std::string_view name) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && name == child.name()) return child;
  return {};
}

// Walks (and with create, builds) Path below root.
pugi::xml_node Walk(pugi::xml_node root, std::string_view path, bool create) {
  // For "playback/audio" the first slash is at 8, giving "playback" and start 9; the second search
  // finds no slash, takes "audio" and ends the loop. Without create, a missing step makes node
  // empty, which stops the loop and is what the caller gets.
  pugi::xml_node node = root;
  size_t start = 0;
  while (node && start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string_view name = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    pugi::xml_node child = ChildNamed(node, name);
    if (!child && create) child = node.append_child(std::string(name).c_str());
    node = child;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return node;
}

// write may take only part of the data or be interrupted by a signal, so it is repeated on
// whatever is left.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool TryStrToInt(std::string_view text, int& value) {
  // from_chars accepts a minus sign but no plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  int parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // The end check refuses trailing text such as "12px"; a number too large for int sets error.
  // value is assigned only after both checks, so on failure the caller keeps what it had.
  if (error != std::errc() || end != text.data() + text.size()) return false;
  value = parsed;
  return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view data) {
  std::string temp = path + ".XXXXXX";
  // mkstemp fills in the X's in place, so temp then names the real file. It lies beside the target
  // because rename cannot cross file systems.
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  struct stat st {};
  // Keep the permissions of the file being replaced; new files get the usual 0644.
  fchmod(fd, stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  // The data is flushed before the rename, otherwise a power loss could leave the final name on
  // incomplete contents.
  const bool written = WriteAll(fd, data) && fsync(fd) == 0;
  // Kept apart from the write result so that the descriptor is closed even when writing failed.
  const bool closed = close(fd) == 0;
  if (!written || !closed || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

TQXConfig::TQXConfig(std::string fileName, std::string_view rootName)
    : FFileName(std::move(fileName)), FDocument(std::make_unique<pugi::xml_document>()) {
  // A missing file is not a failure: the store starts empty and Save may create the file.
  if (FileExists(FFileName)) {
    const pugi::xml_parse_result result = FDocument->load_file(FFileName.c_str(), kParseFlags);
    if (result.status == pugi::status_no_document_element) {
      FDocument->reset();  // an empty file holds nothing worth keeping
    } else if (!result) {
      FLoadFailed = true;
      DebugLog("* WARNING * Settings file not readable: " + FFileName + " (" + result.description() + ")");
    }
  }
  // Walk starts at the document element, so a new or emptied document needs one.
  if (!FDocument->document_element()) FDocument->append_child(std::string(rootName).c_str());
}

TQXConfig::~TQXConfig() { Save(); }

bool TQXConfig::Save() {
  if (!FModified || FFileName.empty()) return true;
  if (FLoadFailed) return false;
  std::ostringstream out;
  FDocument->save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  if (!WriteFileAtomically(FFileName, out.str())) {
    DebugLog("* FAIL * Saving settings: " + FFileName);
    // FModified stays set, so a later Save, such as the destructor's, tries again.
    return false;
  }
  FModified = false;
  return true;
}

pugi::xml_node TQXConfig::FindNode(std::string_view path, bool createMissing) {
  return Walk(FDocument->document_element(), path, createMissing);
}

pugi::xml_node TQXConfig::FindNode(std::string_view path) const {
  return Walk(FDocument->document_element(), path, false);
}

std::string TQXConfig::ReadString(std::string_view path, std::string_view attribute,
                                  std::string_view fallback) const {
  const pugi::xml_node node = FindNode(path);
  if (!node) return std::string(fallback);
  // The text of an existing element is returned even when empty, whereas an empty attribute counts
  // as missing and gives the fallback.
  if (attribute.empty()) return node.text().get();
  const pugi::xml_attribute attr = node.attribute(std::string(attribute).c_str());
  if (!attr || *attr.value() == '\0') return std::string(fallback);
  return attr.value();
}

int TQXConfig::ReadInteger(std::string_view path, std::string_view attribute, int fallback) const {
  int value = fallback;
  // A missing key yields the fallback as text, which parses back to itself; an empty element or
  // other text that is no number fails to parse and ends in the same value.
  return TryStrToInt(ReadString(path, attribute, std::to_string(fallback)), value) ? value : fallback;
}

bool TQXConfig::ReadBool(std::string_view path, std::string_view attribute, bool fallback) const {
  // Only the low byte decides: 256 reads as false, -1 as true. A word such as "true" is no integer
  // and gives the fallback.
  return (ReadInteger(path, attribute, fallback ? 1 : 0) & 0xFF) != 0;
}

void TQXConfig::WriteString(std::string_view path, std::string_view attribute, std::string_view value) {
  pugi::xml_node node = FindNode(path, true);
  const std::string text(value);
  if (attribute.empty()) {
    node.text().set(text.c_str());
  } else {
    const std::string name(attribute);
    pugi::xml_attribute attr = node.attribute(name.c_str());
    if (!attr) attr = node.append_attribute(name.c_str());
    attr.set_value(text.c_str());
  }
  FModified = true;
}

void TQXConfig::WriteInteger(std::string_view path, std::string_view attribute, int value) {
  WriteString(path, attribute, std::to_string(value));
}

void TQXConfig::WriteBool(std::string_view path, std::string_view attribute, bool value) {
  WriteString(path, attribute, value ? "1" : "0");
}

// Text is a child node too and goes with the rest; the attributes of the element itself stay.
void TQXConfig::Clear(std::string_view path) {
  if (pugi::xml_node node = FindNode(path); node)
    while (node.first_child()) node.remove_child(node.first_child());
  FModified = true;
}

// Each call parses the file anew, so values another store has not saved yet are not seen. This
// store is never modified, so its destructor writes nothing.
std::string ReadSetting(std::string_view path, std::string_view attribute, std::string_view fallback) {
  const TQXConfig config(SettingsFileName(), ConfigRoot);
  return config.ReadString(path, attribute, fallback);
}

int ReadSettingInteger(std::string_view path, std::string_view attribute, int fallback) {
  const TQXConfig config(SettingsFileName(), ConfigRoot);
  return config.ReadInteger(path, attribute, fallback);
}

bool ReadSettingBool(std::string_view path, std::string_view attribute, bool fallback) {
  const TQXConfig config(SettingsFileName(), ConfigRoot);
  return config.ReadBool(path, attribute, fallback);
}

std::string GetOutputDevice(std::string_view kind) {
  DebugLog("Function: GetOutputDevice");
  const std::string value = ReadSetting("playback/" + std::string(kind), "output", "");
  DebugLog("* " + std::string(kind) + ": " + value);
  DebugLog("Function: GetOutputDevice... Success!");
  return value;
}

}  // namespace qx
