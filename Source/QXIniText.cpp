/*
 * Parses the whole INI text once, in the constructor, into sections that hold their pairs in file
 * order plus an index by lower-case key. Lookups go through Find and that index and never touch
 * the source text again.
 */
#include "QXIniText.h"

#include "QXConfig.h"
#include "UFunctions.h"

namespace qx {

namespace {

std::string_view Unquoted(std::string_view value) {
  // The length check keeps a lone quote from matching itself as both ends.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

TQXIniText::TQXIniText(std::string_view text) {
  TSection* section = nullptr;
  size_t pos = 0;
  std::string_view rawLine;
  while (NextLine(text, pos, rawLine)) {
    const std::string_view line = TrimView(rawLine);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // Without a closing bracket the rest of the line is the name; text after the bracket is
      // ignored.
      const size_t close = line.find(']');
      const std::string_view name = TrimView(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
      // A repeated header continues the earlier section. The pointer stays valid because
      // unordered_map does not move its elements when it grows.
      section = &FSections[LowerCase(name)];
      continue;
    }
    const size_t equals = line.find('=');
    if (!section || equals == std::string_view::npos) continue;
    const std::string_view key = TrimView(line.substr(0, equals));
    // emplace leaves an existing key alone, so a repeat adds no pair. Trimming comes before
    // unquoting, so blanks inside the quotes survive.
    const auto [it, added] = section->Index.emplace(LowerCase(key), section->Pairs.size());
    if (added) section->Pairs.emplace_back(key, Unquoted(TrimView(line.substr(equals + 1))));
  }
}

const TQXIniText::TSection* TQXIniText::Find(std::string_view name) const {
  const auto it = FSections.find(LowerCase(name));
  return it == FSections.end() ? nullptr : &it->second;
}

bool TQXIniText::HasSection(std::string_view name) const { return Find(name) != nullptr; }

std::string TQXIniText::ReadString(std::string_view name, std::string_view key, std::string_view fallback) const {
  const TSection* section = Find(name);
  if (!section) return std::string(fallback);
  const auto it = section->Index.find(LowerCase(key));
  return it == section->Index.end() ? std::string(fallback) : section->Pairs[it->second].second;
}

int TQXIniText::ReadInteger(std::string_view name, std::string_view key, int fallback) const {
  int value = fallback;
  return TryStrToInt(ReadString(name, key, ""), value) ? value : fallback;
}

const std::vector<TQXIniText::TPair>& TQXIniText::Pairs(std::string_view name) const {
  // Gives a missing section something lasting to return by reference.
  static const std::vector<TPair> kNone;
  const TSection* section = Find(name);
  return section ? section->Pairs : kNone;
}

}  // namespace qx
