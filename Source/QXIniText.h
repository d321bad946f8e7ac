#pragma once
// Reading of INI text as profile files are read: section and key names
// compared without regard to ASCII case, the first of repeated keys wins,
// names and values trimmed, one pair of enclosing quotes removed from a value,
// lines starting with ';' ignored.

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qx {

class TQXIniText {
 public:
  using TPair = std::pair<std::string, std::string>;

  explicit TQXIniText(std::string_view Text);

  bool HasSection(std::string_view Section) const;
  std::string ReadString(std::string_view Section, std::string_view Key, std::string_view Default) const;
  // The whole value as a decimal integer, else Default.
  int ReadInteger(std::string_view Section, std::string_view Key, int Default) const;
  // The keys of Section with their values, in file order, without repeats.
  const std::vector<TPair>& Pairs(std::string_view Section) const;

 private:
  struct TSection {
    std::vector<TPair> Pairs;
    std::unordered_map<std::string, size_t> Index;  // lower-case key -> Pairs
  };
  const TSection* Find(std::string_view Section) const;
  std::unordered_map<std::string, TSection> FSections;  // by lower-case name
};

}  // namespace qx
