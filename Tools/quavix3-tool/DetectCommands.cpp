// quavix3-tool detect: container detection by content.

#include <sys/stat.h>
#include <unistd.h>

#include "Json.h"
#include "QXFileFormat.h"
#include "ToolCommand.h"

namespace qxtool {

namespace {

constexpr const char* kUsage =
    "usage: quavix3-tool detect FILE...\n"
    "\n"
    "Prints one line per file: {\"file\": ..., \"kind\": 0..12, \"name\": ...}.\n"
    "Exit status 1 when a file cannot be read (its line still says kind 0).\n";

int RunDetect(const TWords& words) {
  const TArgs args = ParseArgs(words, {});
  if (args.Positional.empty()) throw TUsageError("expected at least one FILE");
  int status = 0;
  for (const std::string& file : args.Positional) {
    // An unreadable file does not end the loop, so it still gets its output line and the files
    // after it are still examined. A later readable file leaves status alone, so one failure
    // anywhere decides the exit status.
    if (access(file.c_str(), R_OK) != 0) status = Fail("cannot read " + file);
    const qx::TFileFormat kind = qx::GetFileFormat(file);
    PrintJson(TJson::Object({{"file", file}, {"kind", static_cast<int>(kind)}, {"name", qx::FileFormatName(kind)}}));
  }
  return status;
}

// Nothing else here refers to RunDetect; the command is reachable through this object.
const TRegistration kRegistration{"detect", "tell the container kind of media files", kUsage, RunDetect};

}  // namespace

}  // namespace qxtool
