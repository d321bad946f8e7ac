#pragma once
// A small JSON value for the tool's output: objects keep their keys in the
// order they were set. Strings are UTF-8; bytes that are not valid UTF-8 are
// written as U+FFFD so the output always parses.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qxtool {

class TJson {
 public:
  using TArray = std::vector<TJson>;
  using TObject = std::vector<std::pair<std::string, TJson>>;

  TJson() : FValue(nullptr) {}
  TJson(std::nullptr_t) : FValue(nullptr) {}
  TJson(bool v) : FValue(v) {}
  TJson(int v) : FValue(static_cast<int64_t>(v)) {}
  TJson(unsigned v) : FValue(static_cast<int64_t>(v)) {}
  TJson(long v) : FValue(static_cast<int64_t>(v)) {}
  TJson(long long v) : FValue(static_cast<int64_t>(v)) {}
  TJson(unsigned long v) : FValue(static_cast<int64_t>(v)) {}
  TJson(double v) : FValue(v) {}
  TJson(const char* v) : FValue(std::string(v)) {}
  TJson(std::string v) : FValue(std::move(v)) {}
  TJson(std::string_view v) : FValue(std::string(v)) {}
  TJson(TArray v) : FValue(std::move(v)) {}
  TJson(TObject v) : FValue(std::move(v)) {}

  static TJson Object(std::initializer_list<std::pair<std::string, TJson>> members = {}) {
    return TJson(TObject(members));
  }
  static TJson Array(std::initializer_list<TJson> items = {}) { return TJson(TArray(items)); }

  // Object: sets (or replaces) a member. Array: appends.
  TJson& Set(std::string_view Key, TJson Value);
  TJson& Push(TJson Value);

  // Compact one-line text.
  std::string Dump() const;

 private:
  void DumpTo(std::string& out) const;
  std::variant<std::nullptr_t, bool, int64_t, double, std::string, TArray, TObject> FValue;
};

// The JSON string literal for Text (with quotes).
std::string JsonQuote(std::string_view Text);

// Prints Value and a newline on stdout.
void PrintJson(const TJson& Value);

}  // namespace qxtool
