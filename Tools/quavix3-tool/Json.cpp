/*
 * Builds JSON values in memory and prints them one per line. Set and Push grow a value in place;
 * DumpTo then walks nested arrays and objects recursively and appends to a single string, with
 * JsonQuote escaping keys and text alike. PrintJson flushes after every value, so a program
 * reading through a pipe sees each line at once.
 */
#include "Json.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "QXTextEncoding.h"

namespace qxtool {

std::string JsonQuote(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    switch (c) {
      case '"': out += "\\\""; ++i; continue;
      case '\\': out += "\\\\"; ++i; continue;
      case '\n': out += "\\n"; ++i; continue;
      case '\r': out += "\\r"; ++i; continue;
      case '\t': out += "\\t"; ++i; continue;
      default: break;
    }
    if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
      ++i;
      continue;
    }
    // NextCodePoint moves i past what it read, and the bytes from start to i are copied unchanged.
    // It has to advance on invalid bytes too, or this loop would not end.
    const size_t start = i;
    uint32_t codePoint = 0;
    if (qx::NextCodePoint(text, i, codePoint))
      out.append(text, start, i - start);
    else
      out += "\xEF\xBF\xBD";
  }
  return out + "\"";
}

// A value that is not an object yet is discarded and replaced by an empty one. A key already
// present keeps its position and gets the new value.
TJson& TJson::Set(std::string_view key, TJson value) {
  if (!std::holds_alternative<TObject>(FValue)) FValue = TObject{};
  auto& members = std::get<TObject>(FValue);
  for (auto& [name, member] : members)
    if (name == key) {
      member = std::move(value);
      return *this;
    }
  members.emplace_back(std::string(key), std::move(value));
  return *this;
}

// Like Set, turns any other kind of value into an empty container first, so earlier content is
// lost.
TJson& TJson::Push(TJson value) {
  if (!std::holds_alternative<TArray>(FValue)) FValue = TArray{};
  std::get<TArray>(FValue).push_back(std::move(value));
  return *this;
}

std::string TJson::Dump() const {
  std::string out;
  DumpTo(out);
  return out;
}

void TJson::DumpTo(std::string& out) const {
  if (std::holds_alternative<std::nullptr_t>(FValue)) {
    out += "null";
  } else if (const bool* b = std::get_if<bool>(&FValue)) {
    out += *b ? "true" : "false";
  } else if (const int64_t* i = std::get_if<int64_t>(&FValue)) {
    out += std::to_string(*i);
  } else if (const double* d = std::get_if<double>(&FValue)) {
    // JSON has no notation for NaN or infinity, so null stands in for them.
    if (!std::isfinite(*d)) {
      out += "null";
    } else {
      char text[32];
      // Nine significant digits, so one third prints as 0.333333333 and whole numbers print
      // without a decimal point.
      std::snprintf(text, sizeof text, "%.9g", *d);
      out += text;
    }
  } else if (const std::string* s = std::get_if<std::string>(&FValue)) {
    out += JsonQuote(*s);
  } else if (const TArray* a = std::get_if<TArray>(&FValue)) {
    out += '[';
    for (size_t k = 0; k < a->size(); ++k) {
      if (k) out += ", ";
      (*a)[k].DumpTo(out);
    }
    out += ']';
  } else {
    const TObject& o = std::get<TObject>(FValue);
    out += '{';
    for (size_t k = 0; k < o.size(); ++k) {
      if (k) out += ", ";
      out += JsonQuote(o[k].first);
      out += ": ";
      o[k].second.DumpTo(out);
    }
    out += '}';
  }
}

void PrintJson(const TJson& value) { std::cout << value.Dump() << '\n' << std::flush; }

}  // namespace qxtool
