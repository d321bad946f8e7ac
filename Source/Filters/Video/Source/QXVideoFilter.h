#pragma once
// The player's video filter: a GStreamer element of our own ("qxvideofilter",
// registered in the process at rank NONE so that autoplugging never picks it)
// that the graph builder puts between the decoded video and the video output.
// It applies the software effects and colour values to packed YUY2 frames in
// place and keeps the last frame for snapshots.
//
// With every effect off and neutral colours the element accepts any raw
// format and passes frames on untouched (no copy, no conversion). Once an
// effect is on it asks upstream for YUY2, so the converter in front of it
// converts only while effects are on; a frame still in another format while
// that renegotiation is under way passes untouched.
//
// Snapshots hold a reference to the last frame instead of copying it, so the
// streaming thread never writes into what a snapshot converts.

#include <gst/base/gstbasetransform.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "QXBitmap32.h"
#include "QXVideoFunctions.h"
#include "QXVideoTypes.h"

namespace qx {

// The user interface's clipboard: receives an opaque picture (the layout of
// QImage::Format_ARGB32) and answers whether it was placed. The media layer
// has no clipboard of its own; CopySnapshot hands the picture here.
using TSnapshotClipboard = std::function<bool(const TQXBitmap32& Picture)>;
void SetSnapshotClipboard(TSnapshotClipboard Clipboard);

class TQXVideoFilter final : public IQXVideoFilterInterface {
 public:
  explicit TQXVideoFilter(GstBaseTransform* Element);
  ~TQXVideoFilter() override;
  TQXVideoFilter(const TQXVideoFilter&) = delete;
  TQXVideoFilter& operator=(const TQXVideoFilter&) = delete;

  // IQXVideoFilterInterface
  HRESULT GetVideoInfo(TQXVideoInfo* Info) override;
  HRESULT SaveSnapshot(const std::string& FileName) override;
  HRESULT CopySnapshot() override;
  HRESULT GetSoften(bool* Value) override { return Get(FSoften, Value); }
  HRESULT SetSoften(bool Value) override { return Set(FSoften, Value); }
  HRESULT GetSharpen(bool* Value) override { return Get(FSharpen, Value); }
  HRESULT SetSharpen(bool Value) override { return Set(FSharpen, Value); }
  HRESULT GetGrayscale(bool* Value) override { return Get(FGrayscale, Value); }
  HRESULT SetGrayscale(bool Value) override { return Set(FGrayscale, Value); }
  HRESULT GetNegative(bool* Value) override { return Get(FNegative, Value); }
  HRESULT SetNegative(bool Value) override { return Set(FNegative, Value); }
  HRESULT GetFlipVertical(bool* Value) override { return Get(FFlipVertical, Value); }
  HRESULT SetFlipVertical(bool Value) override { return Set(FFlipVertical, Value); }
  HRESULT GetFlipHorizontal(bool* Value) override { return Get(FFlipHorizontal, Value); }
  HRESULT SetFlipHorizontal(bool Value) override { return Set(FFlipHorizontal, Value); }
  HRESULT GetScanlines(bool* Value) override { return Get(FScanlines, Value); }
  HRESULT SetScanlines(bool Value) override { return Set(FScanlines, Value); }
  HRESULT GetBrightness(int16_t* Value) override { return Get(FBrightness, Value); }
  HRESULT SetBrightness(int16_t Value) override { return Set(FBrightness, Value); }
  HRESULT GetContrast(int16_t* Value) override { return Get(FContrast, Value); }
  HRESULT SetContrast(int16_t Value) override { return Set(FContrast, Value); }
  HRESULT GetSaturation(int16_t* Value) override { return Get(FSaturation, Value); }
  HRESULT SetSaturation(int16_t Value) override { return Set(FSaturation, Value); }
  HRESULT GetHue(int16_t* Value) override { return Get(FHue, Value); }
  HRESULT SetHue(int16_t Value) override { return Set(FHue, Value); }
  HRESULT GetNoise(uint8_t* Value) override { return Get(FNoise, Value); }
  HRESULT SetNoise(uint8_t Value) override { return Set(FNoise, Value); }
  HRESULT GetConnected(bool* Value) override;

  // The element's side, on the streaming thread.
  TVideoEffectValues Values() const;
  void SetFormat(const GstVideoInfo& Info);
  // Applies Values to the writable frame Buffer holds (when it is YUY2).
  void Transform(GstBuffer* Buffer, const TVideoEffectValues& Values);
  // Keeps Buffer as the last frame.
  void KeepLastFrame(GstBuffer* Buffer);
  bool FormatIsYUY2() const;
  void DropLastFrame();

 private:
  template <typename T, typename V>
  static HRESULT Get(const std::atomic<T>& Field, V* Value) {
    *Value = Field.load(std::memory_order_relaxed);
    return S_OK;
  }
  template <typename T, typename V>
  static HRESULT Set(std::atomic<T>& Field, V Value) {
    Field.store(Value, std::memory_order_relaxed);
    return S_OK;
  }
  bool TakeSnapshot(TQXBitmap32& Picture);

  GstBaseTransform* FElement;
  std::atomic<bool> FSoften = false, FSharpen = false, FGrayscale = false, FNegative = false, FFlipVertical = false,
                    FFlipHorizontal = false, FScanlines = false;
  std::atomic<int16_t> FBrightness = 0, FContrast = NeutralContrast, FSaturation = NeutralSaturation, FHue = 0;
  std::atomic<uint8_t> FNoise = 0;
  TNoiseSource FNoiseSource;  // streaming thread only

  mutable std::mutex FFrameLock;  // the format and the last frame
  GstVideoInfo FInfo{};
  bool FHasFormat = false;
  GstBuffer* FLastFrame = nullptr;
  GstVideoInfo FLastFrameInfo{};
};

// Registers the element type once; the graph builder calls it before use.
void RegisterQXVideoFilter();
// A new video filter element named Name (floating reference).
GstElement* CreateQXVideoFilter(const char* Name);
// The filter behind an element made by CreateQXVideoFilter, else null. It
// lives as long as the element.
TQXVideoFilter* QXVideoFilterOf(GstElement* Element);

}  // namespace qx
