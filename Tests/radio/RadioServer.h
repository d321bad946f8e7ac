#pragma once
// The loopback HTTP server of the radio tests (radio_server.py) as a child
// process serving the files of a private folder; ended on destruction.

#include <sys/types.h>

#include <string>
#include <string_view>

#include "TestSupport.h"

namespace qxtest {

class TRadioServer {
 public:
  TRadioServer();
  ~TRadioServer();
  TRadioServer(const TRadioServer&) = delete;
  TRadioServer& operator=(const TRadioServer&) = delete;

  bool Running() const { return FPort > 0; }
  // "127.0.0.1:port", the form the directory host setting takes.
  std::string Host() const;
  // "http://127.0.0.1:port/" + Path.
  std::string Url(std::string_view Path) const;
  // Puts a file where the server finds it: Path below the root, folders made.
  void Serve(const std::string& Path, std::string_view Body);

 private:
  TTempDir FFolder;
  pid_t FPid = -1;
  int FPort = 0;
};

// Data compressed as zlib's compress does it.
std::string ZlibCompressed(std::string_view Data);

// A station list document of Count entries: entry i is "Station i" with the
// play URL PlayUrl(i).
std::string StationListXml(int Count, const std::string& PlayUrlPrefix);

}  // namespace qxtest
