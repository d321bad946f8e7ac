// Any bytes through playlist detection and the readers. The first byte picks
// the file-name extension a marker-less list is judged by and whether the load
// clears the list. What was loaded must survive the native list: written and
// read back, it has as many entries.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "UDebug.h"
#include "UPlaylist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const bool logSilenced = (qx::SetDebugLogFileName("/dev/null"), true);
  (void)logSilenced;
  const uint8_t mode = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string location = std::string((mode & 1) ? "/lists/" : "") + ((mode & 2) ? "x.m3u" : "x.lst");
  const qx::TPlaylistSource source = qx::MakePlaylistSource(bytes, location);

  qx::TQXPlaylist list;
  list.Items().Add().FileName = "/already/there.mp3";
  list.Hooks().IsMediaOpen = [mode] { return (mode & 8) != 0; };
  const int first = qx::LoadPlaylistSource(list, source, (mode & 4) != 0);
  if (first < -1 || first >= list.Count()) abort();
  if (list.CurrentItem() < -1 || list.CurrentItem() >= list.Count()) abort();
  if (list.Count() == 0) return 0;

  qx::TQXPlaylist reloaded;
  qx::LoadPlaylistSource(reloaded, qx::MakePlaylistSource(qx::NativePlaylistText(list), "x.q3l"), true);
  if (reloaded.Count() != list.Count()) abort();
  return 0;
}
