#pragma once
// Helpers of the player core that need no graph: the placement of the video
// inside its control (aspect, zoom, pan), the size a zoomed window asks for,
// the identity and interface of the player's video filter, and the stream
// test for paths.

#include <cstdint>
#include <string>
#include <string_view>

#include "QXGuid.h"
#include "QXResult.h"

#include "UTypes.h"

namespace qx {

inline constexpr TGUID CLSID_QXVideoFilter{0x4D3FB70A, 0xA5DF, 0x43ED, {0x95, 0x24, 0x58, 0xA2, 0x0D, 0x40, 0x82, 0x6C}};
inline constexpr TGUID IID_IQXVideoFilterInterface{
    0x98D79472, 0xC663, 0x4A0E, {0xA4, 0xB2, 0xB5, 0x8C, 0x91, 0x48, 0xCE, 0xC9}};
inline constexpr char QXVideoFilterGraphName[] = "Quavix3 Video";
inline constexpr char QXVideoFilterDisplayName[] = "Morvane Video Filter";

struct TQXVideoInfo {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitCount = 0;
};

// The interface of the player's video filter, in its slot order.
class IQXVideoFilterInterface {
 public:
  virtual ~IQXVideoFilterInterface() = default;
  virtual HRESULT GetVideoInfo(TQXVideoInfo* Info) = 0;
  virtual HRESULT SaveSnapshot(const std::string& FileName) = 0;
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

// Aspect modes.
inline constexpr uint8_t AspectOriginal = 0;
inline constexpr uint8_t AspectStretched = 1;
inline constexpr uint8_t AspectCustom = 2;

// The process-wide video geometry the actions and the zoom dialog change.
struct TVideoGeometry {
  uint8_t AspectMode = AspectOriginal;
  float RatioWidth = 4;
  float RatioHeight = 3;
  int8_t PanX = 0;  // percent of the video's own width
  int8_t PanY = 0;
  int8_t ZoomX = 0;  // extra percent of the displayed width
  int8_t ZoomY = 0;
};

// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
int MulDiv(int A, int B, int C);

// Where the video of size VideoWidth x VideoHeight goes inside the control's
// client rectangle Client; false (nothing to place) without a video size or
// with an empty control.
bool VideoDestination(const TRect& Client, int VideoWidth, int VideoHeight, const TVideoGeometry& Geometry,
                      TRect& Destination);

// The video size that shows the video at Percent of its own size.
void ZoomedVideoSize(int Percent, int VideoWidth, int VideoHeight, int& Width, int& Height);

// True for "http://" and "mms://" paths, in any case.
bool IsStreamPath(std::string_view Path);

}  // namespace qx
