#pragma once
// The playlist readers' shared parts. Each format has one descriptor: the test
// of one line of the file (trimmed, an XML prologue before it removed) that
// recognises it, and its reader. The table's order is the order detection
// tries them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "QXPlaylist.h"
#include "UPlaylist.h"

namespace qx {

struct TPlaylistReader {
  TPlaylistFormat Format;
  bool (*Recognises)(std::string_view TrimmedLine);
  // Recognised only by the shape of a path line, which an M3U list may hold
  // too: a list named ".m3u" or ".m3u8" stays M3U.
  bool PathShapeOnly;
  // Returns the index of the first entry added (see LoadPlaylist), or -1.
  int (*Read)(TQXPlaylist& List, const TPlaylistSource& Source, bool Clear);
};

const std::vector<TPlaylistReader>& PlaylistReaders();

// The readers of each family.
int ReadNativeList(TQXPlaylist& List, const TPlaylistSource& Source, bool Clear);
int ReadB4S(TQXPlaylist& List, const TPlaylistSource& Source, bool Clear);
int ReadNPL(TQXPlaylist& List, const TPlaylistSource& Source, bool Clear);
int ReadM3U(TQXPlaylist& List, const TPlaylistSource& Source, bool Clear);
int ReadMLS(TQXPlaylist& List, const TPlaylistSource& Source, bool Clear);
int ReadLAP(TQXPlaylist& List, const TPlaylistSource& Source, bool Clear);
int ReadQPL(TQXPlaylist& List, const TPlaylistSource& Source, bool Clear);
int ReadPLS(TQXPlaylist& List, const TPlaylistSource& Source, bool Clear);

// One load into a list: the update bracket around it, the clear once the file
// is found valid, and, at the end, the loaded lengths added to the total.
class TLoadBatch {
 public:
  TLoadBatch(TQXPlaylist& List, const TPlaylistSource& Source);
  ~TLoadBatch();
  TLoadBatch(const TLoadBatch&) = delete;
  TLoadBatch& operator=(const TLoadBatch&) = delete;

  // The file is valid: clear the list when asked; entries added from now on
  // belong to this load.
  void Start(bool Clear);
  bool Started() const { return FFirst >= 0; }
  // Room for the entries a file announces, within what its size can hold.
  void Reserve(int Announced);
  // Appends an entry with the path resolved and the length rendered; an
  // empty caption becomes the default title. Returns its index.
  int Add(std::string_view FileName, std::string_view Caption, uint32_t Length);
  // Adds an entry without a default title (the native list keeps a missing
  // title empty).
  int AddRaw(std::string_view FileName);
  // The first index added, or -1.
  int First() const;
  // The current entry a file asks for, as an index among the file's entries
  // (-1: none); applied unless the player has media open. False when not
  // applied.
  bool ApplyCurrent(int WantedInFile);

 private:
  TQXPlaylist& FList;
  const TPlaylistSource& FSource;
  TQXUpdateBracket FBracket;
  int FFirst = -1;
};

// "C:\..." and "\"C:\...": the path lines of lists written on Windows.
bool IsDrivePathLine(std::string_view TrimmedLine);
bool IsQuotedDrivePathLine(std::string_view TrimmedLine);
// A whole unsigned decimal number of 32 bits, else Default.
uint32_t ParseUnsigned(std::string_view Text, uint32_t Default = 0);
// Seconds to milliseconds, 0 unless positive, capped at the 32-bit maximum.
uint32_t SecondsToMs(double Seconds);

}  // namespace qx
