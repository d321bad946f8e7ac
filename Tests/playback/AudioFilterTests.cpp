// The audio filter's logic driven directly: type acceptance, the format
// record and its callback, the per-buffer chain (callback length, time
// shift), the history and the samples now playing, pass-through.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "QXAudioFilter.h"

namespace qx {
namespace {

// Builds the one input type that the tests here vary. Rate, channels and bits go in unchecked, so
// impossible formats can be made too.
TAMMediaType AudioType(uint32_t rate, uint16_t channels, uint16_t bits, uint16_t tag = WAVE_FORMAT_PCM,
                       TGUID subtype = guids::MEDIASUBTYPE_PCM) {
  TWaveFormatEx wave;
  wave.Tag = tag;
  wave.Channels = channels;
  wave.SamplesPerSec = rate;
  wave.BitsPerSample = bits;
  // Reduced modulo 65536: 62000 channels of 24 bits need 186000 bytes per frame, and 54928 is
  // stored.
  wave.BlockAlign = static_cast<uint16_t>(channels * bits / 8);
  wave.AvgBytesPerSec = rate * wave.BlockAlign;
  return {guids::MEDIATYPE_Audio, subtype, true, false, wave.BlockAlign, guids::FORMAT_WaveFormatEx,
          WaveFormatBlock(wave)};
}

// Counts each kind of call and copies the last format, so a test can check after the fact what the
// filter reported and how often.
struct TRecordingCallBack : IQXAudioFilterPCMCallBack {
  // A negative value leaves the length as it came; 0 is a real length and would empty the buffer.
  int32_t ShortenTo = -1;
  int Buffers = 0, Formats = 0, Flushes = 0;
  TQXAudioFormat LastFormat;
  HRESULT ProcessPCM(uint8_t*, int32_t bytes, int32_t* newBytes, const TQXAudioFormat*) override {
    ++Buffers;
    *newBytes = ShortenTo >= 0 ? ShortenTo : bytes;
    return S_OK;
  }
  HRESULT FormatChanged(const TQXAudioFormat* format) override {
    ++Formats;
    LastFormat = *format;
    return S_OK;
  }
  HRESULT Flush() override {
    ++Flushes;
    return S_OK;
  }
};

// Each refused variant differs from an acceptable type, so the code returned can be put down to
// what was changed: major type, subtype or format block.
TEST(AudioFilterTypes, AcceptsOrRefusesWithTheirCodes) {
  TQXAudioFilter filter;
  TAMMediaType video = AudioType(44100, 2, 16);
  video.MajorType = guids::MEDIATYPE_Video;
  TAMMediaType mp3 = AudioType(44100, 2, 16, 0x55, WaveFormatSubtype(0x55));
  TAMMediaType noFormat = AudioType(44100, 2, 16);
  noFormat.FormatType = guids::FORMAT_VideoInfo;
  TAMMediaType shortBlock = AudioType(44100, 2, 16);
  // Ten bytes end before BlockAlign and BitsPerSample; the fields up to there take 16.
  shortBlock.Format.resize(10);
  // The neighbouring cases mark both limits from each side. By data rate, 768000 * 8 * 4 =
  // 24,576,000 bytes a second passes and nine channels, 27,648,000, do not. By channels, 64 pass
  // and 65 do not, though 8000 * 130 bytes a second is a low rate.
  const std::pair<TAMMediaType, HRESULT> cases[] = {
      {video, VFW_E_INVALIDMEDIATYPE},
      {mp3, VFW_E_INVALIDSUBTYPE},
      {noFormat, VFW_E_TYPE_NOT_ACCEPTED},
      {shortBlock, VFW_E_TYPE_NOT_ACCEPTED},
      {AudioType(44100, 2, 20), VFW_E_TYPE_NOT_ACCEPTED},
      {AudioType(44100, 0, 16), VFW_E_TYPE_NOT_ACCEPTED},
      {AudioType(44100, 2, 24), S_OK},
      // The history holds seconds of the stream, so its data rate must be one a
      // stream can have: caps with rate -1 arrive as 2^32 - 1.
      {AudioType(0xFFFFFFFF, 6, 24), VFW_E_TYPE_NOT_ACCEPTED},
      {AudioType(768000, 9, 32), VFW_E_TYPE_NOT_ACCEPTED},
      {AudioType(768000, 8, 32), S_OK},
      // The buffers per channel too: a low rate does not make 62 000 channels real.
      {AudioType(1, 62000, 24), VFW_E_TYPE_NOT_ACCEPTED},
      {AudioType(8000, 65, 16), VFW_E_TYPE_NOT_ACCEPTED},
      {AudioType(8000, 64, 16), S_OK},
  };
  for (const auto& [type, expected] : cases) EXPECT_EQ(filter.CheckInputType(type), expected);
  EXPECT_EQ(filter.CheckTransform(AudioType(44100, 2, 20)), S_OK);  // stops before the wave format
}

// Accepting a type through CheckInputType is what updates the record, and the call-back hears of
// it only when the record differs from the one before.
TEST(AudioFilterTypes, FormatRecordFollowsTheAcceptedType) {
  TQXAudioFilter filter;
  auto callBack = std::make_shared<TRecordingCallBack>();
  filter.SetPCMCallBack(callBack);
  const TQXAudioFormat* format = nullptr;
  ASSERT_EQ(filter.CheckInputType(AudioType(48000, 2, 16)), S_OK);
  // Fetched once: the later checks read IsAC3 and IsDTS through this same pointer, so the filter
  // must update its record in place and keep its address.
  filter.GetFormat(&format);
  EXPECT_EQ(*format, (TQXAudioFormat{0, 48000, 2, 16, 0, 0, 0}));
  EXPECT_EQ(filter.CheckInputType(AudioType(48000, 2, 16)), S_OK);
  EXPECT_EQ(callBack->Formats, 1);  // unchanged record: no second report

  // A rate of 0 is accepted and enters the record as 44100.
  ASSERT_EQ(filter.CheckInputType(AudioType(0, 1, 32, WAVE_FORMAT_IEEE_FLOAT, guids::MEDIASUBTYPE_IEEE_FLOAT)), S_OK);
  EXPECT_EQ(callBack->Formats, 2);
  EXPECT_EQ(callBack->LastFormat, (TQXAudioFormat{0, 44100, 1, 32, QXTrue, 0, 0}));
  ASSERT_EQ(filter.CheckInputType(AudioType(48000, 2, 16, WAVE_FORMAT_DOLBY_AC3, WaveFormatSubtype(0x2000))), S_OK);
  EXPECT_EQ(format->IsAC3, QXTrue);
  // The subtype says PCM here, so DTS has to be recognised by the wave format's tag. The AC-3 flag
  // of the previous type must be cleared as well.
  ASSERT_EQ(filter.CheckInputType(AudioType(48000, 2, 16, WAVE_FORMAT_DTS, guids::MEDIASUBTYPE_PCM)), S_OK);
  EXPECT_EQ(format->IsDTS, QXTrue);
  EXPECT_EQ(format->IsAC3, QXFalse);
}

TEST(AudioFilterChain, CallBackLengthAndDelayMoveTheTimes) {
  TQXAudioFilter filter;
  auto callBack = std::make_shared<TRecordingCallBack>();
  ASSERT_EQ(filter.CheckInputType(AudioType(44100, 2, 16)), S_OK);
  filter.SetPCMCallBack(callBack);
  // 17640 bytes are 4410 frames of 4 bytes, 0.1 s at 44100 Hz, which matches the time stamps in
  // nanoseconds below.
  std::vector<uint8_t> data(17640);
  TAudioSample sample{data.data(), 17640, true, 1'000'000'000, 1'100'000'000};
  callBack->ShortenTo = 8820;
  ASSERT_EQ(filter.Transform(sample), S_OK);
  EXPECT_EQ(sample.Length, 8820);
  EXPECT_EQ(sample.Stop - sample.Start, 50'000'000);  // 50 ms

  callBack->ShortenTo = -1;
  // The delay is in milliseconds, and a negative one makes the sound earlier: 1.0 s becomes 0.5 s.
  filter.SetDelay(-500);
  TAudioSample shifted{data.data(), 17640, true, 1'000'000'000, 1'100'000'000};
  ASSERT_EQ(filter.Transform(shifted), S_OK);
  EXPECT_EQ(shifted.Start, 500'000'000);
  EXPECT_EQ(shifted.Stop, 600'000'000);

  // What would play before time zero is cut off at the front, whole frames.
  TAudioSample early{data.data(), 17640, true, 450'000'000, 550'000'000};
  // Shifted by -500 ms the sample would run from -50 to 50 ms. The 50 ms before zero are 2205
  // frames, or 8820 bytes, which go into Skip, and the other 8820 remain as Length.
  ASSERT_EQ(filter.Transform(early), S_OK);
  EXPECT_EQ(early.Start, 0);
  EXPECT_EQ(early.Skip, 8820);
  EXPECT_EQ(early.Length, 8820);
  // This one would end at -400 ms, so nothing of it is left to play. It is marked with Drop, while
  // Transform still reports success.
  TAudioSample gone{data.data(), 17640, true, 0, 100'000'000};
  ASSERT_EQ(filter.Transform(gone), S_OK);
  EXPECT_TRUE(gone.Drop);

  // Earlier shifts must not linger: with the delay back at 0, the stamps pass unchanged.
  filter.SetDelay(0);
  TAudioSample untouched{data.data(), 17640, true, 1'000'000'000, 1'100'000'000};
  ASSERT_EQ(filter.Transform(untouched), S_OK);
  EXPECT_EQ(untouched.Start, 1'000'000'000);
}

TEST(AudioFilterChain, CompressedStreamsPassThroughUntouched) {
  TQXAudioFilter filter;
  auto callBack = std::make_shared<TRecordingCallBack>();
  filter.SetPCMCallBack(callBack);
  ASSERT_EQ(filter.CheckInputType(AudioType(48000, 2, 16, WAVE_FORMAT_DOLBY_AC3, WaveFormatSubtype(0x2000))), S_OK);
  filter.SetEQEnabled(QXTrue);
  // On PCM this level gives silence, so a compressed stream treated as samples by mistake could
  // not come out equal to its original.
  filter.SetPreAmp(0);
  // With a clock at 0 and the filter running, a PCM sample starting at 0 could be served. The
  // S_FALSE at the end therefore comes from the stream being compressed.
  filter.SetClock([](int64_t& now) {
    now = 0;
    return true;
  });
  filter.Run();
  std::vector<uint8_t> data(1536), original(1536);
  for (size_t i = 0; i < data.size(); ++i) data[i] = original[i] = static_cast<uint8_t>(i * 7);
  // The 32 ms are 1536 frames at 48 kHz. Read as 16-bit stereo, the same 1536 bytes would last
  // only 8 ms, so length and times do not agree as they do for PCM.
  TAudioSample sample{data.data(), 1536, true, 0, 32'000'000};
  ASSERT_EQ(filter.Transform(sample), S_OK);
  EXPECT_EQ(data, original);
  EXPECT_EQ(callBack->Buffers, 0);
  const uint8_t* buffer = nullptr;
  int32_t bytes = 0;
  const TQXAudioFormat* format = nullptr;
  EXPECT_EQ(filter.GetPlayingPCM(&buffer, &bytes, &format), S_FALSE);
}

// 16-bit mono samples whose value is their frame number (wrapping at 32768).
std::vector<uint8_t> NumberedFrames(int first, int count) {
  std::vector<uint8_t> data(static_cast<size_t>(count) * 2);
  for (int i = 0; i < count; ++i) {
    // The wrap keeps values from 0 to 32767: frame 39200 is stored as 6432.
    const int16_t value = static_cast<int16_t>((first + i) % 32768);
    std::memcpy(&data[static_cast<size_t>(i) * 2], &value, 2);
  }
  return data;
}

int16_t FirstSample(const uint8_t* buffer) {
  int16_t value;
  // Copied because a byte pointer need not be aligned for a 16-bit read.
  std::memcpy(&value, buffer, 2);
  return value;
}

// A filter on 16-bit mono at 8 kHz whose clock reads Now.
void StartMono8000(TQXAudioFilter& filter, int64_t& now) {
  // The clock holds a reference, so a test moves time by assigning to its own variable, which must
  // live as long as the clock may be read.
  filter.SetClock([&now](int64_t& t) {
    t = now;
    return true;
  });
  // A failed ASSERT leaves only this helper, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  ASSERT_EQ(filter.CheckInputType(AudioType(8000, 1, 16)), S_OK);
}

TEST(AudioFilterHistory, ServesTheSamplesPlayingNow) {
  TQXAudioFilter filter;
  int64_t now = 0;
  ASSERT_NO_FATAL_FAILURE(StartMono8000(filter, now));
  filter.StartStreaming();
  const uint8_t* buffer = nullptr;
  int32_t bytes = 0;
  const TQXAudioFormat* format = nullptr;
  // Five seconds in buffers of 0.1 s: the first second falls out of the ring.
  for (int i = 0; i < 50; ++i) {
    // Buffer i starts at frame i * 800, so a sample's value tells its time: 800 frames are 0.1 s
    // and 1600 bytes.
    std::vector<uint8_t> data = NumberedFrames(i * 800, 800);
    TAudioSample sample{data.data(), 1600, true, i * 100'000'000LL, (i + 1) * 100'000'000LL};
    ASSERT_EQ(filter.Transform(sample), S_OK);
  }
  now = 2'500'000'000;
  EXPECT_EQ(filter.GetPlayingPCM(&buffer, &bytes, &format), S_FALSE);  // not running
  filter.Run();
  ASSERT_EQ(filter.GetPlayingPCM(&buffer, &bytes, &format), S_OK);
  EXPECT_EQ(bytes, PlayingFrames * 2);
  // 2.5 s * 8000 = frame 20000, still below the wrap.
  EXPECT_EQ(FirstSample(buffer), 20000);
  EXPECT_EQ(format->SampleRate, 8000);
  now = 4'900'000'000;
  ASSERT_EQ(filter.GetPlayingPCM(&buffer, &bytes, &format), S_OK);
  EXPECT_EQ(FirstSample(buffer), 39200 % 32768);
  // 1600 bytes on from 4.9 s is 5.0 s, where the stream held ends. The block keeps its full size
  // and is filled up with silence.
  EXPECT_EQ(FirstSample(buffer + 1600), 0);  // nothing held beyond the end
  now = 500'000'000;
  EXPECT_EQ(filter.GetPlayingPCM(&buffer, &bytes, &format), S_FALSE);  // already gone
  now = 5'100'000'000;
  EXPECT_EQ(filter.GetPlayingPCM(&buffer, &bytes, &format), S_FALSE);

  // 4.0 s lies within what is held, so only the flush can explain the refusals that follow.
  now = 4'000'000'000;
  filter.BeginFlush();
  EXPECT_EQ(filter.GetPlayingPCM(&buffer, &bytes, &format), S_FALSE);
  filter.EndFlush();
  EXPECT_EQ(filter.GetPlayingPCM(&buffer, &bytes, &format), S_FALSE);  // the flush emptied it
  // Buffering switched off is told apart from having no samples for now: E_NOTIMPL instead of
  // S_FALSE.
  filter.SetBuffering(QXFalse);
  EXPECT_EQ(filter.GetPlayingPCM(&buffer, &bytes, &format), E_NOTIMPL);
}

TEST(AudioFilterHistory, EndOfStreamEndsTheServing) {
  TQXAudioFilter filter;
  int64_t now = 0;
  ASSERT_NO_FATAL_FAILURE(StartMono8000(filter, now));
  filter.Run();
  std::vector<uint8_t> data = NumberedFrames(0, 8000);
  TAudioSample sample{data.data(), 16000, true, 0, 1'000'000'000};
  ASSERT_EQ(filter.Transform(sample), S_OK);
  // What is already held stays available after the end of the stream, as the sound at 0.9 s has
  // still to be heard.
  filter.EndOfStream();
  const uint8_t* buffer = nullptr;
  int32_t bytes = 0;
  const TQXAudioFormat* format = nullptr;
  now = 900'000'000;
  EXPECT_EQ(filter.GetPlayingPCM(&buffer, &bytes, &format), S_OK);
  // The end is exclusive: the sample covers 0 to 1.0 s, and exactly 1.0 s is no longer served.
  now = 1'000'000'000;
  EXPECT_EQ(filter.GetPlayingPCM(&buffer, &bytes, &format), S_FALSE);
}

TEST(AudioFilterSettings, InterfaceKeepsItsValues) {
  TQXAudioFilter filter;
  int32_t value = 0;
  uint16_t level = 0;
  filter.GetPreAmp(&level);
  EXPECT_EQ(level, 10000);
  // Only the low 16 bits are kept, so 0x12345 reads back as 0x2345.
  filter.SetPreAmp(0x12345);
  filter.GetPreAmp(&level);
  EXPECT_EQ(level, 0x2345);
  const int8_t bands[10] = {100, -100, 0, 50, 0, 0, 0, 0, 0, 25};
  filter.SetEQBands(bands);
  int8_t back[10] = {};
  filter.GetEQBands(back);
  EXPECT_EQ(std::vector<int8_t>(back, back + 10), std::vector<int8_t>(bands, bands + 10));
  filter.GetStreamSwitching(&value);
  EXPECT_EQ(value, QXTrue);
  // Any non-zero value must not come back as given: 5 is read back as QXTrue.
  filter.SetEQEnabled(5);
  filter.GetEQEnabled(&value);
  EXPECT_EQ(value, QXTrue);
  filter.SetDelay(-250);
  filter.GetDelay(&value);
  EXPECT_EQ(value, -250);
}

}  // namespace
}  // namespace qx
