/*
 * Checks the WAVE reader and writer with bytes built by hand. Small helpers turn little-endian
 * numbers into chunks and chunks into a RIFF image, which the reader test hands straight to the
 * parser, while the two writer tests go through real files in a temporary directory. The round
 * trip compares samples written with samples read back, and the streaming test uses the one-call
 * writer as the reference for the piecewise one.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "QXWaveFile.h"
#include "TestSupport.h"

namespace {

using qx::TWaveData;
using qx::TWaveFormat;

std::string Le16(uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(uint16_t(v)) + Le16(uint16_t(v >> 16)); }

// The size field counts the body alone. An odd body gets a zero byte after it so that the next
// chunk starts on an even offset: the 3-byte body "odd" has size 3 but takes 4 bytes.
std::string Chunk(const std::string& id, const std::string& body) {
  std::string chunk = id + Le32(uint32_t(body.size())) + body;
  if (body.size() & 1) chunk += '\0';
  return chunk;
}

// The RIFF size covers the four letters WAVE and the chunks, not the eight bytes before them.
std::string Riff(const std::string& chunks) { return "RIFF" + Le32(uint32_t(4 + chunks.size())) + "WAVE" + chunks; }

std::string Fmt(uint16_t tag, uint16_t channels, uint16_t bits, const std::string& extra = {}) {
  // Bytes per frame, from which the byte rate follows: 2 channels of 24 bits give 6, so 264600
  // bytes a second.
  const uint32_t align = channels * bits / 8;
  return Chunk("fmt ", Le16(tag) + Le16(channels) + Le32(44100) + Le32(44100 * align) + Le16(uint16_t(align)) +
                           Le16(bits) + extra);
}

// The 22 extension bytes of WAVE_FORMAT_EXTENSIBLE with the given subformat tag.
std::string Extension(uint16_t subTag) {
  // 22 counts what follows it: valid bits (2), channel mask (4), subformat tag (2) and the other
  // 14 GUID bytes. The valid bits stay 24 whatever width Fmt is given.
  return Le16(22) + Le16(24) + Le32(0) + Le16(subTag) +
         std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
}

// Every supported format survives a write and a read unchanged.
TEST(WaveFile, WriteThenReadKeepsFormatAndSamples) {
  qxtest::TTempDir dir;
  const TWaveFormat formats[] = {{8000, 1, 8, false}, {44100, 2, 16, false}, {48000, 6, 24, false},
                                 {96000, 2, 32, false}, {44100, 3, 32, true}};
  for (const TWaveFormat& format : formats) {
    // 101 frames make the 8-bit mono case an odd 101 bytes, so its pad byte must not come back as
    // a sample.
    std::vector<uint8_t> samples(format.BlockAlign() * 101);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 7 + 3);
    const std::string file = dir.File("out.wav");
    ASSERT_TRUE(qx::WriteWaveFile(file, format, samples.data(), samples.size()));
    TWaveData wave;
    std::string error;
    ASSERT_TRUE(qx::ReadWaveFile(file, wave, error)) << error;
    EXPECT_EQ(wave.Format.SampleRate, format.SampleRate);
    EXPECT_EQ(wave.Format.Channels, format.Channels);
    EXPECT_EQ(wave.Format.BitsPerSample, format.BitsPerSample);
    EXPECT_EQ(wave.Format.IsFloat, format.IsFloat);
    EXPECT_EQ(wave.Samples, samples);
  }
}

// What the reader accepts and refuses, and how it treats sizes that lie.
TEST(WaveFile, ReaderAcceptsSupportedFormatsAndRefusesTheRest) {
  // 12 bytes are whole frames in each accepted row that uses them: three of 4 bytes, or two of 6
  // for 24-bit stereo.
  const std::string frames = std::string(12, '\x01');
  const struct {
    std::string Bytes;
    bool Ok;
    size_t SampleBytes;
    bool IsFloat;
  } cases[] = {
      {Riff(Fmt(1, 2, 16) + Chunk("data", frames)), true, 12, false},
      {Riff(Fmt(0xFFFE, 2, 24, Extension(1)) + Chunk("data", frames)), true, 12, false},
      {Riff(Fmt(0xFFFE, 1, 32, Extension(3)) + Chunk("data", frames)), true, 12, true},
      {Riff(Fmt(3, 1, 32) + Chunk("LIST", "odd") + Chunk("data", frames)), true, 12, true},
      // A data chunk that claims more than the file holds keeps whole frames.
      {Riff(Fmt(1, 2, 16)) + "data" + Le32(0xFFFFFFFF) + std::string(11, '\x02'), true, 8, false},
      {Riff(Fmt(0xFFFE, 2, 16, Extension(0x55)) + Chunk("data", frames)), false, 0, false},
      {Riff(Fmt(0x55, 2, 16) + Chunk("data", frames)), false, 0, false},
      {Riff(Fmt(1, 2, 12) + Chunk("data", frames)), false, 0, false},
      {Riff(Fmt(3, 2, 16) + Chunk("data", frames)), false, 0, false},
      {Riff(Fmt(1, 0, 16) + Chunk("data", frames)), false, 0, false},
      {Riff(Chunk("data", frames) + Fmt(1, 2, 16)), false, 0, false},
      {Riff(Fmt(1, 2, 16)), false, 0, false},
      {Riff(Chunk("fmt ", "short") + Chunk("data", frames)), false, 0, false},
      {"RIFF" + Le32(4) + "AVI " + Fmt(1, 2, 16), false, 0, false},
      {"", false, 0, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    TWaveData wave;
    std::string error;
    EXPECT_EQ(qx::ParseWave(cases[i].Bytes, wave, error), cases[i].Ok) << i << ": " << error;
    EXPECT_EQ(wave.Samples.size(), cases[i].SampleBytes) << i;
    // A refused format must leave this false too, even in the row whose header carries the float
    // tag with 16 bits.
    EXPECT_EQ(wave.Format.IsFloat, cases[i].IsFloat) << i;
    if (!cases[i].Ok) {
      EXPECT_FALSE(error.empty()) << i;
    }
  }
}

// A recording written piece by piece equals the same samples written at once;
// an abandoned recording leaves nothing behind.
TEST(WaveFile, WriterCompletesTheHeaderOnCloseOnly) {
  qxtest::TTempDir dir;
  const TWaveFormat format{22050, 1, 16, false};
  std::vector<uint8_t> samples(1001);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i);
  // Leaves 1000 bytes, which are 500 whole 16-bit samples.
  samples.pop_back();
  ASSERT_TRUE(qx::WriteWaveFile(dir.File("whole.wav"), format, samples.data(), samples.size()));
  {
    qx::TQXWaveWriter writer;
    ASSERT_TRUE(writer.Open(dir.File("pieces.wav"), format));
    // 333 bytes end in the middle of a 16-bit sample, so the writer has to join pieces that are
    // not whole frames.
    ASSERT_TRUE(writer.Write(samples.data(), 333));
    ASSERT_TRUE(writer.Write(samples.data() + 333, samples.size() - 333));
    EXPECT_FALSE(std::filesystem::exists(dir.File("pieces.wav")));
    ASSERT_TRUE(writer.Close());
  }
  EXPECT_EQ(qxtest::ReadFile(dir.File("pieces.wav")), qxtest::ReadFile(dir.File("whole.wav")));
  {
    qx::TQXWaveWriter writer;
    ASSERT_TRUE(writer.Open(dir.File("abandoned.wav"), format));
    // There is no Close here: leaving the scope destroys the writer, which has to discard the
    // recording.
    writer.Write(samples.data(), 10);
  }
  // Counts every entry, so a leftover under any name fails the test; only whole.wav and pieces.wav
  // may remain.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

}  // namespace
