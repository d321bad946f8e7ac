/*
 * Prepares what the playback tests need around the player: settings files, wave files with known
 * content, the names of the MP3 decoders, a wait for the end, and a small server on the loopback
 * address. The settings select null outputs, so no sound device or window is needed. The server
 * reads its file once in the constructor and answers from its own thread until it is destroyed.
 */
#include "PlaybackTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "QXWaveFile.h"
#include "TestSupport.h"

namespace qxtest {

// Both extras go into the XML unescaped as attributes, for example delay='1' delayvalue='300' on
// the audio element under filters. The file name is fixed, so a second call for the same folder
// replaces the first file.
std::string WriteSettings(const std::string& folder, const std::vector<std::string>& blackList,
                          const std::string& playbackExtras, const std::string& audioFilterExtras) {
  std::string filters;
  for (const std::string& factory : blackList)
    filters += "<filter name='" + factory + "' guid='" + qx::GUIDToString(qx::FactoryClassId(factory)) + "'/>";
  const std::string file = folder + "/settings.xml";
  WriteFile(file, "<Quavix3.Configuration><playback " + playbackExtras +
                      "><audio output='null'/><video output='null'/><filters><audio " + audioFilterExtras +
                      "/><blacklist>" + filters + "</blacklist></filters></playback></Quavix3.Configuration>");
  return file;
}

std::vector<std::string> Mp3Decoders() {
  qx::InitializeMediaFramework();
  GstCaps* caps = gst_caps_from_string("audio/mpeg, mpegversion=1, layer=3, parsed=true, rate=44100, channels=2");
  // Names are copied as strings, and only factories of the decoder type are kept from those that
  // accept the caps.
  std::vector<std::string> names;
  for (GstElementFactory* factory : qx::DecoderFactories(caps))
    if (gst_element_factory_list_is_type(factory, GST_ELEMENT_FACTORY_TYPE_DECODER))
      names.push_back(GST_OBJECT_NAME(factory));
  gst_caps_unref(caps);
  return names;
}

// Looks at one event only: a time-out gives false, and so does another kind of event that arrives
// before the end.
bool WaitForEnd(qx::TQXMediaPlayer& player, int timeoutMs) {
  qx::TGraphEvent event;
  return player.GetEvent(event, timeoutMs) && event.Kind == qx::TGraphEventKind::Complete;
}

namespace {

// Takes interleaved 16-bit samples for any channel count. The bits per sample are left at the
// default of TWaveFormat, which has to agree with the two bytes per sample written.
void WriteMono16(const std::string& fileName, uint16_t channels, const std::vector<int16_t>& samples) {
  qx::TWaveFormat format;
  format.SampleRate = 44100;
  format.Channels = channels;
  qx::WriteWaveFile(fileName, format, reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * 2);
}

}  // namespace

void WriteSine(const std::string& fileName, double frequency, double amplitude, double seconds) {
  const size_t frames = static_cast<size_t>(44100 * seconds);
  // Two entries per frame, both channels alike. An amplitude of 0.1 peaks at 3277, and one above 1
  // would not fit 16 bits.
  std::vector<int16_t> samples(frames * 2);
  for (size_t i = 0; i < frames; ++i)
    samples[2 * i] = samples[2 * i + 1] =
        static_cast<int16_t>(std::lround(32767 * amplitude * std::sin(2 * M_PI * frequency * i / 44100.0)));
  WriteMono16(fileName, 2, samples);
}

void WriteFrameRamp(const std::string& fileName, double seconds) {
  std::vector<int16_t> samples(static_cast<size_t>(44100 * seconds));
  // One step every four frames keeps two seconds within 16 bits: frame 88199 is stored as 22049.
  // Beyond about 2.97 s the value would pass 32767.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i / 4);
  WriteMono16(fileName, 1, samples);
}

TLoopbackServer::TLoopbackServer(std::string fileName, bool icy) : FData(ReadFile(fileName)), FIcy(icy) {
  FSocket = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still 0, so the system picks a free one, and getsockname then reads it back for
  // Url.
  bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length);
  FPort = ntohs(address.sin_port);
  // Listening starts before the thread does, so a client may connect as soon as the constructor
  // returns and waits in the queue.
  listen(FSocket, 4);
  FThread = std::thread([this] { Serve(); });
}

TLoopbackServer::~TLoopbackServer() {
  // The order matters: the thread uses the socket until it sees the flag, so it is joined before
  // the socket is closed.
  FStop = true;
  FThread.join();
  close(FSocket);
}

std::string TLoopbackServer::Response() const {
  if (!FIcy)
    return "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " + std::to_string(FData.size()) +
           "\r\nConnection: close\r\n\r\n" + FData;
  std::string metadata = "StreamTitle='Loopback Sine';";
  // ICY metadata comes in blocks of 16 bytes: the 28 characters are padded to 32, and the length
  // byte in front is 2.
  metadata.resize((metadata.size() + 15) / 16 * 16, '\0');
  std::string response = "ICY 200 OK\r\nicy-name: Loopback\r\ncontent-type: audio/mpeg\r\nicy-metaint: " +
                         std::to_string(IcyInterval) + "\r\n\r\n";
  for (size_t at = 0; at < FData.size(); at += IcyInterval) {
    response += FData.substr(at, IcyInterval);
    // Metadata follows full intervals only; a shorter last piece ends the stream without it.
    if (at + IcyInterval <= FData.size()) response += static_cast<char>(metadata.size() / 16) + metadata;
  }
  return response;
}

std::string TLoopbackServer::Url(const std::string& name) const {
  // Any name leads to the same file, since Serve does not look at the path.
  return "http://127.0.0.1:" + std::to_string(FPort) + "/" + name;
}

void TLoopbackServer::Serve() {
  while (!FStop) {
    pollfd listening{FSocket, POLLIN, 0};
    // Waiting at most 100 ms lets the loop look at FStop regularly, so the destructor is not held
    // up by an idle server.
    if (poll(&listening, 1, 100) <= 0) continue;
    const int client = accept(FSocket, nullptr, nullptr);
    if (client < 0) continue;
    char request[4096];
    recv(client, request, sizeof request, 0);  // any request gets the whole file
    const std::string response = Response();
    // A client may hang up before the end; MSG_NOSIGNAL turns that into a failed send instead of a
    // SIGPIPE that would end the test process.
    send(client, response.data(), response.size(), MSG_NOSIGNAL);
    // Closing marks the end of the data, which an ICY client cannot learn otherwise, as that
    // response has no length.
    close(client);
  }
}

}  // namespace qxtest
