/*
 * Equalises the audio passing through a GStreamer element, offers it to a callback, shifts it in
 * time, and keeps the last seconds so that a caller can fetch the samples being heard now. A
 * format must be accepted by CheckInputType before buffers reach Transform, which stores its
 * result in TAudioHistory; GetPlayingPCM looks that up by the pipeline's clock. With stream
 * switching, request pads feed the element's own sink pad one stream at a time, and Enable changes
 * which. Locks are taken in the order FSwitchLock, FLock, FHistoryLock.
 */
#include "QXAudioFilter.h"

#include <gst/base/gstbasetransform.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qx {

namespace {

constexpr int64_t kNsPerMs = 1000000;
constexpr double kNsPerSecond = 1e9;
// A buffer further than this from where the history ends starts it afresh.
constexpr double kHistoryGapNs = 100e6;

// A null subtype passes too; CheckInputType then judges the stream by its wave format alone.
bool IsAcceptedSubtype(const TGUID& subtype) {
  // Besides PCM, float and AC-3 over S/PDIF, GStreamer hands compressed AC-3
  // and DTS for pass-through under their own wave-format tags.
  return subtype == guids::MEDIASUBTYPE_PCM || subtype == guids::MEDIASUBTYPE_IEEE_FLOAT ||
         subtype == guids::MEDIASUBTYPE_DOLBY_AC3_SPDIF || subtype == WaveFormatSubtype(WAVE_FORMAT_DOLBY_AC3) ||
         subtype == WaveFormatSubtype(WAVE_FORMAT_DTS) || subtype.IsNull();
}

// Float samples can be announced in three places: the media subtype, the plain wave tag, or the
// sub-format of an extensible header. One of them is enough.
bool IsFloatFormat(const TAMMediaType& type, const TWaveFormatEx& wave) {
  return type.SubType == guids::MEDIASUBTYPE_IEEE_FLOAT || wave.Tag == WAVE_FORMAT_IEEE_FLOAT ||
         (wave.Tag == WAVE_FORMAT_EXTENSIBLE && wave.SubFormat == guids::KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
}

// The history keeps HistorySeconds of the stream, so a format's data rate
// sizes it: beyond eight 32-bit channels at 768 kHz (more than any real
// stream) a damaged or hostile header would make it take gigabytes.
constexpr uint64_t kMaxBytesPerSecond = uint64_t{768000} * 8 * 4;

// Duration of one byte of sound. 8000 Hz, mono, 16 bits gives 1e9 / 8000 / 1 / 2 = 62500 ns. The
// result is 0 while no usable format is set, so callers must not divide by it unchecked.
double NsPerByte(const TQXAudioFormat& f) {
  const int bytes = f.BitsPerSample / 8;
  if (f.SampleRate <= 0 || f.Channels <= 0 || bytes <= 0) return 0;
  return kNsPerSecond / f.SampleRate / f.Channels / bytes;
}

}  // namespace

// --- History ----------------------------------------------------------------

void TAudioHistory::Size(int sampleRate, int channels, int bytesPerSample) {
  // Bytes of one frame, that is, one sample of each channel: 2 channels of 2 bytes make 4.
  const size_t blockAlign = static_cast<size_t>(channels) * bytesPerSample;
  const size_t capacity = static_cast<size_t>(sampleRate) * blockAlign * HistorySeconds;
  // The ring is allocated again only when its size or frame width changes; in either case the old
  // contents are forgotten by the Clear below.
  if (capacity != FRing.size() || blockAlign != FBlockAlign) {
    FRing.assign(capacity, 0);
    // At least 1, because Copy takes a remainder by it.
    FBlockAlign = std::max<size_t>(blockAlign, 1);
  }
  // An empty ring gets 0 here, which makes Copy refuse each request.
  FNsPerByte = capacity ? kNsPerSecond / sampleRate / static_cast<double>(blockAlign) : 0;
  Clear();
}

// Forgets the contents but keeps the memory. Without a base time the next Store takes its own
// start as the new base.
void TAudioHistory::Clear() {
  FStart = 0;
  FFill = 0;
  FHasBase = false;
}

// FBaseTime is the running time of the oldest byte held, at FStart, so the end lies FFill bytes
// later. Store and Copy rely on this relation, and whatever moves FStart must move FBaseTime with
// it.
int64_t TAudioHistory::EndTime() const { return static_cast<int64_t>(FBaseTime + FFill * FNsPerByte); }

void TAudioHistory::Store(const uint8_t* data, size_t bytes, int64_t runningStart) {
  const size_t capacity = FRing.size();
  if (!capacity || !bytes) return;
  // Small differences between a buffer's time and the expected end are ignored and the bytes are
  // simply appended, so rounded timestamps do not break the history. Beyond 100 ms either way the
  // old samples no longer belong to the same stretch of time.
  if (!FHasBase || std::abs(runningStart - (FBaseTime + FFill * FNsPerByte)) > kHistoryGapNs) {
    Clear();
    FBaseTime = static_cast<double>(runningStart);
    FHasBase = true;
  }
  // A buffer that fills the ring by itself replaces everything, and only its last part is kept.
  // The new oldest byte comes after all that was held plus the skipped front, hence the base moves
  // by FFill + skipped.
  if (bytes >= capacity) {
    const size_t skipped = bytes - capacity;
    std::memcpy(FRing.data(), data + skipped, capacity);
    FBaseTime += (FFill + skipped) * FNsPerByte;
    FStart = 0;
    FFill = capacity;
    return;
  }
  // The write goes in two pieces when it crosses the end of the ring. With capacity 100, FStart
  // 70, FFill 20 and 30 new bytes, it starts at 90, puts 10 bytes there and 20 at the front.
  size_t at = (FStart + FFill) % capacity;
  const size_t first = std::min(bytes, capacity - at);
  std::memcpy(FRing.data() + at, data, first);
  std::memcpy(FRing.data(), data + first, bytes - first);
  // The write has run over the oldest bytes. In the same example 20 + 30 fits into 100 and only
  // FFill grows; with FFill 90 instead, 20 bytes would be dropped and both FStart and FBaseTime
  // would advance by them.
  if (FFill + bytes > capacity) {
    const size_t dropped = FFill + bytes - capacity;
    FStart = (FStart + dropped) % capacity;
    FBaseTime += dropped * FNsPerByte;
    FFill = capacity;
  } else {
    FFill += bytes;
  }
}

bool TAudioHistory::Copy(int64_t t, std::vector<uint8_t>& out) const {
  // Times before the oldest byte have no answer, and the check also keeps the subtraction below
  // from going negative before it becomes an unsigned offset.
  if (!FHasBase || FNsPerByte <= 0 || t < FBaseTime) return false;
  size_t offset = static_cast<size_t>((t - FBaseTime) / FNsPerByte);
  // Rounded down to a whole frame, or the channels would be read out of step: with 4-byte frames
  // offset 1003 becomes 1000.
  offset -= offset % FBlockAlign;
  if (offset >= FFill) return false;
  const size_t capacity = FRing.size();
  const size_t wanted = FBlockAlign * PlayingFrames;
  // Near the end of the history fewer bytes may be held than wanted. The output still has its full
  // size, and the rest stays at the zeros assigned below.
  const size_t held = std::min(wanted, FFill - offset);
  out.assign(wanted, 0);
  const size_t at = (FStart + offset) % capacity;
  // Like the write in Store, the read may wrap round the end of the ring.
  const size_t first = std::min(held, capacity - at);
  std::memcpy(out.data(), FRing.data() + at, first);
  std::memcpy(out.data() + first, FRing.data(), held - first);
  return true;
}

// --- Filter -----------------------------------------------------------------

TQXAudioFilter::TQXAudioFilter() = default;

HRESULT TQXAudioFilter::SetPCMCallBack(std::shared_ptr<IQXAudioFilterPCMCallBack> callBack) {
  // Transform and BeginFlush copy the shared pointer under this lock and call through their copy,
  // so a callback replaced here lives on until a call already under way returns.
  std::lock_guard lock(FLock);
  FCallBack = std::move(callBack);
  return S_OK;
}

// Finds the samples for the clock's present running time. S_FALSE means there is nothing to show
// now, though the format is still filled in; E_NOTIMPL means buffering is off and the outputs are
// left untouched. The buffer and format handed out are members that the next call overwrites.
HRESULT TQXAudioFilter::GetPlayingPCM(const uint8_t** buffer, int32_t* bytes, const TQXAudioFormat** format) {
  if (!FBuffering) return E_NOTIMPL;
  std::lock_guard lock(FLock);
  *buffer = nullptr;
  *bytes = 0;
  // A copy, so that a format change on the streaming thread does not alter the record already
  // handed out until the next request.
  FPlayingFormat = FFormat;
  *format = &FPlayingFormat;
  int64_t now = 0;
  if (FFlushing || !FRunning || IsCompressed() || !FRunningTime || !FRunningTime(now)) return S_FALSE;
  std::lock_guard historyLock(FHistoryLock);
  // After the end of the stream the held samples are still served until the clock passes the last
  // of them, since the output plays on after the last buffer has gone through here.
  if (!FHistory.Allocated() || (FEndOfStream && now >= FEndTime)) return S_FALSE;
  if (!FHistory.Copy(now, FPlaying)) return S_FALSE;
  *buffer = FPlaying.data();
  *bytes = static_cast<int32_t>(FPlaying.size());
  return S_OK;
}

HRESULT TQXAudioFilter::GetDelay(int32_t* delay) {
  std::lock_guard lock(FLock);
  *delay = FDelay;
  return S_OK;
}

HRESULT TQXAudioFilter::SetDelay(int32_t delay) {
  std::lock_guard lock(FLock);
  // In milliseconds, positive for later and negative for earlier. Transform reads it for each
  // buffer, so a change applies from the next one.
  FDelay = delay;
  return S_OK;
}

HRESULT TQXAudioFilter::GetStreamSwitching(int32_t* enabled) {
  std::lock_guard lock(FLock);
  *enabled = QXBool(FStreamSwitching);
  return S_OK;
}

HRESULT TQXAudioFilter::SetStreamSwitching(int32_t enabled) {
  std::lock_guard lock(FLock);
  // Decides whether AddInput takes new streams and whether Info and Enable answer for them. Inputs
  // already added are kept when it is turned off.
  FStreamSwitching = enabled != 0;
  return S_OK;
}

HRESULT TQXAudioFilter::GetFormat(const TQXAudioFormat** format) {
  std::lock_guard lock(FLock);
  *format = &FFormat;
  return S_OK;
}

HRESULT TQXAudioFilter::GetPreAmp(uint16_t* level) {
  std::lock_guard lock(FLock);
  *level = FEQ.PreAmpLevel;
  return S_OK;
}

HRESULT TQXAudioFilter::SetPreAmp(uint32_t level) {
  std::lock_guard lock(FLock);
  // Only the low 16 bits are kept: 65537 is stored as 1.
  FEQ.PreAmpLevel = static_cast<uint16_t>(level & 0xFFFF);
  return S_OK;
}

HRESULT TQXAudioFilter::GetEQBands(int8_t* bands) {
  std::lock_guard lock(FLock);
  // The qualifier is needed: without it the name would find this method instead of the free
  // function. The caller's array must have room for all the values of a TEQBands.
  const TEQBands values = qx::GetEQBands(FEQ);
  std::copy(values.begin(), values.end(), bands);
  return S_OK;
}

HRESULT TQXAudioFilter::SetEQBands(const int8_t* bands) {
  std::lock_guard lock(FLock);
  TEQBands values;
  // Reads as many values as a TEQBands holds, so the caller's array must not be shorter.
  std::copy(bands, bands + values.size(), values.begin());
  qx::SetEQBands(FEQ, values);
  return S_OK;
}

HRESULT TQXAudioFilter::GetEQEnabled(int32_t* enabled) {
  std::lock_guard lock(FLock);
  *enabled = QXBool(FEQ.Enabled);
  return S_OK;
}

HRESULT TQXAudioFilter::SetEQEnabled(int32_t enabled) {
  std::lock_guard lock(FLock);
  FEQ.Enabled = enabled != 0;
  return S_OK;
}

HRESULT TQXAudioFilter::GetBuffering(int32_t* enabled) {
  *enabled = QXBool(FBuffering);
  return S_OK;
}

HRESULT TQXAudioFilter::SetBuffering(int32_t enabled) {
  // Allocates nothing here. The ring gets its size at the next CheckInputType or StartStreaming,
  // and while it has none Store returns at once.
  FBuffering = enabled != 0;
  return S_OK;
}

// Judges only the kind of type, without touching the state. CheckInputType calls it with FLock
// already held, so that lock has to be one the same thread may take again.
HRESULT TQXAudioFilter::CheckTransform(const TAMMediaType& type) const {
  std::lock_guard lock(FLock);
  if (type.MajorType != guids::MEDIATYPE_Audio) return VFW_E_INVALIDMEDIATYPE;
  if (!IsAcceptedSubtype(type.SubType)) return VFW_E_INVALIDSUBTYPE;
  if (type.FormatType != guids::FORMAT_WaveFormatEx) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

// Not only a check: an accepted type becomes the current format, the callback hears of a change,
// and the engine and history are prepared for it. All refusals come before the first assignment,
// so a refused type leaves the previous format in force.
HRESULT TQXAudioFilter::CheckInputType(const TAMMediaType& type) {
  std::lock_guard lock(FLock);
  if (const HRESULT result = CheckTransform(type); result != S_OK) return result;
  const std::optional<TWaveFormatEx> wave = WaveFormatOf(type);
  if (!wave) return VFW_E_TYPE_NOT_ACCEPTED;
  const int bits = wave->BitsPerSample;
  // A stream without channels would divide every time computation by zero.
  if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || wave->Channels == 0 || wave->Channels > MaxAudioChannels)
    return VFW_E_TYPE_NOT_ACCEPTED;
  // A header without a rate is taken as 44100 Hz, which keeps the time computations from dividing
  // by zero.
  const uint64_t rate = wave->SamplesPerSec ? wave->SamplesPerSec : 44100;
  // Computed in 64 bits, so a huge rate cannot wrap round to a small product. 192000 Hz with 8
  // channels of 4 bytes gives 6144000 and passes.
  if (rate * wave->Channels * (bits / 8) > kMaxBytesPerSecond) return VFW_E_TYPE_NOT_ACCEPTED;
  FFormat.SampleRate = static_cast<int32_t>(rate);
  FFormat.Channels = wave->Channels;
  FFormat.BitsPerSample = bits;
  FFormat.IsAC3 = QXBool(wave->Tag == WAVE_FORMAT_DOLBY_AC3_SPDIF || wave->Tag == WAVE_FORMAT_DOLBY_AC3 ||
                         type.SubType == guids::MEDIASUBTYPE_DOLBY_AC3_SPDIF);
  FFormat.IsDTS = QXBool(wave->Tag == WAVE_FORMAT_DTS_MS || wave->Tag == WAVE_FORMAT_DTS);
  FFormat.IsFloat = QXBool(IsFloatFormat(type, *wave));
  // The callback is told while FLock is held and before a buffer of the new format arrives.
  // Setting the same format again is not reported.
  if (FCallBack && FFormat != FFormatReported) FCallBack->FormatChanged(&FFormat);
  FFormatReported = FFormat;
  FInputType = type;
  FEngine.Prepare(FFormat.Channels);
  SizeHistory();
  return S_OK;
}

// The caller holds FLock, because FFormat is read here. Nothing is allocated while buffering is
// off, and sizing also empties the history.
void TQXAudioFilter::SizeHistory() {
  if (!FBuffering) return;
  std::lock_guard historyLock(FHistoryLock);
  FHistory.Size(FFormat.SampleRate, FFormat.Channels, FFormat.BitsPerSample / 8);
  // Room for one answer of GetPlayingPCM in this format, so that Copy need not allocate while it
  // fills FPlaying.
  FPlaying.reserve(static_cast<size_t>(FFormat.Channels) * (FFormat.BitsPerSample / 8) * PlayingFrames);
}

// Runs on the streaming thread without FLock, so a slow callback does not hold up the control
// calls.
void TQXAudioFilter::CallBackPCM(TAudioSample& sample, IQXAudioFilterPCMCallBack* callBack) {
  // Preset to the present length, so a callback that does not write it leaves the buffer as long
  // as it was.
  int32_t newLength = sample.Length;
  callBack->ProcessPCM(sample.Data, sample.Length, &newLength, &FFormat);
  // The samples are rewritten in place, so the buffer can only get shorter.
  newLength = std::clamp(newLength, 0, sample.Length);
  if (newLength == sample.Length) return;
  sample.Length = newLength;
  // The stop time follows the new length. At 62500 ns per byte, 320 bytes left make the sample end
  // 20 ms after its start.
  if (sample.HasTimes) sample.Stop = sample.Start + static_cast<int64_t>(newLength * NsPerByte(FFormat));
}

// Shifts the times and cuts off what would fall before zero. At 8000 Hz, mono, 16 bits, a 50 ms
// buffer (800 bytes) starting at 10 ms with a delay of -30 ms moves to -20 ms: 20000000 / 62500 =
// 320 bytes are skipped, 480 remain, and the start becomes 0. Samples without times pass
// unchanged.
void TQXAudioFilter::ApplyDelay(TAudioSample& sample, int32_t delay) const {
  if (!delay || !sample.HasTimes) return;
  const int64_t shift = int64_t{delay} * kNsPerMs;
  sample.Start += shift;
  sample.Stop += shift;
  if (sample.Start >= 0) return;
  // The part before time zero would have played before the stream began.
  const double nsPerByte = NsPerByte(FFormat);
  // Never 0, as the skip is divided by it.
  const int32_t blockAlign = std::max(1, FFormat.Channels * (FFormat.BitsPerSample / 8));
  int64_t skip = nsPerByte > 0 ? static_cast<int64_t>(std::ceil(-sample.Start / nsPerByte)) : sample.Length;
  // Rounded up to a whole frame, so that the channels stay in order and no sound before time zero
  // remains.
  skip = (skip + blockAlign - 1) / blockAlign * blockAlign;
  // A compressed frame cannot be cut in the middle, so it is dropped whole, as is a buffer that
  // lies entirely before zero.
  if (skip >= sample.Length || IsCompressed()) {
    sample.Drop = true;
    return;
  }
  sample.Skip = static_cast<int32_t>(skip);
  sample.Length -= sample.Skip;
  sample.Start += static_cast<int64_t>(skip * nsPerByte);
}

// One buffer's way through the filter: equaliser, callback, time shift, history. The history comes
// last so that it holds the samples as they are heard, with the callback's changes and at their
// shifted times.
HRESULT TQXAudioFilter::Transform(TAudioSample& sample) {
  std::shared_ptr<IQXAudioFilterPCMCallBack> callBack;
  int32_t delay = 0;
  uint16_t preAmp = PreAmpUnity;
  bool equalise = false;
  {
    // The settings are copied out under the lock and the processing runs without it, so that a
    // control call waits only for the copying and not for the sound work.
    std::lock_guard lock(FLock);
    callBack = FCallBack;
    delay = FDelay;
    FFormat.Size = sample.Length;
    preAmp = FEQ.PreAmpLevel;
    equalise = FEQ.Enabled && !IsCompressed();
    // Done under FLock because SetEQBands writes the same gains from other threads.
    if (equalise) FEngine.TakeGains(FEQ.Gains, FEQ.GainsChanged);
  }
  if (equalise)
    ProcessAudio(FEngine, sample.Data, static_cast<size_t>(sample.Length),
                 {FFormat.BitsPerSample, FFormat.IsFloat != 0, FFormat.Channels}, preAmp);
  if (!IsCompressed() && callBack) CallBackPCM(sample, callBack.get());
  ApplyDelay(sample, delay);
  // Dropped samples are never heard and compressed ones are not PCM, so neither belongs in the
  // history.
  if (sample.Drop || !FBuffering || IsCompressed()) return S_OK;
  std::lock_guard historyLock(FHistoryLock);
  // The history counts in running time, as the clock does, not in the stream's own timestamps. A
  // sample without times is taken to follow directly on the last one stored.
  const int64_t runningStart = sample.HasTimes ? sample.Start + sample.RunningOffset : FHistory.EndTime();
  FHistory.Store(sample.Data + sample.Skip, static_cast<size_t>(sample.Length), runningStart);
  return S_OK;
}

void TQXAudioFilter::StartStreaming() {
  std::lock_guard lock(FLock);
  // Before the first format there is nothing to size by; CheckInputType does it then.
  if (FFormat.Channels) SizeHistory();
}

void TQXAudioFilter::BeginFlush() {
  std::shared_ptr<IQXAudioFilterPCMCallBack> callBack;
  {
    std::lock_guard lock(FLock);
    // From here until EndFlush, GetPlayingPCM answers S_FALSE, so samples of the old position are
    // not shown during a seek.
    FFlushing = true;
    callBack = FCallBack;
  }
  {
    std::lock_guard historyLock(FHistoryLock);
    FHistory.Clear();
  }
  // Called with no lock held, so the callback may call back into the filter.
  if (callBack) callBack->Flush();
}

void TQXAudioFilter::EndFlush() {
  std::lock_guard lock(FLock);
  // Streaming is halted until the flush ends, so the engine is free here; the
  // tail of the old position must not sound at the new one.
  FEngine.ClearOverlap();
  FFlushing = false;
  FEndOfStream = false;
}

void TQXAudioFilter::EndOfStream() {
  std::lock_guard lock(FLock);
  std::lock_guard historyLock(FHistoryLock);
  // The end of the last sample stored, which GetPlayingPCM compares with the clock.
  FEndTime = FHistory.EndTime();
  FEndOfStream = true;
}

void TQXAudioFilter::Run() {
  std::lock_guard lock(FLock);
  FRunning = true;
  FEndOfStream = false;
}

void TQXAudioFilter::Pause() {
  // The history is kept, since playback goes on from the same place; Stop is what empties it.
  std::lock_guard lock(FLock);
  FRunning = false;
}

void TQXAudioFilter::Stop() {
  std::lock_guard lock(FLock);
  FRunning = false;
  std::lock_guard historyLock(FHistoryLock);
  FHistory.Clear();
}

void TQXAudioFilter::SetClock(std::function<bool(int64_t&)> runningTime) {
  std::lock_guard lock(FLock);
  // The function gives false when there is no clock yet. GetPlayingPCM calls it with FLock held,
  // so it must not wait for a thread that needs that lock.
  FRunningTime = std::move(runningTime);
}

// --- Stream switching --------------------------------------------------------

int TQXAudioFilter::AddInput() {
  // The new input's index is its place in FInputs, and the element uses the same number for the
  // pad's name and its place in the pad array. The result is -1 while switching is off.
  std::lock_guard lock(FLock);
  if (!FStreamSwitching) return -1;
  FInputs.emplace_back();
  return static_cast<int>(FInputs.size()) - 1;
}

void TQXAudioFilter::InputConnected(int index, const TAMMediaType& type) {
  std::lock_guard lock(FLock);
  if (index < 0 || index >= static_cast<int>(FInputs.size())) return;
  // May come twice for one stream, at linking and with its format event; the later type replaces
  // the earlier.
  FInputs[index].Connected = true;
  FInputs[index].Type = type;
}

void TQXAudioFilter::InputDisconnected(int index) {
  std::lock_guard lock(FLock);
  if (index < 0 || index >= static_cast<int>(FInputs.size())) return;
  // The entry is emptied but not erased: erasing would shift the indexes of the streams after it,
  // which their pads carry.
  FInputs[index].Connected = false;
  FInputs[index].Type.reset();
}

void TQXAudioFilter::SetInputTags(int index, const std::string& languageCode, const std::string& title) {
  std::lock_guard lock(FLock);
  if (index < 0 || index >= static_cast<int>(FInputs.size())) return;
  // Tags can arrive in several events, so an empty value means "not in this one" and does not wipe
  // out what is known.
  if (!languageCode.empty()) FInputs[index].LanguageCode = languageCode;
  if (!title.empty()) FInputs[index].Title = title;
}

void TQXAudioFilter::SetInputDefault(int index) {
  std::lock_guard lock(FLock);
  if (index >= 0 && index < static_cast<int>(FInputs.size())) FInputs[index].Default = true;
}

bool TQXAudioFilter::HasInputs() const {
  std::lock_guard lock(FLock);
  return !FInputs.empty();
}

void TQXAudioFilter::SetSwitcher(std::function<void(int)> switcher) {
  std::lock_guard lock(FLock);
  FSwitcher = std::move(switcher);
}

HRESULT TQXAudioFilter::Count(int32_t* streams) {
  std::lock_guard lock(FLock);
  if (FInputs.empty()) {
    // The single input counts once it has taken a format.
    *streams = FFormat.Channels ? 1 : 0;
    return S_OK;
  }
  *streams = static_cast<int32_t>(
      std::count_if(FInputs.begin(), FInputs.end(), [](const TAudioInput& input) { return input.Connected; }));
  return S_OK;
}

HRESULT TQXAudioFilter::Info(int32_t index, std::optional<TAMMediaType>* mediaType, int32_t* flags, int32_t* languageId,
                             int32_t* group, std::string* name) {
  std::lock_guard lock(FLock);
  // A released input can still be asked about: it gives its name, and an empty media type. Outputs
  // the caller does not want may be null.
  if (!FStreamSwitching || index < 0 || index >= static_cast<int32_t>(FInputs.size())) return S_FALSE;
  const TTrackName record = NameOf(index);
  if (mediaType) *mediaType = FInputs[index].Type;
  if (flags) *flags = IsActiveInput(index) ? AMSTREAMSELECTINFO_EXCLUSIVE : 0;
  if (languageId) *languageId = record.LanguageId;
  if (group) *group = 1;
  if (name) *name = record.Name;
  return S_OK;
}

// Called with FLock held. The stream already playing is not eligible, so choosing it again does
// not flush and seek the graph for nothing.
bool TQXAudioFilter::IsEligible(int index) const {
  return FStreamSwitching && index >= 0 && index < static_cast<int>(FInputs.size()) && FInputs[index].Connected &&
         !IsActiveInput(index);
}

HRESULT TQXAudioFilter::Enable(int32_t index, int32_t flags) {
  if (flags == 0 || (flags & AMSTREAMSELECTENABLE_ENABLEALL)) return E_NOTIMPL;
  // Held for the whole switch, so that two callers cannot interleave their flushes and seeks. It
  // is taken before FLock, and so Enable must not be called by a holder of FLock.
  std::lock_guard switchLock(FSwitchLock);
  std::function<void(int)> switcher;
  {
    std::lock_guard lock(FLock);
    if (!IsEligible(index)) return S_FALSE;
    // Copied so that it can be called once FLock is released; the flush and seek it causes come
    // back into this filter from other threads that need the lock.
    switcher = FSwitcher;
  }
  // Outside the filter lock: the switcher waits for the streaming thread.
  if (switcher)
    switcher(index);
  else
    SetActiveInput(index);
  return S_OK;
}

bool TQXAudioFilter::AnyInputTagged() const {
  return std::any_of(FInputs.begin(), FInputs.end(),
                     [](const TAudioInput& input) { return !input.LanguageCode.empty() || !input.Title.empty(); });
}

// Tags win over names read from files, and a single tagged stream is enough: the untagged ones
// beside it then get numbers, not file names. Index 0 without any name is "Audio Track 1". The
// caller holds FLock and has checked the index.
TTrackName TQXAudioFilter::NameOf(int index) const {
  const std::string numbered = "Audio Track " + std::to_string(index + 1);
  if (AnyInputTagged()) {
    // Tags of streams that have not played yet may still be on their way,
    // so names from tags are made when asked.
    const TAudioInput& input = FInputs[index];
    if (!input.LanguageCode.empty()) return NameFromLanguageCode(input.LanguageCode, input.Title);
    return {0, input.Title.empty() ? numbered : input.Title};
  }
  if (index < static_cast<int>(FNames.Records.size())) return FNames.Records[index];
  return {0, numbered};
}

// Fills FNames and starts the default stream. Names are looked for in files only when no input is
// tagged: side files first, then the headers of the media file itself.
void TQXAudioFilter::CollectNames(const std::string& mediaFile) {
  TTrackNames names;
  bool tagged = false;
  {
    std::lock_guard lock(FLock);
    // Muxers that mark every track leave the first one playing.
    for (size_t i = 0; i < FInputs.size() && names.DefaultStream < 0; ++i)
      if (FInputs[i].Default) names.DefaultStream = static_cast<int>(i);
    tagged = AnyInputTagged();
  }
  if (!tagged && !mediaFile.empty() && !ReadSideFileNames(mediaFile, UserLanguageId(), names))
    names.Records = StreamHeaderNamesOfFile(mediaFile);
  int start = -1;
  {
    // Taken a second time because the files above are read without it, so that disk access does
    // not stall the streaming thread.
    std::lock_guard lock(FLock);
    FNames = std::move(names);
    start = FNames.DefaultStream;
  }
  // Called after FLock is released, as Enable takes FSwitchLock first. The first stream, or no
  // default at all, needs no switch.
  if (start > 0) Enable(start, AMSTREAMSELECTENABLE_ENABLE);
}

}  // namespace qx

// --- The GStreamer element ---------------------------------------------------

namespace {

// The instance record of the element. GObject reaches it through a pointer to the parent type, so
// Parent must stay the first member.
struct GstQXAudioFilter {
  GstBaseTransform Parent;
  // Created in gst_qx_audio_filter_init and deleted in Finalize; pointers from QXAudioFilterOf are
  // valid only as long as the element.
  qx::TQXAudioFilter* Filter;
  GPtrArray* Inputs;  // the request pads, by stream index (owned by the element)
  // Set by a switch: the newly active input's stored events still have to
  // reach the element's sink pad, from its own streaming thread.
  std::atomic<bool> ResendSticky;
};

struct GstQXAudioFilterClass {
  GstBaseTransformClass ParentClass;
};

// Generates gst_qx_audio_filter_get_type and the parent class pointer through which the overrides
// below reach the base class. It expects the class_init and init functions under exactly these
// names.
G_DEFINE_TYPE(GstQXAudioFilter, gst_qx_audio_filter, GST_TYPE_BASE_TRANSFORM)

constexpr char kCaps[] =
    "audio/x-raw, format=(string){ U8, S16LE, S24LE, S32LE, F32LE }, layout=(string)interleaved, "
    "rate=(int)[ 1, MAX ], channels=(int)[ 1, MAX ]; "
    "audio/x-ac3, framed=(boolean)true; audio/x-dts, framed=(boolean)true; audio/x-iec958";

qx::TQXAudioFilter* FilterOf(gpointer element) { return reinterpret_cast<GstQXAudioFilter*>(element)->Filter; }
GstQXAudioFilter* SelfOf(gpointer element) { return reinterpret_cast<GstQXAudioFilter*>(element); }

// The running time the output plays now: the clock's time since the pipeline
// started, less the latency the sinks add.
bool PlayingRunningTime(GstElement* element, int64_t& now) {
  GstClock* clock = gst_element_get_clock(element);
  if (!clock) return false;
  // Both values are unsigned nanoseconds.
  GstClockTime running = gst_clock_get_time(clock) - gst_element_get_base_time(element);
  gst_object_unref(clock);
  GstObject* top = GST_OBJECT(element);
  // Climbs to the outermost container. Each step returns a new reference, so the previous one is
  // released, except for the element itself, on which this function holds none.
  while (GstObject* parent = gst_object_get_parent(top)) {
    if (top != GST_OBJECT(element)) gst_object_unref(top);
    top = parent;
  }
  if (GST_IS_PIPELINE(top)) {
    const GstClockTime latency = gst_pipeline_get_latency(GST_PIPELINE(top));
    // Held at 0, because an unsigned subtraction would wrap: 30 ms of running time with 50 ms of
    // latency gives 0.
    if (GST_CLOCK_TIME_IS_VALID(latency)) running = running > latency ? running - latency : 0;
  }
  if (top != GST_OBJECT(element)) gst_object_unref(top);
  now = static_cast<int64_t>(running);
  return true;
}

// The caps are fixed by now, so the first structure is the format. FALSE makes the negotiation
// fail when the filter refuses it.
gboolean SetCaps(GstBaseTransform* transform, GstCaps* incaps, GstCaps*) {
  if (gst_caps_get_size(incaps) < 1) return FALSE;
  const qx::TAMMediaType type = qx::MediaTypeFromStructure(gst_caps_get_structure(incaps, 0));
  return FilterOf(transform)->CheckInputType(type) == qx::S_OK;
}

gboolean Start(GstBaseTransform* transform) {
  FilterOf(transform)->StartStreaming();
  return TRUE;
}

// Wraps the mapped buffer in a TAudioSample, lets the filter work on it in place, and carries the
// changed bounds and times back to the buffer.
GstFlowReturn TransformInPlace(GstBaseTransform* transform, GstBuffer* buffer) {
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) return GST_FLOW_ERROR;
  qx::TAudioSample sample;
  sample.Data = map.data;
  sample.Length = static_cast<int32_t>(std::min<gsize>(map.size, G_MAXINT32));
  const GstClockTime pts = GST_BUFFER_PTS(buffer);
  sample.HasTimes = GST_CLOCK_TIME_IS_VALID(pts);
  if (sample.HasTimes) {
    sample.Start = static_cast<int64_t>(pts);
    sample.Stop = sample.Start + (GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0);
    const guint64 running = gst_segment_to_running_time(&transform->segment, GST_FORMAT_TIME, pts);
    // What turns a timestamp into running time. In a segment that starts at 60 s with base 0, a
    // buffer stamped 61 s has running time 1 s, so the offset is -60 s. Outside the segment there
    // is no running time and the offset stays 0.
    sample.RunningOffset = GST_CLOCK_TIME_IS_VALID(running) ? static_cast<int64_t>(running) - sample.Start : 0;
  }
  // Remembered because Transform may shorten the sample, and only a changed buffer is resized.
  const int32_t length = sample.Length;
  const qx::HRESULT result = FilterOf(transform)->Transform(sample);
  // Unmapped before the resize below, since the mapping describes the old bounds.
  gst_buffer_unmap(buffer, &map);
  if (result != qx::S_OK) return GST_FLOW_ERROR;
  // Tells the base class to discard this buffer without treating it as an error, so the stream
  // goes on.
  if (sample.Drop) return GST_BASE_TRANSFORM_FLOW_DROPPED;
  if (sample.Skip || sample.Length != length) gst_buffer_resize(buffer, sample.Skip, sample.Length);
  if (sample.HasTimes) {
    GST_BUFFER_PTS(buffer) = static_cast<GstClockTime>(sample.Start);
    if (GST_BUFFER_DURATION_IS_VALID(buffer) || sample.Length != length)
      GST_BUFFER_DURATION(buffer) = static_cast<GstClockTime>(std::max<int64_t>(sample.Stop - sample.Start, 0));
  }
  return GST_FLOW_OK;
}

// --- Inputs (stream switching) -----------------------------------------------
//
// Each request pad takes one audio stream. The active one feeds the element's
// own sink pad, so that the transform sees one stream; the others' buffers
// and events are dropped, but their format, tags and segment stay stored on
// their pads for the switch.

int InputIndexOf(GstPad* pad) { return GPOINTER_TO_INT(gst_pad_get_element_private(pad)) - 1; }

// Returns a new reference that the caller must release, or null when the index is out of range.
// The object lock guards the array against RequestInput adding to it.
GstPad* InputPad(GstQXAudioFilter* self, int index) {
  GST_OBJECT_LOCK(self);
  GstPad* pad = index >= 0 && static_cast<guint>(index) < self->Inputs->len
                    ? GST_PAD(gst_object_ref(g_ptr_array_index(self->Inputs, index)))
                    : nullptr;
  GST_OBJECT_UNLOCK(self);
  return pad;
}

void NoteInputFormat(qx::TQXAudioFilter* filter, int index, GstCaps* caps) {
  if (gst_caps_get_size(caps) > 0)
    filter->InputConnected(index, qx::MediaTypeFromStructure(gst_caps_get_structure(caps, 0)));
}

// Runs for inactive inputs too, so that names, defaults and formats are known before a stream is
// first played. It only reads the event and leaves its ownership to the caller.
void TakeStreamFacts(qx::TQXAudioFilter* filter, int index, GstEvent* event) {
  if (GST_EVENT_TYPE(event) == GST_EVENT_TAG) {
    GstTagList* tags = nullptr;
    gst_event_parse_tag(event, &tags);
    // The two strings are copies to be freed here, while the tag list still belongs to the event.
    // A missing tag leaves null, which is passed on as empty.
    gchar* language = nullptr;
    gchar* title = nullptr;
    gst_tag_list_get_string(tags, GST_TAG_LANGUAGE_CODE, &language);
    gst_tag_list_get_string(tags, GST_TAG_TITLE, &title);
    filter->SetInputTags(index, language ? language : "", title ? title : "");
    g_free(language);
    g_free(title);
  } else if (GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START) {
    GstStreamFlags flags = GST_STREAM_FLAG_NONE;
    gst_event_parse_stream_flags(event, &flags);
    if (flags & GST_STREAM_FLAG_SELECT) filter->SetInputDefault(index);
  } else if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    NoteInputFormat(filter, index, caps);
  }
}

// A stream counts from the moment it is linked: its format is known then
// (decoders expose their pads with it), long before its first buffer
// arrives on a busy machine.
GstPadLinkReturn InputLinked(GstPad* pad, GstObject* parent, GstPad* peer) {
  // A peer may have no format yet; the link is accepted all the same, and the format event brings
  // it later.
  if (GstCaps* caps = gst_pad_get_current_caps(peer)) {
    NoteInputFormat(FilterOf(parent), InputIndexOf(pad), caps);
    gst_caps_unref(caps);
  }
  return GST_PAD_LINK_OK;
}

// The first data of a newly active input is preceded by the events stored on
// its pad that come before it (stream start, format, segment, tags). Sending
// them here, on the input's streaming thread, keeps their order and never
// waits for a stream lock that thread holds.
void ResendStickyBefore(GstQXAudioFilter* self, GstPad* input, GstEventType Next) {
  // Taken and reset in one step, so one switch causes one resend even if events and buffers come
  // close together.
  if (!self->ResendSticky.exchange(false)) return;
  struct TResend {
    GstPad* Sink;
    GstEventType Next;
  } resend{GST_BASE_TRANSFORM_SINK_PAD(self), Next};
  gst_pad_sticky_events_foreach(
      input,
      [](GstPad*, GstEvent** event, gpointer data) -> gboolean {
        const auto* target = static_cast<TResend*>(data);
        // Stops at the type about to be forwarded. If that is a segment, the stored stream start
        // and format go ahead of it, and the old segment is not sent as well.
        if (GST_EVENT_TYPE(*event) >= target->Next) return FALSE;
        // Sending gives a reference away, so one is added and the pad keeps its stored event for
        // later switches.
        gst_pad_send_event(target->Sink, gst_event_ref(*event));
        return TRUE;
      },
      &resend);
}

GstFlowReturn InputChain(GstPad* pad, GstObject* parent, GstBuffer* buffer) {
  GstQXAudioFilter* self = SelfOf(parent);
  // Buffers of the other streams are discarded with an OK result, because an error would stop
  // their source.
  if (!self->Filter->IsActiveInput(InputIndexOf(pad))) {
    gst_buffer_unref(buffer);
    return GST_FLOW_OK;
  }
  ResendStickyBefore(self, pad, GST_EVENT_CUSTOM_DOWNSTREAM_STICKY);
  return gst_pad_chain(GST_BASE_TRANSFORM_SINK_PAD(self), buffer);
}

gboolean InputEvent(GstPad* pad, GstObject* parent, GstEvent* event) {
  GstQXAudioFilter* self = SelfOf(parent);
  const int index = InputIndexOf(pad);
  // Must come first: the event is given away or released below.
  TakeStreamFacts(self->Filter, index, event);
  if (self->Filter->IsActiveInput(index)) {
    // A flush stop is itself serialized, but the sink pad refuses other events until it has
    // passed, and the single resend would be wasted on them.
    if (GST_EVENT_IS_SERIALIZED(event) && GST_EVENT_TYPE(event) != GST_EVENT_FLUSH_STOP)
      ResendStickyBefore(self, pad, GST_EVENT_TYPE(event));
    return gst_pad_send_event(GST_BASE_TRANSFORM_SINK_PAD(self), event);
  }
  // Accepted, so that sticky events stay stored on this pad for a switch.
  gst_event_unref(event);
  return TRUE;
}

gboolean InputQuery(GstPad*, GstObject* parent, GstQuery* query) {
  // Formats and allocation are answered as for the element's own input.
  return gst_pad_query(GST_BASE_TRANSFORM_SINK_PAD(SelfOf(parent)), query);
}

GstPad* RequestInput(GstElement* element, GstPadTemplate* templ, const gchar*, const GstCaps*) {
  GstQXAudioFilter* self = SelfOf(element);
  const int index = self->Filter->AddInput();
  // Without stream switching the request fails and no pad is made.
  if (index < 0) return nullptr;
  gchar* name = g_strdup_printf("sink_%d", index);
  GstPad* pad = gst_pad_new_from_template(templ, name);
  g_free(name);
  // Stored as index + 1, so that a pad without a number, whose private pointer is null, reads back
  // as -1 and not as stream 0.
  gst_pad_set_element_private(pad, GINT_TO_POINTER(index + 1));
  gst_pad_set_chain_function(pad, InputChain);
  gst_pad_set_event_function(pad, InputEvent);
  gst_pad_set_query_function(pad, InputQuery);
  gst_pad_set_link_function(pad, InputLinked);
  GST_PAD_SET_PROXY_CAPS(pad);
  GST_OBJECT_LOCK(self);
  // The array holds its own reference, so a pad released later still occupies its index until the
  // element is finalized.
  g_ptr_array_add(self->Inputs, gst_object_ref(pad));
  GST_OBJECT_UNLOCK(self);
  // Past READY the element's state change has already activated the pads it had, so a late one has
  // to be activated here or it would refuse data.
  if (GST_STATE(element) > GST_STATE_READY) gst_pad_set_active(pad, TRUE);
  gst_element_add_pad(element, pad);
  return pad;
}

void ReleaseInput(GstElement* element, GstPad* pad) {
  // The pad is removed from the element but not from Inputs, in step with InputDisconnected, which
  // keeps the filter's entry.
  SelfOf(element)->Filter->InputDisconnected(InputIndexOf(pad));
  gst_pad_set_active(pad, FALSE);
  gst_element_remove_pad(element, pad);
}

GstElement* TopLevel(GstElement* element) {
  // Starts with its own reference, so that each step can release the previous object alike. The
  // caller releases the one returned.
  GstObject* top = GST_OBJECT(gst_object_ref(element));
  while (GstObject* parent = gst_object_get_parent(top)) {
    gst_object_unref(top);
    top = parent;
  }
  return GST_ELEMENT(top);
}

double PlaybackRate(GstElement* pipeline) {
  GstQuery* query = gst_query_new_segment(GST_FORMAT_TIME);
  // Normal speed is assumed when the pipeline does not answer.
  gdouble rate = 1.0;
  if (gst_element_query(pipeline, query)) gst_query_parse_segment(query, &rate, nullptr, nullptr, nullptr);
  gst_query_unref(query);
  return rate;
}

// The switch on the graph. The element's input is flushed first, so that the
// old stream's thread, perhaps waiting in a paused output, lets go; the new
// stream's format and segment follow before its first buffer; then the
// whole graph seeks back to where it was, at its rate.
void SwitchInput(GstQXAudioFilter* self, int index) {
  GstPad* input = InputPad(self, index);
  if (!input) return;
  GstElement* pipeline = TopLevel(GST_ELEMENT(self));
  gint64 position = 0;
  // Position and rate are read before the flush disturbs them. If the position is unknown, the
  // streams are switched without a seek.
  const bool seekable = gst_element_query_position(pipeline, GST_FORMAT_TIME, &position);
  const double rate = PlaybackRate(pipeline);
  GstPad* sink = GST_BASE_TRANSFORM_SINK_PAD(self);
  gst_pad_send_event(sink, gst_event_new_flush_start());
  // Between flush start and flush stop the sink pad takes no data. The new index and the resend
  // mark must both be set in that gap, so that what enters afterwards comes from the new stream
  // with its stored events in front.
  self->Filter->SetActiveInput(index);
  self->ResendSticky = true;
  // FALSE keeps the running time, which the other branches of the graph still count by.
  gst_pad_send_event(sink, gst_event_new_flush_stop(FALSE));
  if (seekable) {
    gst_element_seek(pipeline, rate, GST_FORMAT_TIME,
                     static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET,
                     position, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
    // Back in its state (playing or paused) before the switch returns.
    gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND);
  }
  gst_object_unref(pipeline);
  gst_object_unref(input);
}

// Upstream events and queries (seeks, durations) go to the stream that plays:
// the element's own sink pad has no peer while the inputs are request pads.
gboolean SourceEvent(GstBaseTransform* transform, GstEvent* event) {
  GstQXAudioFilter* self = SelfOf(transform);
  // Without request pads the element is a plain filter and the base class finds the peer itself.
  if (!self->Filter->HasInputs())
    return GST_BASE_TRANSFORM_CLASS(gst_qx_audio_filter_parent_class)->src_event(transform, event);
  GstPad* input = InputPad(self, self->Filter->ActiveInput());
  // Pushing takes over the event; with no active pad it has to be released here instead.
  const gboolean sent = input ? gst_pad_push_event(input, event) : (gst_event_unref(event), FALSE);
  if (input) gst_object_unref(input);
  return sent;
}

gboolean Query(GstBaseTransform* transform, GstPadDirection direction, GstQuery* query) {
  GstQXAudioFilter* self = SelfOf(transform);
  // Questions about formats stay with the base class, as they concern what this element can put
  // out; position, duration and the like are for the source of the active stream.
  const bool upstream = direction == GST_PAD_SRC && GST_QUERY_TYPE(query) != GST_QUERY_CAPS &&
                        GST_QUERY_TYPE(query) != GST_QUERY_ACCEPT_CAPS;
  if (!upstream || !self->Filter->HasInputs())
    return GST_BASE_TRANSFORM_CLASS(gst_qx_audio_filter_parent_class)->query(transform, direction, query);
  GstPad* input = InputPad(self, self->Filter->ActiveInput());
  const gboolean answered = input && gst_pad_peer_query(input, query);
  if (input) gst_object_unref(input);
  return answered;
}

// The filter is informed before the base class passes the event on.
gboolean SinkEvent(GstBaseTransform* transform, GstEvent* event) {
  switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_FLUSH_START: FilterOf(transform)->BeginFlush(); break;
    case GST_EVENT_FLUSH_STOP: FilterOf(transform)->EndFlush(); break;
    // The end event travels in order with the buffers, so the last of them is already in the
    // history when its end time is taken.
    case GST_EVENT_EOS: FilterOf(transform)->EndOfStream(); break;
    default: break;
  }
  return GST_BASE_TRANSFORM_CLASS(gst_qx_audio_filter_parent_class)->sink_event(transform, event);
}

// The filter hears of a change before the parent class carries it out, and a failure there is
// returned without calling the filter again.
GstStateChangeReturn ChangeState(GstElement* element, GstStateChange transition) {
  qx::TQXAudioFilter* filter = FilterOf(element);
  if (transition == GST_STATE_CHANGE_PAUSED_TO_PLAYING) filter->Run();
  if (transition == GST_STATE_CHANGE_PLAYING_TO_PAUSED) filter->Pause();
  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY) filter->Stop();
  return GST_ELEMENT_CLASS(gst_qx_audio_filter_parent_class)->change_state(element, transition);
}

void Finalize(GObject* object) {
  g_ptr_array_unref(SelfOf(object)->Inputs);
  delete FilterOf(object);
  // Last, because it goes on to free the instance itself.
  G_OBJECT_CLASS(gst_qx_audio_filter_parent_class)->finalize(object);
}

void gst_qx_audio_filter_class_init(GstQXAudioFilterClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = Finalize;
  GstElementClass* element = GST_ELEMENT_CLASS(klass);
  element->change_state = ChangeState;
  gst_element_class_set_static_metadata(element, qx::QXAudioFilterDisplayName, "Filter/Effect/Audio",
                                        "Equaliser, pre-amplifier, time shift and sample history of Quavix3",
                                        "Morvane");
  GstCaps* caps = gst_caps_from_string(kCaps);
  // The base class looks its two fixed pads up by the names "sink" and "src", so these must not
  // change; "sink_%u" serves the switchable inputs.
  gst_element_class_add_pad_template(element, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, caps));
  gst_element_class_add_pad_template(element, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, caps));
  gst_element_class_add_pad_template(element, gst_pad_template_new("sink_%u", GST_PAD_SINK, GST_PAD_REQUEST, caps));
  // Each template has its own reference by now.
  gst_caps_unref(caps);
  element->request_new_pad = RequestInput;
  element->release_pad = ReleaseInput;
  GstBaseTransformClass* transform = GST_BASE_TRANSFORM_CLASS(klass);
  transform->src_event = SourceEvent;
  transform->query = Query;
  transform->set_caps = SetCaps;
  transform->start = Start;
  transform->transform_ip = TransformInPlace;
  transform->sink_event = SinkEvent;
}

void gst_qx_audio_filter_init(GstQXAudioFilter* self) {
  self->Filter = new qx::TQXAudioFilter();
  self->Inputs = g_ptr_array_new_with_free_func(gst_object_unref);
  GstElement* element = GST_ELEMENT(self);
  // Both functions capture the element without a reference. They belong to the filter, which is
  // deleted with the element; a reference would keep the element alive for good.
  self->Filter->SetSwitcher([self](int index) { SwitchInput(self, index); });
  self->Filter->SetClock([element](int64_t& now) { return PlayingRunningTime(element, now); });
  gst_base_transform_set_in_place(GST_BASE_TRANSFORM(self), TRUE);
  // Passthrough would let buffers bypass the write access, but even with the equaliser off the
  // callback, delay and history need each one.
  gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(self), FALSE);
}

}  // namespace

namespace qx {

// Can be called repeatedly and from several threads; the registration runs once. Rank NONE keeps
// automatic plugging from choosing the element by itself.
void RegisterQXAudioFilter() {
  static std::once_flag once;
  std::call_once(once, [] {
    gst_init(nullptr, nullptr);
    gst_element_register(nullptr, "qxaudiofilter", GST_RANK_NONE, gst_qx_audio_filter_get_type());
  });
}

// Returns a floating reference, which the bin it is added to takes over, or null when the element
// cannot be made.
GstElement* CreateQXAudioFilter(const char* name) {
  RegisterQXAudioFilter();
  return gst_element_factory_make("qxaudiofilter", name);
}

// Gives null for no element or one of another type, so callers may pass whatever they find in a
// graph. The filter stays owned by the element.
TQXAudioFilter* QXAudioFilterOf(GstElement* element) {
  if (!element || !G_TYPE_CHECK_INSTANCE_TYPE(element, gst_qx_audio_filter_get_type())) return nullptr;
  return FilterOf(element);
}

}  // namespace qx
