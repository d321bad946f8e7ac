// quavix3-tool config get|set: the settings store's reading and writing rules
// on any settings file.

#include <sys/stat.h>
#include <unistd.h>

#include "Json.h"
#include "QXConfig.h"
#include "ToolCommand.h"

namespace qxtool {

namespace {

constexpr const char* kUsage =
    "usage: quavix3-tool config get FILE PATH [--attr NAME] [--default VALUE] [--type string|int|bool]\n"
    "       quavix3-tool config set FILE PATH VALUE [--attr NAME] [--type string|int|bool]\n"
    "\n"
    "PATH is a slash-separated element path below the root element\n"
    "\"Quavix3.Configuration\"; without --attr the element's text is meant.\n"
    "get prints {\"value\": ...}; a missing value gives the default. set writes the\n"
    "file through a temporary file and prints {\"written\": true}.\n";

enum class TValueType { String, Int, Bool };

// Get and Set call this before they open the file, so a misspelt --type ends as a usage error with
// the file untouched.
TValueType ValueType(const TArgs& args) {
  const std::string type = args.Get("type", "string");
  if (type == "string") return TValueType::String;
  if (type == "int") return TValueType::Int;
  if (type == "bool") return TValueType::Bool;
  throw TUsageError("--type must be string, int or bool, not '" + type + "'");
}

// True when the path exists but is a directory or may not be read. A path that stat cannot find
// gives false and is left to TQXConfig, so a missing file is not reported here. Directories need
// their own test because access can succeed on them.
bool FileUnreadable(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || access(path.c_str(), R_OK) != 0);
}

int Get(const TArgs& args) {
  // The count includes the word get itself, which RunConfig leaves at position 0; Set counts the
  // same way.
  if (args.Positional.size() != 3) throw TUsageError("get takes FILE and PATH");
  const std::string& file = args.Positional[1];
  const std::string& path = args.Positional[2];
  const std::string attr = args.Get("attr");
  const TValueType type = ValueType(args);
  if (FileUnreadable(file)) return Fail("cannot read " + file);
  const qx::TQXConfig config(file, qx::ConfigRoot);
  if (config.LoadFailed()) return Fail(file + " is not a readable XML file");
  TJson value;
  switch (type) {
    case TValueType::String:
      value = config.ReadString(path, attr, args.Get("default"));
      break;
    case TValueType::Int:
      value = config.ReadInteger(path, attr, static_cast<int>(args.GetInt("default", 0)));
      break;
    case TValueType::Bool: {
      const std::string fallback = args.Get("default", "0");
      bool on = fallback == "true";
      // A number counts as true when its low byte is not zero: 2 gives true, 256 gives false. The
      // words true and false never reach ParseInt, which would have to reject them.
      if (fallback != "true" && fallback != "false") on = ParseInt(fallback, "--default") & 0xFF;
      value = config.ReadBool(path, attr, on);
      break;
    }
  }
  PrintJson(TJson::Object({{"value", value}}));
  return 0;
}

// Changes one value in the loaded settings and then saves them. VALUE is parsed while the change
// is made, so a malformed number throws before Save is reached.
int Set(const TArgs& args) {
  if (args.Positional.size() != 4) throw TUsageError("set takes FILE, PATH and VALUE");
  const std::string& file = args.Positional[1];
  const std::string& path = args.Positional[2];
  const std::string& text = args.Positional[3];
  const std::string attr = args.Get("attr");
  const TValueType type = ValueType(args);
  if (FileUnreadable(file)) return Fail("cannot read " + file);
  qx::TQXConfig config(file, qx::ConfigRoot);
  // Returning here keeps Save from running after a failed load, which is what the message promises
  // the user.
  if (config.LoadFailed()) return Fail(file + " is not a readable XML file; it was left as it is");
  // The bool branch follows the low-byte rule of --default in Get: 257 is stored as true, 256 as
  // false.
  if (type == TValueType::Int)
    config.WriteInteger(path, attr, static_cast<int>(ParseInt(text, "VALUE")));
  else if (type == TValueType::Bool)
    config.WriteBool(path, attr, text == "true" || (text != "false" && ParseInt(text, "VALUE") & 0xFF));
  else
    config.WriteString(path, attr, text);
  if (!config.Save()) return Fail("cannot write " + file);
  PrintJson(TJson::Object({{"written", true}}));
  return 0;
}

int RunConfig(const TWords& words) {
  const TArgs args = ParseArgs(words, {"attr", "default", "type"});
  if (args.Positional.empty()) throw TUsageError("expected get or set");
  if (args.Positional[0] == "get") return Get(args);
  if (args.Positional[0] == "set") return Set(args);
  throw TUsageError("expected get or set, not '" + args.Positional[0] + "'");
}

// Built during static initialisation. It is the one place that ties the command name to RunConfig,
// which nothing else here calls.
const TRegistration kRegistration{"config", "read and write values of a settings file", kUsage, RunConfig};

}  // namespace

}  // namespace qxtool
