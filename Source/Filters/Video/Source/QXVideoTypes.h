#pragma once
// The identity of the player's video filter, the record GetVideoInfo fills,
// and the interface the rest of the player calls.

#include <cstdint>
#include <string>

#include "QXGuid.h"
#include "QXResult.h"

namespace qx {

inline constexpr TGUID CLSID_QXVideoFilter{
    0x4D3FB70A, 0xA5DF, 0x43ED, {0x95, 0x24, 0x58, 0xA2, 0x0D, 0x40, 0x82, 0x6C}};
inline constexpr TGUID IID_IQXVideoFilterInterface{
    0x98D79472, 0xC663, 0x4A0E, {0xA4, 0xB2, 0xB5, 0x8C, 0x91, 0x48, 0xCE, 0xC9}};
inline constexpr char QXVideoFilterGraphName[] = "Quavix3 Video";
inline constexpr char QXVideoFilterDisplayName[] = "Morvane Video Filter";

struct TQXVideoInfo {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitCount = 0;
};

// The interface of the player's video filter, in its slot order. Setters only
// store the value; the next frame uses it.
class IQXVideoFilterInterface {
 public:
  virtual ~IQXVideoFilterInterface() = default;
  virtual HRESULT GetVideoInfo(TQXVideoInfo* Info) = 0;
  // The last frame as a picture file, PNG or Windows bitmap by the name's
  // extension; S_FALSE without a frame, with an empty name or on failure.
  virtual HRESULT SaveSnapshot(const std::string& FileName) = 0;
  // The last frame onto the clipboard (see SetSnapshotClipboard).
  virtual HRESULT CopySnapshot() = 0;
  virtual HRESULT GetSoften(bool* Value) = 0;
  virtual HRESULT SetSoften(bool Value) = 0;
  virtual HRESULT GetSharpen(bool* Value) = 0;
  virtual HRESULT SetSharpen(bool Value) = 0;
  virtual HRESULT GetGrayscale(bool* Value) = 0;
  virtual HRESULT SetGrayscale(bool Value) = 0;
  virtual HRESULT GetNegative(bool* Value) = 0;
  virtual HRESULT SetNegative(bool Value) = 0;
  virtual HRESULT GetFlipVertical(bool* Value) = 0;
  virtual HRESULT SetFlipVertical(bool Value) = 0;
  virtual HRESULT GetFlipHorizontal(bool* Value) = 0;
  virtual HRESULT SetFlipHorizontal(bool Value) = 0;
  virtual HRESULT GetScanlines(bool* Value) = 0;
  virtual HRESULT SetScanlines(bool Value) = 0;
  virtual HRESULT GetBrightness(int16_t* Value) = 0;
  virtual HRESULT SetBrightness(int16_t Value) = 0;
  virtual HRESULT GetContrast(int16_t* Value) = 0;
  virtual HRESULT SetContrast(int16_t Value) = 0;
  virtual HRESULT GetSaturation(int16_t* Value) = 0;
  virtual HRESULT SetSaturation(int16_t Value) = 0;
  virtual HRESULT GetHue(int16_t* Value) = 0;
  virtual HRESULT SetHue(int16_t Value) = 0;
  virtual HRESULT GetNoise(uint8_t* Value) = 0;
  virtual HRESULT SetNoise(uint8_t Value) = 0;
  virtual HRESULT GetConnected(bool* Value) = 0;
};

}  // namespace qx
