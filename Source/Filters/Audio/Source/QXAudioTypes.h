#pragma once
// The identity of the player's audio filter, the audio format record it hands
// out, and the two interfaces between the filter and the rest of the player:
// the one the filter offers and the sample tap outside code can install.

#include <cstdint>
#include <memory>

#include "QXGuid.h"
#include "QXResult.h"

namespace qx {

inline constexpr TGUID CLSID_QXAudioFilter{0x4D676F64, 0x833B, 0x4D32, {0x89, 0x0C, 0x6C, 0xCC, 0x1A, 0x3A, 0x13, 0x59}};
inline constexpr TGUID IID_IQXAudioFilterInterface{
    0xE830B320, 0x412D, 0x4725, {0x98, 0x52, 0xAC, 0x2E, 0xED, 0x85, 0x6B, 0x65}};
inline constexpr TGUID IID_IQXAudioFilterPCMCallBack{
    0xE9FC6D67, 0x0331, 0x4F3D, {0xB5, 0xF5, 0xBD, 0xFC, 0x1D, 0x37, 0x5C, 0xDB}};
inline constexpr char QXAudioFilterGraphName[] = "Quavix3 Audio";
inline constexpr char QXAudioFilterDisplayName[] = "Morvane Audio Filter";

// Booleans of the record and of the interface getters: 0 false, -1 true.
inline constexpr int32_t QXTrue = -1;
inline constexpr int32_t QXFalse = 0;
inline int32_t QXBool(bool Value) { return Value ? QXTrue : QXFalse; }

// Seven 32-bit fields, 28 bytes, compared byte for byte.
struct TQXAudioFormat {
  int32_t Size = 0;  // bytes of the buffer now being processed
  int32_t SampleRate = 0;
  int32_t Channels = 0;
  int32_t BitsPerSample = 0;
  int32_t IsFloat = QXFalse;
  int32_t IsAC3 = QXFalse;
  int32_t IsDTS = QXFalse;

  bool operator==(const TQXAudioFormat&) const = default;
};
static_assert(sizeof(TQXAudioFormat) == 28);

// Implemented by outside code and handed to the filter.
class IQXAudioFilterPCMCallBack {
 public:
  virtual ~IQXAudioFilterPCMCallBack() = default;
  // Every processed PCM buffer, after the equaliser; may rewrite the samples in
  // place and give a shorter length in NewBytes.
  virtual HRESULT ProcessPCM(uint8_t* Buffer, int32_t Bytes, int32_t* NewBytes, const TQXAudioFormat* Format) = 0;
  virtual HRESULT FormatChanged(const TQXAudioFormat* Format) = 0;
  // At the start of every flush (seek).
  virtual HRESULT Flush() = 0;
};

class IQXAudioFilterInterface {
 public:
  virtual ~IQXAudioFilterInterface() = default;
  virtual HRESULT SetPCMCallBack(std::shared_ptr<IQXAudioFilterPCMCallBack> CallBack) = 0;
  // The samples heard now: 16384 frames of the history and the format. The
  // buffer stays valid until the next call.
  virtual HRESULT GetPlayingPCM(const uint8_t** Buffer, int32_t* Bytes, const TQXAudioFormat** Format) = 0;
  virtual HRESULT GetDelay(int32_t* Delay) = 0;
  virtual HRESULT SetDelay(int32_t Delay) = 0;  // milliseconds, signed
  virtual HRESULT GetStreamSwitching(int32_t* Enabled) = 0;
  virtual HRESULT SetStreamSwitching(int32_t Enabled) = 0;
  virtual HRESULT GetFormat(const TQXAudioFormat** Format) = 0;
  virtual HRESULT GetPreAmp(uint16_t* Level) = 0;
  virtual HRESULT SetPreAmp(uint32_t Level) = 0;  // low 16 bits used; 10000 = unity
  virtual HRESULT GetEQBands(int8_t* Bands) = 0;  // ten values
  virtual HRESULT SetEQBands(const int8_t* Bands) = 0;
  virtual HRESULT GetEQEnabled(int32_t* Enabled) = 0;
  virtual HRESULT SetEQEnabled(int32_t Enabled) = 0;
  virtual HRESULT GetBuffering(int32_t* Enabled) = 0;
  virtual HRESULT SetBuffering(int32_t Enabled) = 0;
};

}  // namespace qx
