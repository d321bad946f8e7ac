#pragma once
// Station lists of the two directories the Radio Manager reads, without any
// window: the zlib-compressed XML list of the SHOUTcast-style directory and the
// JSON answer of a Radio Browser server, both into the same station rows.
//
// Every reader here takes bytes from the network: none throws, none allocates
// beyond a fixed multiple of its input or a fixed bound, and text reaches the
// rows as UTF-8.

#include <string>
#include <string_view>
#include <vector>

namespace qx {

// One row of the station table. The directories fill the columns with what
// they know: Info is the song now playing (SHOUTcast) or the country (Radio
// Browser); Popularity the listeners or the votes.
struct TStation {
  std::string Name;
  std::string Genre;
  std::string Info;
  std::string Bitrate;
  std::string Popularity;
  std::string PlayUrl;
};

// --- SHOUTcast-style directory --------------------------------------------

inline constexpr char DirectoryPath[] = "/sbin/xmllister.phtml?limit=500&service=winamp2";
inline constexpr size_t MaxInflatedBytes = 16 * 1024 * 1024;
inline constexpr size_t MaxStations = 20000;  // rows kept of one answer

// "http://" + Host + the directory's path and query; Host may carry a port.
std::string DirectoryUrl(std::string_view Host);

// Inflates a zlib stream (with its header, as zlib's compress writes it).
// Empty input inflates to nothing. False with a reason when the data is not a
// whole zlib stream or inflates to more than MaxBytes.
bool InflateZlib(std::string_view Data, std::string& Output, std::string& Error, size_t MaxBytes = MaxInflatedBytes);

struct TStationListDocument {
  // False when the document has no root "playlist" with a positive
  // num_entries: the table then keeps the rows it has. At most MaxStations.
  bool Replace = false;
  std::vector<TStation> Stations;
};

TStationListDocument ParseStationList(std::string_view Xml);

// --- Radio Browser --------------------------------------------------------

inline constexpr int RadioBrowserLimit = 500;

// What to ask for; all fields empty asks for the stations with most votes.
struct TRadioBrowserQuery {
  std::string Name;
  std::string Tag;
  std::string Country;  // a two-letter code matches the code exactly, anything else the name
};

// Server is a base URL ("https://de1.api.radio-browser.info").
std::string RadioBrowserUrl(std::string_view Server, const TRadioBrowserQuery& Query);

// The stations of a JSON array of station objects; false with a reason when
// the text is not such an array. At most MaxStations are kept.
bool ParseRadioBrowserStations(std::string_view Json, std::vector<TStation>& Stations, std::string& Error);

}  // namespace qx
