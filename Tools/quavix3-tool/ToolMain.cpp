// quavix3-tool: the player's command-line companion. Prints JSON on stdout.

#include <cstdlib>
#include <iostream>

#include "ToolCommand.h"
#include "UDebug.h"

using namespace qxtool;

namespace {

void PrintOverview(std::ostream& out) {
  out << "usage: quavix3-tool COMMAND [ARGS...]\n\ncommands:\n";
  for (const auto& [name, command] : Commands()) out << "  " << name << "  " << command.Summary << '\n';
  out << "\n'quavix3-tool COMMAND --help' explains one command.\n";
}

}  // namespace

int main(int argc, char** argv) {
  const TWords words(argv + 1, argv + argc);
  if (words.empty() || words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
    if (words.empty()) {
      PrintOverview(std::cerr);
      return 2;
    }
    PrintOverview(std::cout);
    return 0;
  }
  const auto it = Commands().find(words[0]);
  if (it == Commands().end()) {
    std::cerr << "quavix3-tool: unknown command '" << words[0] << "' (see quavix3-tool --help)\n";
    return 2;
  }
  const TWords args(words.begin() + 1, words.end());
  for (const auto& word : args)
    if (word == "--help") {
      std::cout << it->second.Usage;
      return 0;
    }
  // The tool's steps are not the player's: they stay out of the player's log
  // unless QUAVIX3_DEBUG_LOG names a file for them.
  const char* log = std::getenv("QUAVIX3_DEBUG_LOG");
  qx::SetDebugLogFileName(log && *log ? log : "/dev/null");
  try {
    return it->second.Run(args);
  } catch (const TUsageError& error) {
    std::cerr << "quavix3-tool: " << it->first << ": " << error.what() << '\n';
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "quavix3-tool: " << it->first << ": " << error.what() << '\n';
    return 1;
  }
}
