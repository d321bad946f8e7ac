#pragma once
// Real media files made with GStreamer's encoders and muxers, built once per
// build tree (kept in <build>/fixtures) and shared by every test program.

#include <string>
#include <vector>

namespace qxtest {

// Names of the fixtures MediaFixture() can make: "sine.mp3", "sine-id3v23.mp3",
// "sine-id3v24.mp3", "sine.ogg", "sine.wav", "sine.flac", "sine.wma",
// "video.avi" (MPEG-4 + MP3), "video.mkv" (H.264 + AAC), "video.mp4" (H.264 + AAC),
// "tracks.mkv" (three Vorbis tracks: 440 Hz "eng" "Original", 660 Hz "ger"
// "Synchron", 880 Hz "fre" "Doublage").
const std::vector<std::string>& MediaFixtureNames();

// The path of the fixture Name, made on first use (about two seconds of a
// 440 Hz sine, 44.1 kHz stereo; video 320x240 at 25 fps). Fails the current
// test with a message when GStreamer cannot make it.
std::string MediaFixture(const std::string& Name);

// Runs "gst-launch-1.0 -q" with Pipeline (which must end in a filesink
// location=Output) and returns true when Output exists afterwards.
bool MakeWithGStreamer(const std::string& Pipeline, const std::string& Output);

}  // namespace qxtest
