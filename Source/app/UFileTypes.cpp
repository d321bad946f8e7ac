/*
 * Registers the player with the desktop as the handler of the file types checked in the settings.
 * The checked extensions are turned into MIME types, two launcher files and the skin type's
 * definition are written to the user's data folder, and only then are the defaults in
 * mimeapps.list taken over. Each default that gets replaced is remembered in the settings. The
 * files are compared first and written only when their text differs, so running it again with
 * nothing changed writes none of them.
 */
#include "UFileTypes.h"

#include <QCoreApplication>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <map>

#include "QXConfig.h"
#include "QXSettings.h"
#include "UDebug.h"
#include "UFunctions.h"

namespace qx {

namespace {

constexpr std::string_view DefaultGroup = "[Default Applications]";
constexpr std::string_view PreviousDefaults = "filetypes/previous";
constexpr int UpdateMimeTimeoutMs = 5000;

// Links a settings section to the function that returns its extensions; the function reports their
// number through the reference.
struct TTypeTable {
  std::string_view Key;
  const std::string_view* (*Table)(size_t&);
};

constexpr TTypeTable TypeTables[] = {{"filetypes/video", VideoExtensions},
                                     {"filetypes/audio", AudioExtensions},
                                     {"filetypes/playlist", PlaylistExtensions}};

// Only an absolute path in the variable counts; an unset, empty or relative one falls back to the
// home folder. With HOME=/home/user and the fallback ".config" the result is /home/user/.config.
std::string XdgFolder(const char* Variable, const char* Fallback) {
  const char* value = std::getenv(Variable);
  if (value && *value == '/') return value;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/" + Fallback;
}

// Matches by name alone, so no file has to exist: ".MP3" is looked up as "x.mp3". An extension the
// database does not know gives its default type, returned here as an empty string.
std::string MimeTypeOf(std::string_view Extension) {
  static const QMimeDatabase database;
  const QMimeType type =
      database.mimeTypeForFile("x" + QString::fromStdString(LowerCase(Extension)), QMimeDatabase::MatchExtension);
  return type.isDefault() ? std::string() : type.name().toStdString();
}

std::string DesktopFile(const std::string& Exec, const std::vector<std::string>& MimeTypes) {
  std::string mime;
  for (const std::string& type : MimeTypes) mime += type + ";";
  // The quotes surround the program path only. The %f stays outside them, since field codes must
  // not stand inside a quoted argument.
  const std::string exe = DesktopExecQuote(Exec);
  return "[Desktop Entry]\nType=Application\nName=Quavix3\nGenericName=Media Player\n"
         "Comment=Play audio and video files\nIcon=multimedia-player\nTerminal=false\n"
         "Categories=AudioVideo;Audio;Video;Player;\nExec=" + exe + " %f\nMimeType=" + mime +
         "\nActions=Enqueue;\n\n[Desktop Action Enqueue]\nName=Enqueue in Quavix3\nExec=" + exe + " /ADD:%f\n";
}

std::string SkinDesktopFile(const std::string& Exec) {
  // NoDisplay keeps this launcher out of the menus while it can still open skin packages.
  return "[Desktop Entry]\nType=Application\nName=Install Quavix3 Skin\nNoDisplay=true\nTerminal=false\n"
         "Exec=" + DesktopExecQuote(Exec) + " /INSTALL:%f\nMimeType=" + SkinPackageMimeType + ";\n";
}

// The type name has to agree with SkinPackageMimeType, which the skin launcher lists, or the two
// do not meet.
constexpr char SkinMimeDefinition[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"application/x-quavix3-skin\">\n"
    "    <comment>Quavix3 skin package</comment>\n"
    "    <sub-class-of type=\"application/zip\"/>\n"
    "    <glob pattern=\"*.qz3\"/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

// True means that the file now holds Text, whether or not it had to be written. Written is only
// ever set to true, so the caller has to start it as false.
bool WriteIfChanged(const std::string& Path, const std::string& Text, bool* Written = nullptr) {
  std::string old;
  if (ReadFileBytes(Path, 1 << 20, old) && old == Text) return true;
  if (Written) *Written = true;
  std::error_code error;
  // The error is not looked at here; if the folder is missing, the write that follows fails and
  // reports it.
  std::filesystem::create_directories(std::filesystem::path(Path).parent_path(), error);
  return WriteFileAtomically(Path, Text);
}

// The desktop learns the skin package type from the user's MIME database,
// which its own tool rebuilds (only when our definition is new).
void UpdateMimeDatabase(const std::string& Folder) {
  const QString tool = QStandardPaths::findExecutable("update-mime-database");
  if (tool.isEmpty()) return;
  QProcess update;
  update.start(tool, {QString::fromStdString(Folder)});
  // Blocks the caller until the tool ends, for five seconds at most.
  if (!update.waitForFinished(UpdateMimeTimeoutMs)) update.kill();
}

// The range of the [Default Applications] group's lines: [Begin, End).
void FindDefaultGroup(const std::vector<std::string_view>& Lines, size_t& Begin, size_t& End) {
  // Without the group both stay at Lines.size(), an empty range. For the lines "[Added
  // Associations]", "a=b", "[Default Applications]", "c=d", "[Other]" the result is Begin 3 and
  // End 4, so the header itself is not part of it.
  Begin = End = Lines.size();
  for (size_t i = 0; i < Lines.size(); ++i) {
    const std::string_view line = TrimView(Lines[i]);
    if (Begin == Lines.size()) {
      if (line == DefaultGroup) Begin = i + 1;
    } else if (!line.empty() && line.front() == '[') {
      End = i;
      return;
    }
  }
}

bool IsKeyLine(std::string_view Line, std::string_view Key) {
  const std::string_view trimmed = TrimView(Line);
  const size_t equals = trimmed.find('=');
  return equals != std::string_view::npos && TrimView(trimmed.substr(0, equals)) == Key;
}

// Takes the types over in the user's mimeapps.list; returns the types whose
// default changed, with their previous default.
std::vector<std::pair<std::string, std::string>> TakeOver(const std::vector<std::string>& MimeTypes) {
  const std::string path = XdgFolder("XDG_CONFIG_HOME", ".config") + "/mimeapps.list";
  std::string text;
  ReadFileBytes(path, 4 << 20, text);
  std::vector<std::pair<std::string, std::string>> changed;
  for (const std::string& type : MimeTypes) {
    const std::string previous = DefaultApplication(text, type);
    // Types that are ours already are not reported, so their remembered default is not overwritten
    // with our own name.
    if (previous == DesktopFileId) continue;
    changed.emplace_back(type, previous);
    // Each round works on the text the previous one produced, and the file is written once after
    // the loop.
    text = SetDefaultApplication(text, type, DesktopFileId);
  }
  if (!changed.empty() && !WriteIfChanged(path, text)) DebugLog("* FAIL: Registering file types!");
  return changed;
}

}  // namespace

std::string CheckedFileTypes(const TQXConfig& Settings) {
  std::string list;
  for (const TTypeTable& table : TypeTables) {
    size_t count = 0;
    const std::string_view* extensions = table.Table(count);
    // The table's extensions start with a dot, which the settings keys lack. The result looks like
    // ".avi;.mp3;", where each item ends with the semicolon that RegisterFileTypes splits at.
    for (size_t i = 0; i < count; ++i)
      if (Settings.ReadBool(table.Key, extensions[i].substr(1), false)) list += LowerCase(extensions[i]) + ";";
  }
  return list;
}

// A backslash protects the characters that are special inside quotes, and a percent sign is
// doubled so that it is not taken for a field code. The path /opt/$a/100% becomes
// "/opt/\$a/100%%".
std::string DesktopExecQuote(std::string_view Path) {
  std::string quoted = "\"";
  for (char c : Path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

std::string DefaultApplication(std::string_view MimeApps, std::string_view MimeType) {
  const std::vector<std::string_view> lines = SplitLines(MimeApps);
  size_t begin = 0, end = 0;
  FindDefaultGroup(lines, begin, end);
  for (size_t i = begin; i < end; ++i)
    if (IsKeyLine(lines[i], MimeType)) {
      const std::string_view value = TrimView(lines[i].substr(lines[i].find('=') + 1));
      // An entry may list several programs, and the first is the default: "a.desktop;b.desktop;"
      // gives "a.desktop". Without a semicolon the whole value is returned.
      return std::string(value.substr(0, value.find(';')));
    }
  return {};
}

std::string SetDefaultApplication(std::string_view MimeApps, std::string_view MimeType, std::string_view DesktopId) {
  // The lines are views into MimeApps, so that text has to stay unchanged until the result is
  // complete.
  std::vector<std::string_view> lines = SplitLines(MimeApps);
  const std::string entry = std::string(MimeType) + "=" + std::string(DesktopId) + ";";
  size_t begin = 0, end = 0;
  FindDefaultGroup(lines, begin, end);
  // Adds the missing group at the end, with an empty range right behind its header for the new
  // entry.
  if (begin == lines.size() && end == lines.size()) {
    lines.push_back(DefaultGroup);
    begin = end = lines.size();
  }
  bool replaced = false;
  std::string text;
  // Runs one step past the last line, so that a group reaching to the end of the text still gets
  // its entry when i equals end.
  for (size_t i = 0; i <= lines.size(); ++i) {
    if (i == end && !replaced) text += entry + "\n";
    if (i == lines.size()) break;
    // The first line for this type is replaced where it stands and further ones are dropped. Lines
    // of other types and groups are copied over.
    const bool ours = i >= begin && i < end && IsKeyLine(lines[i], MimeType);
    if (ours && !replaced) text += entry + "\n";
    replaced = replaced || ours;
    if (!ours) text += std::string(lines[i]) + "\n";
  }
  return text;
}

void RegisterFileTypes(TQXConfig& Settings) {
  RegisterFileTypes(Settings, QCoreApplication::applicationFilePath().toStdString());
}

void RegisterFileTypes(TQXConfig& Settings, const std::string& Executable) {
  DebugLog("Checking file types...");
  const std::string list = CheckedFileTypes(Settings);
  DebugLog("File types found: ");
  DebugLog("  -> " + list);
  std::vector<std::string> mimeTypes;
  std::map<std::string, std::string> extensionOf;
  for (size_t start = 0, end = 0; (end = list.find(';', start)) != std::string::npos; start = end + 1) {
    const std::string extension = list.substr(start, end - start);
    const std::string type = MimeTypeOf(extension);
    // Several extensions can share one type. It is registered once, and the first extension found
    // becomes the key its previous default is stored under.
    if (type.empty() || extensionOf.count(type)) continue;
    mimeTypes.push_back(type);
    extensionOf[type] = UpperCase(extension.substr(1));
  }
  const std::string data = XdgFolder("XDG_DATA_HOME", ".local/share");
  bool skinTypeNew = false;
  // The chain stops at the first failure, and the return below then keeps mimeapps.list from
  // naming a launcher that could not be written.
  const bool written = WriteIfChanged(data + "/applications/" + DesktopFileId, DesktopFile(Executable, mimeTypes)) &&
                       WriteIfChanged(data + "/applications/" + SkinDesktopFileId, SkinDesktopFile(Executable)) &&
                       WriteIfChanged(data + "/mime/packages/quavix3-skin.xml", SkinMimeDefinition, &skinTypeNew);
  if (!written) {
    DebugLog("* FAIL: Registering file types!");
    return;
  }
  if (skinTypeNew) UpdateMimeDatabase(data + "/mime");
  // A type that names us already is left alone, so the remembered default
  // stays the one from before the take-over.
  for (const auto& [type, previous] : TakeOver(mimeTypes))
    Settings.WriteString(PreviousDefaults, extensionOf[type], previous);
}

}  // namespace qx
