#pragma once
// Shared pieces of the playback tests: settings files for headless builds, a
// player opened on them, waiting for the end, test signals and a loopback
// HTTP server.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "QXMediaPlayer.h"

namespace qxtest {

// A settings file whose outputs are the null outputs and whose black list
// holds BlackList (factory names).
std::string WriteSettings(const std::string& Folder, const std::vector<std::string>& BlackList = {},
                          const std::string& PlaybackExtras = {}, const std::string& AudioFilterExtras = {});

// The factory names of every MP3 decoder the registry offers.
std::vector<std::string> Mp3Decoders();

// Waits for the end of stream; false on an error or after TimeoutMs.
bool WaitForEnd(qx::TQXMediaPlayer& Player, int TimeoutMs);

// A 16-bit stereo WAV file of Seconds of a sine at Frequency and Amplitude (0..1).
void WriteSine(const std::string& FileName, double Frequency, double Amplitude, double Seconds);
// A 16-bit mono 44.1 kHz WAV file whose samples count their frame number / 4.
void WriteFrameRamp(const std::string& FileName, double Seconds);

// Serves one file over HTTP on 127.0.0.1 until destroyed; with Icy, as a
// SHOUTcast-style station whose stream carries a title every IcyInterval bytes.
class TLoopbackServer {
 public:
  static constexpr size_t IcyInterval = 8192;
  explicit TLoopbackServer(std::string FileName, bool Icy = false);
  ~TLoopbackServer();
  std::string Url(const std::string& Name) const;

 private:
  void Serve();
  std::string Response() const;
  std::string FData;
  bool FIcy = false;
  int FSocket = -1;
  int FPort = 0;
  std::atomic<bool> FStop = false;
  std::thread FThread;
};

}  // namespace qxtest
