/*
 * Builds the directories' request URLs and turns their answers into TStation rows. A
 * SHOUTcast-style answer passes through InflateZlib and then ParseStationList, a state machine
 * over XML tokens; a Radio Browser answer goes through TStationReader, which the JSON parser calls
 * back as it reads. Both stop adding rows at MaxStations. ParseStationList has no failure result
 * and returns the rows it has, while a JSON error discards them all.
 */
#include "QXStationList.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "QXConfig.h"
#include "QXXMLReader.h"
#include "UFunctions.h"

namespace qx {

std::string DirectoryUrl(std::string_view Host) { return "http://" + std::string(Host) + DirectoryPath; }

// Inflates in steps of 16 KiB through a stack buffer. On failure Output can hold the part inflated
// so far, so it must not be used then. Bytes after the end of the stream are ignored.
bool InflateZlib(std::string_view Data, std::string& Output, std::string& Error, size_t MaxBytes) {
  Output.clear();
  if (Data.empty()) return true;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) {
    Error = "the decompressor could not start";
    return false;
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
  stream.avail_in = static_cast<uInt>(std::min<size_t>(Data.size(), UINT32_MAX));
  char chunk[16384];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    const size_t produced = sizeof chunk - stream.avail_out;
    // Checked before the append, so a small stream that expands enormously cannot push Output past
    // MaxBytes.
    if (Output.size() + produced > MaxBytes) {
      inflateEnd(&stream);
      Error = "the list inflates to more than " + std::to_string(MaxBytes / (1024 * 1024)) + " MiB";
      return false;
    }
    Output.append(chunk, produced);
  }
  inflateEnd(&stream);
  if (status == Z_STREAM_END) return true;
  // Z_BUF_ERROR with all input used: the stream stops before its end.
  Error = status == Z_BUF_ERROR
              ? "the compressed list breaks off"
              : std::string("not a compressed list (") + (stream.msg ? stream.msg : "zlib error") + ")";
  return false;
}

namespace {

// The column an element's text goes to; null for elements the list ignores.
std::string* ColumnOf(TStation& Station, std::string_view Element) {
  if (Element == "name") return &Station.Name;
  if (Element == "genre") return &Station.Genre;
  if (Element == "nowplaying") return &Station.Info;
  if (Element == "bitrate") return &Station.Bitrate;
  if (Element == "listeners") return &Station.Popularity;
  return nullptr;
}

}  // namespace

// Outside the root nothing counts; inside it, an entry start tag with at least
// one attribute opens a row, and the text of the elements inside the entry
// fills its columns until the entry ends.
TStationListDocument ParseStationList(std::string_view Xml) {
  TStationListDocument document;
  const std::unique_ptr<TQXXMLReader> reader = TQXXMLReader::FromMemory(Xml);
  enum class TState { Outside, InList, InEntry } state = TState::Outside;
  std::string element;  // the innermost open element inside the entry, lower-cased
  while (reader->Next()) {
    const std::string name = LowerCase(reader->Name());
    const bool empty = reader->Kind() == TXMLTokenKind::EmptyTag;
    switch (reader->Kind()) {
      case TXMLTokenKind::StartTag:
      case TXMLTokenKind::EmptyTag:
        if (state == TState::Outside && name == "playlist") {
          int count = 0;
          // num_entries only decides whether the list counts; it is not compared with the number
          // of entries found. With "0", a non-number or an empty playlist tag, the result has
          // Replace false and no rows.
          if (!TryStrToInt(reader->Attribute("num_entries"), count) || count <= 0 || empty) return document;
          document.Replace = true;
          state = TState::InList;
        } else if (state == TState::InList && name == "entry" && !reader->Attributes().empty()) {
          if (document.Stations.size() >= MaxStations) return document;
          // The row exists from the start tag on, so back() is valid throughout InEntry. An empty
          // entry tag gives a row with only its address, and the state stays InList because no end
          // tag will follow.
          document.Stations.push_back({});
          document.Stations.back().PlayUrl = reader->Attribute("Playstring");
          if (!empty) state = TState::InEntry;
        } else if (state == TState::InEntry && !empty) {
          // Empty tags do not get here: with no end tag to clear it, their name would claim the
          // text that follows.
          element = name;
        }
        break;
      case TXMLTokenKind::EndTag:
        if (name == "playlist" && state != TState::Outside) return document;
        if (state == TState::InEntry && name == "entry") state = TState::InList;
        // Without this, a line break after the end tag of name would count as its text and
        // overwrite the station's name.
        element.clear();
        break;
      case TXMLTokenKind::Text:
        if (state != TState::InEntry) break;
        if (std::string* column = ColumnOf(document.Stations.back(), element)) *column = reader->Text();
        break;
    }
  }
  return document;
}

// --- Radio Browser --------------------------------------------------------

namespace {

// Keeps letters, digits and - _ . ~ and writes every other byte as % and two hex digits: "R&B é"
// in UTF-8 becomes "R%26B%20%C3%A9". The unsigned cast matters, since isalnum and the table index
// need non-negative values.
std::string PercentEncoded(std::string_view Text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : Text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += Hex[byte >> 4];
      out += Hex[byte & 15];
    }
  }
  return out;
}

bool IsCountryCode(std::string_view Text) {
  return Text.size() == 2 && std::isalpha(static_cast<unsigned char>(Text[0])) &&
         std::isalpha(static_cast<unsigned char>(Text[1]));
}

// The station fields of an answer and the columns they fill.
constexpr std::pair<std::string_view, std::string TStation::*> StationFields[] = {
    {"name", &TStation::Name},       {"tags", &TStation::Genre},       {"country", &TStation::Info},
    {"bitrate", &TStation::Bitrate}, {"votes", &TStation::Popularity}, {"url_resolved", &TStation::PlayUrl}};

// Picks the station objects out of the answer as the parser reads it, so no
// document tree is built: the answer is an array, each station an object in
// it, and only the plain values directly inside a station count.
class TStationReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit TStationReader(std::vector<TStation>& Stations) : FStations(Stations) {}
  std::string Error;

  bool start_array(std::size_t) override { return Enter(false); }
  bool end_array() override { return Leave(); }
  bool start_object(std::size_t) override {
    if (FDepth == 1) FStation = {};
    return Enter(true);
  }
  bool end_object() override {
    // Past the bound the rest is still parsed, so a syntax error after station 20000 fails the
    // answer all the same.
    if (FDepth == 2 && FStations.size() < MaxStations) {
      if (FStation.PlayUrl.empty()) FStation.PlayUrl = FUrl;
      FStations.push_back(std::move(FStation));
    }
    // Otherwise a station without an address of its own could inherit the one before it.
    if (FDepth == 2) FUrl.clear();
    return Leave();
  }
  bool key(string_t& Key) override {
    FKey = Key;
    return true;
  }
  bool string(string_t& Value) override { return Store(Value); }
  bool number_integer(number_integer_t Value) override { return Store(std::to_string(Value)); }
  bool number_unsigned(number_unsigned_t Value) override { return Store(std::to_string(Value)); }
  bool number_float(number_float_t Value, const string_t&) override {
    // %g keeps six significant digits, so 127.5 stays "127.5" and the text fits the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%g", Value);
    return Store(text);
  }
  // Booleans and nulls leave the column as it is, so a null url_resolved falls back to url.
  bool boolean(bool) override { return true; }
  bool null() override { return true; }
  bool binary(binary_t&) override { return true; }
  bool parse_error(std::size_t Position, const std::string&, const nlohmann::detail::exception&) override {
    Error = "not a JSON text (error at byte " + std::to_string(Position) + ")";
    return false;
  }

 private:
  // The answer must be an array of objects; anything else at the top stops.
  bool Enter(bool IsObject) {
    if (FDepth == 0 && IsObject) {
      Error = "not a list of stations";
      return false;
    }
    ++FDepth;
    return true;
  }
  bool Leave() {
    --FDepth;
    return true;
  }
  bool Store(const std::string& Value) {
    if (FDepth != 2) return true;
    // Kept aside instead of going into PlayUrl, because the two fields can come in either order
    // and url_resolved has to win. Below, a bitrate of 0 becomes an empty cell.
    if (FKey == "url") FUrl = Value;
    for (const auto& [key, column] : StationFields)
      if (FKey == key) FStation.*column = key == "bitrate" && Value == "0" ? "" : Value;
    return true;
  }

  std::vector<TStation>& FStations;
  TStation FStation;
  std::string FUrl;  // the listed address, used when no resolved one is given
  std::string FKey;
  // Open containers: 0 before the outer array, 1 inside it, 2 inside a station. Deeper values
  // belong to nested data and are skipped.
  int FDepth = 0;
};

}  // namespace

// With name "jazz fm" and country "de" the query ends in "&name=jazz%20fm&countrycode=de";
// "Germany" would go out as country instead. Trailing slashes of Server are removed first, so the
// path does not begin with two.
std::string RadioBrowserUrl(std::string_view Server, const TRadioBrowserQuery& Query) {
  std::string url(Server);
  while (url.ends_with('/')) url.pop_back();
  const std::string limit = "limit=" + std::to_string(RadioBrowserLimit) + "&hidebroken=true";
  if (Query.Name.empty() && Query.Tag.empty() && Query.Country.empty()) return url + "/json/stations/topvote?" + limit;
  url += "/json/stations/search?order=votes&reverse=true&" + limit;
  if (!Query.Name.empty()) url += "&name=" + PercentEncoded(Query.Name);
  if (!Query.Tag.empty()) url += "&tag=" + PercentEncoded(Query.Tag);
  if (!Query.Country.empty())
    url += (IsCountryCode(Query.Country) ? "&countrycode=" : "&country=") + PercentEncoded(Query.Country);
  return url;
}

// The reader writes straight into Stations, so a failure halfway leaves rows behind; they are
// cleared to keep a partial list from looking complete.
bool ParseRadioBrowserStations(std::string_view Json, std::vector<TStation>& Stations, std::string& Error) {
  Stations.clear();
  TStationReader reader(Stations);
  const bool ok = nlohmann::json::sax_parse(Json.begin(), Json.end(), &reader);
  if (ok) return true;
  Stations.clear();
  Error = reader.Error.empty() ? "not a list of stations" : reader.Error;
  return false;
}

}  // namespace qx
