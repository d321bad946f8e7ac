// quavix3-tool time format|parse: the player's time texts.

#include "Json.h"
#include "QXTimeUtils.h"
#include "ToolCommand.h"

namespace qxtool {

namespace {

constexpr const char* kUsage =
    "usage: quavix3-tool time format MS FORMAT\n"
    "       quavix3-tool time parse TEXT [--minutes-first]\n"
    "\n"
    "format prints {\"text\": ...} for MS milliseconds in FORMAT (e.g. hh:mm:ss,\n"
    "h:mm:ss, m:ss, mm:ss.zz, s). parse prints {\"ms\": N}; fields are hours first\n"
    "unless --minutes-first; malformed text reads as 0.\n";

// MS may be negative: "-5" has a single dash, so ParseArgs keeps it as a positional word. Because
// minutes-first is declared as a flag, it may stand before or after TEXT without changing the
// positional count checked below. The format branch accepts that flag too and ignores it.
int RunTime(const TWords& words) {
  const TArgs args = ParseArgs(words, {}, {"minutes-first"});
  const TWords& p = args.Positional;
  if (p.empty()) throw TUsageError("expected format or parse");
  if (p[0] == "format") {
    if (p.size() != 3) throw TUsageError("format takes MS and FORMAT");
    PrintJson(TJson::Object({{"text", qx::FormatTime(ParseInt(p[1], "MS"), p[2])}}));
    return 0;
  }
  if (p[0] == "parse") {
    if (p.size() != 2) throw TUsageError("parse takes TEXT");
    PrintJson(TJson::Object({{"ms", qx::ParseTime(p[1], args.Flags.count("minutes-first") > 0)}}));
    return 0;
  }
  throw TUsageError("expected format or parse, not '" + p[0] + "'");
}

// Built during static initialization, so its constructor has put the command into the registry
// before main looks it up.
const TRegistration kRegistration{"time", "format and parse time texts", kUsage, RunTime};

}  // namespace

}  // namespace qxtool
