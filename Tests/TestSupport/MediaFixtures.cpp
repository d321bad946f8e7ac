/*
 * Makes media files on demand by running GStreamer pipelines and keeps them in the fixture folder.
 * Pipelines() maps each fixture name to a pipeline text with a %s slot for the output path.
 * MediaFixture looks the name up, returns an existing file at once, and otherwise fills the slot
 * with Substitute, runs MakeWithGStreamer and renames the result into place. MediaFixtureNames
 * reads the same map, so the two cannot disagree.
 */
#include "MediaFixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "TestSupport.h"

namespace qxtest {

namespace {

// 86 buffers of 1024 samples at 44100 Hz last about 2.0 s, matching the 50 frames at 25 fps of
// kVideo. The text stops before an encoder, which each entry appends.
constexpr const char* kAudio = "audiotestsrc num-buffers=86 samplesperbuffer=1024 freq=440 ! "
                               "audio/x-raw,rate=44100,channels=2 ! audioconvert";
constexpr const char* kVideo = "videotestsrc num-buffers=50 ! video/x-raw,width=320,height=240,framerate=25/1 ! "
                               "videoconvert";

// One audio track of the multi-track file: a sine of its own frequency with
// a language and a title.
std::string Track(int frequency, const char* language, const char* title) {
  // Ends by linking to the muxer named m, with a trailing space so that several tracks can be
  // joined. Language and title land inside a single-quoted shell word, so neither may contain a
  // single quote.
  return "audiotestsrc num-buffers=86 samplesperbuffer=1024 freq=" + std::to_string(frequency) +
         " ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! taginject tags='language-code=" + language +
         ",title=" + title + "' ! vorbisenc ! m. ";
}

const std::map<std::string, std::string>& Pipelines() {
  static const std::map<std::string, std::string> pipelines = {
      {"sine.mp3", std::string(kAudio) + " ! lamemp3enc ! filesink location=%s"},
      {"sine-id3v23.mp3", std::string(kAudio) +
                              " ! lamemp3enc ! taginject tags=title=Sine,artist=Quavix3Tests ! id3mux v2-version=3 "
                              "! filesink location=%s"},
      {"sine-id3v24.mp3", std::string(kAudio) +
                              " ! lamemp3enc ! taginject tags=title=Sine,artist=Quavix3Tests ! id3mux v2-version=4 "
                              "! filesink location=%s"},
      {"sine.ogg", std::string(kAudio) + " ! vorbisenc ! oggmux ! filesink location=%s"},
      {"sine.wav", std::string(kAudio) + " ! wavenc ! filesink location=%s"},
      {"sine.flac", std::string(kAudio) + " ! flacenc ! filesink location=%s"},
      {"sine.wma", std::string(kAudio) + " ! avenc_wmav2 ! asfmux ! filesink location=%s"},
      {"video.avi", std::string(kVideo) + " ! avenc_mpeg4 ! avimux name=m ! filesink location=%s " + kAudio +
                        " ! lamemp3enc ! m."},
      {"video.mkv", std::string(kVideo) + " ! x264enc ! matroskamux name=m ! filesink location=%s " + kAudio +
                        " ! avenc_aac ! m."},
      {"video.mp4", std::string(kVideo) + " ! x264enc ! mp4mux name=m ! filesink location=%s " + kAudio +
                        " ! avenc_aac ! m."},
      {"tracks.mkv", "matroskamux name=m ! filesink location=%s " + Track(440, "eng", "Original") +
                         Track(660, "ger", "Synchron") + Track(880, "fre", "Doublage")},
  };
  return pipelines;
}

// The pipeline must contain %s, otherwise replace throws std::out_of_range; only the first one is
// filled.
std::string Substitute(std::string pipeline, const std::string& path) {
  const size_t at = pipeline.find("%s");
  return pipeline.replace(at, 2, ShellQuote(path));
}

}  // namespace

const std::vector<std::string>& MediaFixtureNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    // Follows the map's sorted order, so "sine-id3v23.mp3" comes before "sine.flac".
    for (const auto& [name, pipeline] : Pipelines()) list.push_back(name);
    return list;
  }();
  return names;
}

bool MakeWithGStreamer(const std::string& pipeline, const std::string& output) {
  const TCommandResult result = RunCommand("gst-launch-1.0 -q " + pipeline);
  std::error_code ec;
  // On error file_size returns the largest value, which passes the > 0 test, so ec has to be
  // checked too, and after the call.
  return result.ExitStatus == 0 && std::filesystem::file_size(output, ec) > 0 && !ec;
}

std::string MediaFixture(const std::string& name) {
  const auto it = Pipelines().find(name);
  if (it == Pipelines().end()) {
    // ADD_FAILURE marks the test failed but does not leave the function, so an empty path is
    // returned.
    ADD_FAILURE() << "no media fixture named " << name;
    return {};
  }
  const std::string folder = QX_FIXTURE_DIR;
  const std::string path = folder + "/" + name;
  std::error_code ec;
  // A file already there is reused as it is; after changing a pipeline, delete the old fixture to
  // have it remade.
  if (std::filesystem::exists(path, ec)) return path;
  std::filesystem::create_directories(folder, ec);
  // Made under a private name and renamed, so that test programs running in
  // parallel never see half a file.
  const std::string temp = path + ".part" + std::to_string(getpid()) + std::filesystem::path(name).extension().string();
  // The temporary name keeps the extension at its end, as in sine.mp3.part123.mp3, and lies in the
  // same folder, so the rename stays within one file system.
  if (!MakeWithGStreamer(Substitute(it->second, temp), temp)) {
    ADD_FAILURE() << "GStreamer could not make the fixture " << name;
    std::filesystem::remove(temp, ec);
    return {};
  }
  std::filesystem::rename(temp, path, ec);
  return path;
}

}  // namespace qxtest
