/*
 * Keeps the table of commands and turns the words of a command line into typed arguments.
 * Registration objects fill the table while static objects are being built, and main later reads
 * it through Commands(). A command passes its words to ParseArgs and reads values from the
 * resulting TArgs, whose numeric getters go through ParseInt and ParseDouble. Malformed input
 * leaves these functions as a TUsageError.
 */
#include "ToolCommand.h"

#include <charconv>
#include <cstdlib>
#include <iostream>

namespace qxtool {

namespace {

// The map is a local static, so it exists as soon as the first registration needs it, whatever
// order the source files are initialized in.
std::map<std::string, TCommand>& Registry() {
  static std::map<std::string, TCommand> commands;
  return commands;
}

}  // namespace

TRegistration::TRegistration(std::string name, std::string summary, std::string usage, int (*run)(const TWords&)) {
  // A second registration under the same name replaces the first.
  Registry()[name] = TCommand{name, std::move(summary), std::move(usage), run};
}

const std::map<std::string, TCommand>& Commands() { return Registry(); }

std::string TArgs::Get(const std::string& name, const std::string& fallback) const {
  const auto it = Options.find(name);
  return it == Options.end() ? fallback : it->second;
}

long long TArgs::GetInt(const std::string& name, long long fallback) const {
  const auto it = Options.find(name);
  return it == Options.end() ? fallback : ParseInt(it->second, "--" + name);
}

double TArgs::GetDouble(const std::string& name, double fallback) const {
  const auto it = Options.find(name);
  return it == Options.end() ? fallback : ParseDouble(it->second, "--" + name);
}

TArgs ParseArgs(const TWords& words, const std::set<std::string>& valueOptions, const std::set<std::string>& flags) {
  TArgs args;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // A bare "--" and single-dash words such as "-5" count as positional.
    if (word.size() < 3 || word.rfind("--", 0) != 0) {
      args.Positional.push_back(word);
      continue;
    }
    const std::string name = word.substr(2);
    if (valueOptions.count(name)) {
      if (i + 1 >= words.size()) throw TUsageError("option " + word + " needs a value");
      // Takes the next word even if it begins with "--". A repeated option keeps its last value.
      args.Options[name] = words[++i];
    } else if (flags.count(name)) {
      args.Flags.insert(name);
    } else {
      throw TUsageError("unknown option " + word);
    }
  }
  return args;
}

long long ParseInt(std::string_view text, std::string_view what) {
  long long value = 0;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // from_chars accepts no leading plus, hence the strip above. Checking end rejects "12ab", and a
  // number too large for long long sets error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    throw TUsageError(std::string(what) + " must be a whole number, not '" + std::string(text) + "'");
  return value;
}

double ParseDouble(std::string_view text, std::string_view what) {
  const std::string copy(text);
  char* end = nullptr;
  // strtod needs a terminated string, which a string_view does not promise, so it reads the copy.
  const double value = std::strtod(copy.c_str(), &end);
  if (copy.empty() || end != copy.c_str() + copy.size())
    throw TUsageError(std::string(what) + " must be a number, not '" + copy + "'");
  return value;
}

int Fail(std::string_view message) {
  std::cerr << "quavix3-tool: " << message << '\n';
  return 1;
}

}  // namespace qxtool
