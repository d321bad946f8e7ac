#pragma once
// The command registry and argument conventions of quavix3-tool.
//
// A command family lives in one .cpp file of this folder and registers itself:
//
//   static const TRegistration reg{"config", "read and write the settings file",
//                                  kConfigUsage, RunConfig};
//
// Run receives the words after the command name. Conventions every command keeps:
// JSON on stdout; bad arguments throw TUsageError (one line on stderr, exit
// status 2); an unreadable input file returns 1 after a one-line message on
// stderr (Fail()); "--help" anywhere prints the usage and exits 0.

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qxtool {

using TWords = std::vector<std::string>;

struct TUsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct TCommand {
  std::string Name;
  std::string Summary;
  std::string Usage;  // full help text, printed for --help
  int (*Run)(const TWords& Args);
};

struct TRegistration {
  TRegistration(std::string Name, std::string Summary, std::string Usage, int (*Run)(const TWords&));
};

const std::map<std::string, TCommand>& Commands();

// Parsed words: positional arguments, "--name value" options and "--flag" flags.
struct TArgs {
  TWords Positional;
  std::map<std::string, std::string> Options;
  std::set<std::string> Flags;

  bool Has(const std::string& Name) const { return Options.count(Name) || Flags.count(Name); }
  std::string Get(const std::string& Name, const std::string& Default = {}) const;
  // Numeric options; a malformed number is a usage error.
  long long GetInt(const std::string& Name, long long Default) const;
  double GetDouble(const std::string& Name, double Default) const;
};

// Parses Words. ValueOptions take the next word as their value; Flags take none.
// Any other "--word" is a usage error.
TArgs ParseArgs(const TWords& Words, const std::set<std::string>& ValueOptions,
                const std::set<std::string>& Flags = {});

// Numbers from text, or a usage error naming What.
long long ParseInt(std::string_view Text, std::string_view What);
double ParseDouble(std::string_view Text, std::string_view What);

// Prints "quavix3-tool: Message" on stderr and returns 1.
int Fail(std::string_view Message);

}  // namespace qxtool
