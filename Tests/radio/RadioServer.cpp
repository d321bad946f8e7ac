/*
 * Runs a Python HTTP server as a child process over a private folder and builds bodies for the
 * tests to serve. The child's standard output is a pipe from which the constructor reads the port,
 * so construction blocks until a number or end of file arrives. Serve can add files while the
 * child runs, and the destructor ends it.
 */
#include "RadioServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace qxtest {

TRadioServer::TRadioServer() {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return;
  FPid = fork();
  if (FPid == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    execlp("python3", "python3", QX_RADIO_SERVER, FFolder.Path().c_str(), nullptr);
    // Reached only when execlp fails; _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  // While the parent holds a write end, a child that dies without printing gives no end of file
  // and fscanf would block.
  close(pipeEnds[1]);
  FILE* output = fdopen(pipeEnds[0], "r");
  if (output && std::fscanf(output, "%d", &FPort) != 1) FPort = 0;
  if (output) std::fclose(output);
}

TRadioServer::~TRadioServer() {
  if (FPid <= 0) return;
  kill(FPid, SIGTERM);
  waitpid(FPid, nullptr, 0);
}

std::string TRadioServer::Host() const { return "127.0.0.1:" + std::to_string(FPort); }

std::string TRadioServer::Url(std::string_view Path) const { return "http://" + Host() + "/" + std::string(Path); }

void TRadioServer::Serve(const std::string& Path, std::string_view Body) {
  const std::filesystem::path file = FFolder.File(Path);
  std::filesystem::create_directories(file.parent_path());
  WriteFile(file.string(), Body);
}

std::string ZlibCompressed(std::string_view Data) {
  uLongf size = compressBound(Data.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(Data.data()), Data.size());
  // compress has set size to the real length, at most the worst case allocated.
  packed.resize(size);
  return packed;
}

std::string StationListXml(int Count, const std::string& PlayUrlPrefix) {
  std::string xml = "<?xml version=\"1.0\"?>\n<playlist num_entries=\"" + std::to_string(Count) + "\">\n";
  for (int i = 0; i < Count; ++i)
    xml += "<entry Playstring=\"" + PlayUrlPrefix + std::to_string(i) + "\"><Name>Station " + std::to_string(i) +
           "</Name><Genre>Jazz</Genre><Nowplaying>Song " + std::to_string(i) +
           "</Nowplaying><Bitrate>128</Bitrate><Listeners>" + std::to_string(1000 - i) + "</Listeners></entry>\n";
  return xml + "</playlist>\n";
}

}  // namespace qxtest
