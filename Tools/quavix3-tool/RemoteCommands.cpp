// quavix3-tool remote: remote commands and the hand-over to the running player.

#include <filesystem>

#include "Json.h"
#include "QXRemote.h"
#include "ToolCommand.h"

namespace qxtool {

namespace {

// Turns command-line words into one TRemoteRequest, sends it and prints the answer. RequestFor
// chooses between three kinds of request: a path hand-over, a raise, and a numbered command with
// one parameter. RunRemote then waits for the reply within a time limit and treats a failed send
// as exit with a message, while any number the player returns, including -1, is printed as a
// normal result.
constexpr const char* kUsage =
    "usage: quavix3-tool remote COMMAND [PARAM]\n"
    "       quavix3-tool remote open PATH\n"
    "       quavix3-tool remote raise\n"
    "\n"
    "Sends a remote command to the player running for this user and prints\n"
    "{\"result\": N} with its answer. COMMAND is a number or one of openfile (15),\n"
    "play (16), stop (18), prev (19), next (20), count (50), current (51); PARAM\n"
    "is the command's second value (default 0). Unknown commands answer -1.\n"
    "open hands PATH over as a second start would (the player replaces its list\n"
    "with it and plays it). Exit status 1 when no player answers.\n";

constexpr int kTimeoutMs = 5000;

// Looks the word up among the known names, with case mattering, and otherwise parses it as a
// number: both "play" and "16" give 16.
int32_t CommandNumber(const std::string& Word) {
  static const std::pair<const char*, int32_t> Names[] = {{"openfile", 15}, {"play", 16}, {"stop", 18},
                                                         {"prev", 19},     {"next", 20}, {"count", 50},
                                                         {"current", 51}};
  for (const auto& [name, number] : Names)
    if (Word == name) return number;
  return static_cast<int32_t>(ParseInt(Word, "COMMAND"));
}

qx::TRemoteRequest RequestFor(const TWords& p) {
  // "open" and "raise" are tested first because they are not in the table of command names; they
  // use their own request kinds. "openfile" is different from "open" and goes out as command 15.
  if (p[0] == "open") {
    if (p.size() != 2) throw TUsageError("open takes PATH");
    std::error_code error;
    // The player is another process with its own working directory, so a relative path must be
    // completed here: song.ogg given in /music is sent as /music/song.ogg.
    const std::filesystem::path path = std::filesystem::absolute(p[1], error);
    return {qx::TRemoteKind::CopyData, qx::CopyDataOpenFile, 0, path.string()};
  }
  if (p[0] == "raise") {
    if (p.size() != 1) throw TUsageError("raise takes no parameter");
    return {qx::TRemoteKind::Raise, 0, 0, {}};
  }
  if (p.size() > 2) throw TUsageError("expected COMMAND [PARAM]");
  const int32_t param = p.size() == 2 ? static_cast<int32_t>(ParseInt(p[1], "PARAM")) : 0;
  return {qx::TRemoteKind::Command, CommandNumber(p[0]), param, {}};
}

int RunRemote(const TWords& words) {
  const TArgs args = ParseArgs(words, {});
  if (args.Positional.empty()) throw TUsageError("expected a command");
  const qx::TRemoteRequest request = RequestFor(args.Positional);
  int32_t result = 0;
  // result is meaningful only after a successful send, so it is printed only past this check.
  if (!qx::SendRemoteRequest(request, kTimeoutMs, result)) return Fail("no running player answered");
  PrintJson(TJson::Object({{"result", result}}));
  return 0;
}

const TRegistration kRegistration{"remote", "send a command to the running player", kUsage, RunRemote};

}  // namespace

}  // namespace qxtool
