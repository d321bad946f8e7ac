/*
 * Finds the first believable MPEG audio frame in a file and derives the stream's format, bit rate,
 * frame count and duration from it. Read skips the ID3v2 tags, loads one block and slides through
 * it until a header is confirmed by a second one; if a full block yields nothing, one more block
 * is tried from elsewhere in the file. The confirmed frame and any Xing, Info or VBRI header in it
 * then feed FillFromFrame. The tables hold zeros for unusable ids, so the arithmetic relies on the
 * header test having come first.
 */
#include "QXMPEGAudioTag.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "QXFiles.h"
#include "QXTagUtils.h"

namespace qx {

namespace {

constexpr size_t kBlockSize = 3458;
// Half the block, which leaves room behind a late candidate for its frame and the header after it.
constexpr size_t kLastSearchPosition = 1729;

// These four tables are indexed by the raw header bits. The "?" entries and the "Unknown" emphasis
// keep the positions aligned, as IsFrameHeader rejects those ids.
constexpr const char* kVersionText[] = {"MPEG 2.5", "MPEG ?", "MPEG 2", "MPEG 1"};
constexpr const char* kLayerText[] = {"Layer ?", "Layer III", "Layer II", "Layer I"};
constexpr const char* kModeText[] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono", "Unknown"};
constexpr const char* kEmphasisText[] = {"None", "50/15 ms", "Unknown", "CCIT J.17"};

// kbit/s by [MPEG-1 ? 0 : 1][layer id][bit rate id].
constexpr uint16_t kBitRates[2][4][16] = {
    {{},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0}},
    {{},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0}},
};

// Hz by [version id][sample rate id].
constexpr uint16_t kSampleRates[4][4] = {
    {11025, 12000, 8000, 0}, {}, {22050, 24000, 16000, 0}, {44100, 48000, 32000, 0}};

// Besides the 11 sync bits, this rejects the reserved version, layer, sample rate and emphasis ids
// and bit rate ids 0 and 15. FrameSize and FillFromFrame divide by table values that would be 0
// for some of these.
bool IsFrameHeader(const unsigned char* b) {
  return b[0] == 0xFF && b[1] >= 0xE0 && ((b[1] >> 3) & 3) != 1 && ((b[1] >> 1) & 3) != 0 && b[2] < 0xF0 &&
         b[2] > 0x0F && ((b[2] >> 2) & 3) != 3 && (b[3] & 3) != 2;
}

void DecodeHeader(const unsigned char* b, TMPEGFrameData& frame) {
  std::copy(b, b + 4, frame.Data.begin());
  frame.VersionID = (b[1] >> 3) & 3;
  frame.LayerID = (b[1] >> 1) & 3;
  frame.ProtectionBit = !(b[1] & 1);
  frame.BitRateID = b[2] >> 4;
  frame.SampleRateID = (b[2] >> 2) & 3;
  frame.PaddingBit = (b[2] >> 1) & 1;
  frame.PrivateBit = b[2] & 1;
  frame.ModeID = b[3] >> 6;
  frame.ModeExtensionID = (b[3] >> 4) & 3;
  frame.CopyrightBit = (b[3] >> 3) & 1;
  frame.OriginalBit = (b[3] >> 2) & 1;
  frame.EmphasisID = b[3] & 3;
}

uint16_t TableBitRate(const TMPEGFrameData& f) { return kBitRates[f.VersionID == 3 ? 0 : 1][f.LayerID][f.BitRateID]; }
uint16_t TableSampleRate(const TMPEGFrameData& f) { return kSampleRates[f.VersionID][f.SampleRateID]; }

// Bytes per frame per (bit rate / sample rate): samples per frame / 8.
int Coefficient(const TMPEGFrameData& f) {
  if (f.LayerID == 3) return 48;
  return f.VersionID == 3 || f.LayerID == 2 ? 144 : 72;
}

int PaddingSize(const TMPEGFrameData& f) { return f.PaddingBit ? (f.LayerID == 3 ? 4 : 1) : 0; }

// MPEG-1 Layer III at 128 kbit/s and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes, or 418 with
// padding.
uint16_t FrameSize(const TMPEGFrameData& f) {
  const int64_t bytes = int64_t(Coefficient(f)) * TableBitRate(f) * 1000 / TableSampleRate(f);
  return static_cast<uint16_t>(bytes + PaddingSize(f));
}

// Counted from the frame header: its 4 bytes plus the Layer III side information of 32, 17 or 9
// bytes.
int XingOffset(const TMPEGFrameData& f) {
  const bool mono = f.ModeID == 3;
  if (f.VersionID == 3) return mono ? 21 : 36;
  return mono ? 13 : 21;
}

// Reads up to 128 bytes from at, without a bounds check. The latest candidate keeps this inside
// the block: 1729 + 36 + 128 = 1893. Without a known signature vbr stays as it was.
void ReadVBRHeader(const unsigned char* block, size_t at, TMPEGVBRData& vbr) {
  const unsigned char* p = block + at;
  // LAME writes its "Info" header, the same layout, into constant bit rate files.
  if (std::memcmp(p, "Xing", 4) == 0 || std::memcmp(p, "Info", 4) == 0) {
    vbr = {true, std::string(reinterpret_cast<const char*>(p), 4), int32_t(ReadBE32(p + 8)), int32_t(ReadBE32(p + 12)), p[119],
           std::string(TrimText(TextFromUnknownEncoding(UpToZero(std::string_view(
               reinterpret_cast<const char*>(p + 120), 8)))))};
  } else if (std::memcmp(p, "VBRI", 4) == 0) {
    vbr = {true, "VBRI", int32_t(ReadBE32(p + 14)), int32_t(ReadBE32(p + 10)), p[9], {}};
  }
}

// Slides over the first half of the block for a frame header followed by
// another one where the first frame ends.
bool SearchFrame(const unsigned char* block, TMPEGFrameData& frame, TMPEGVBRData& vbr) {
  for (size_t at = 0; at <= kLastSearchPosition; ++at) {
    if (!IsFrameHeader(block + at)) continue;
    DecodeHeader(block + at, frame);
    const size_t size = FrameSize(frame);
    // Sync bits also turn up by chance in other data, so a candidate counts only if the next
    // header lies wholly inside the block and is valid too.
    if (at + size + 4 > kBlockSize || !IsFrameHeader(block + at + size)) continue;
    frame.Found = true;
    frame.Position = int32_t(at);
    frame.Size = uint16_t(size);
    ReadVBRHeader(block, at + size_t(XingOffset(frame)), vbr);
    return true;
  }
  return false;
}

// Clamps before converting: hostile headers give absurd values.
template <typename T>
T RoundTo(double value) {
  // Written as a negation so that NaN also gives 0.
  if (!(value > 0)) return 0;
  value = std::nearbyint(value);  // halves to even
  return value >= double(std::numeric_limits<T>::max()) ? std::numeric_limits<T>::max() : T(value);
}

}  // namespace

// The tags are built from the member FileName, since the parameter has been moved from by then;
// FileName must stay declared before them.
TQXMPEGAudioTag::TQXMPEGAudioTag(std::string fileName)
    : FileName(std::move(fileName)), ID3v1(FileName), ID3v2(FileName) {
  Read();
}

// Leaves ID3v1 and ID3v2 alone; Read does not reload them either.
void TQXMPEGAudioTag::Reset() {
  FileLength = 0;
  VBR = {};
  Frame = {};
  Version.clear(), Layer.clear(), ChannelMode.clear(), Emphasis.clear();
  BitRate = SampleRate = 0;
  Frames = Duration = 0;
}

bool TQXMPEGAudioTag::Read() {
  Reset();
  TQXFile file(FileName, false, fmReadDenyWrite);
  if (!file.Opened()) return false;
  FileLength = file.Size();
  const int64_t id3v2Size = ID3v2TagsEnd(file);
  unsigned char block[kBlockSize + 4] = {};  // four zero bytes stop a header test at the end
  if (file.Seek(id3v2Size)) file.Read(block, kBlockSize);
  bool found = SearchFrame(block, Frame, VBR);
  if (!found && file.BytesMoved() == kBlockSize) {
    // A short second read must not leave bytes of the first block behind it.
    std::fill(std::begin(block), std::end(block), 0);
    if (file.Seek((FileLength - id3v2Size) / 2)) file.Read(block, kBlockSize);
    found = SearchFrame(block, Frame, VBR);
  }
  if (!found) {
    // The search may have left a rejected candidate's fields in Frame. Only the file length is
    // restored afterwards.
    Reset();
    FileLength = file.Size();
    return false;
  }
  FillFromFrame(id3v2Size);
  return true;
}

void TQXMPEGAudioTag::FillFromFrame(int64_t id3v2Size) {
  Version = kVersionText[Frame.VersionID];
  Layer = kLayerText[Frame.LayerID];
  ChannelMode = kModeText[Frame.ModeID];
  Emphasis = kEmphasisText[Frame.EmphasisID];
  SampleRate = TableSampleRate(Frame);
  const int coefficient = Coefficient(Frame);
  const int64_t audioSize = FileLength - id3v2Size - (ID3v1.Exists() ? 128 : 0);
  const int64_t audioBytes = std::max<int64_t>(0, audioSize - Frame.Position);
  const bool vbr = VBR.Found && VBR.Frames > 0;
  double seconds;
  if (vbr) {
    Frames = VBR.Frames;
    const double bytesPerFrame = double(VBR.Bytes) / VBR.Frames;
    // With 1000 frames, 417959 bytes, no padding and 44100 Hz, MPEG-1 Layer III gives 417.959 *
    // 44100 / 144 / 1000, rounded to 128 kbit/s.
    BitRate = RoundTo<uint16_t>((bytesPerFrame - PaddingSize(Frame)) * SampleRate / coefficient / 1000);
    // The product wraps like the 32-bit integer it always was.
    const auto samples = int32_t(uint32_t(coefficient) * uint32_t(VBR.Frames) * 8u);
    seconds = double(samples) / SampleRate;
  } else {
    Frames = VBR.Found ? VBR.Frames : RoundTo<int32_t>(double(audioBytes / Frame.Size));
    BitRate = TableBitRate(Frame);
    // 4000000 bytes at 128 kbit/s give 250 seconds.
    seconds = double(audioBytes) / BitRate / 1000 * 8;
  }
  Duration = RoundTo<int32_t>(seconds * 1000);
}

}  // namespace qx
