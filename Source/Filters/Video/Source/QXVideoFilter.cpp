/*
 * Runs video effects on YUY2 frames inside a GStreamer element and keeps a reference to the newest
 * frame for snapshots. For each buffer, BeforeTransform chooses between passthrough and
 * processing, then TransformInPlace applies the effects if needed and stores the frame. FFrameLock
 * guards the format and the last frame, which the streaming thread shares with callers of the
 * snapshot and information methods; a separate lock guards the process-wide clipboard callback.
 * The GObject instance owns its TQXVideoFilter, creating it in the init function and deleting it
 * in Finalize.
 */
#include "QXVideoFilter.h"

#include <memory>
#include <vector>

#include "QXVideoColorSpace.h"
#include "UDebug.h"

namespace qx {

namespace {

// Built on first use, so a clipboard can be set during static initialisation of another unit.
std::mutex& ClipboardLock() {
  static std::mutex lock;
  return lock;
}

TSnapshotClipboard& Clipboard() {
  static TSnapshotClipboard clipboard;
  return clipboard;
}

// YUY2 is packed into plane 0, so one pointer and stride describe it. The result points into the
// mapping and is valid only until the frame is unmapped.
TYUY2Frame FrameOf(GstVideoFrame& frame) {
  return {static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)), GST_VIDEO_FRAME_WIDTH(&frame),
          GST_VIDEO_FRAME_HEIGHT(&frame), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0)};
}

// The picture of a YUY2 frame.
bool PictureOfYUY2(GstBuffer* buffer, const GstVideoInfo& info, TQXBitmap32& picture) {
  GstVideoFrame frame;
  if (!gst_video_frame_map(&frame, const_cast<GstVideoInfo*>(&info), buffer, GST_MAP_READ)) return false;
  picture = YUY2ToBitmap(FrameOf(frame));
  gst_video_frame_unmap(&frame);
  return true;
}

// Frames that passed untouched in another format are brought to YUY2 first,
// so that every snapshot goes through the same colour tables.
bool PictureOfOtherFormat(GstBuffer* buffer, const GstVideoInfo& info, TQXBitmap32& picture) {
  GstVideoInfo yuy2;
  gst_video_info_set_format(&yuy2, GST_VIDEO_FORMAT_YUY2, GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
  // The converter refuses a change of frame rate, and every real stream has one.
  GST_VIDEO_INFO_FPS_N(&yuy2) = GST_VIDEO_INFO_FPS_N(&info);
  GST_VIDEO_INFO_FPS_D(&yuy2) = GST_VIDEO_INFO_FPS_D(&info);
  // unique_ptr does not call its deleter on null, so a failed allocation needs no special case and
  // is caught by the check below.
  std::unique_ptr<GstBuffer, decltype(&gst_buffer_unref)> converted(
      gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&yuy2), nullptr), gst_buffer_unref);
  GstVideoConverter* converter = gst_video_converter_new(const_cast<GstVideoInfo*>(&info), &yuy2, nullptr);
  if (!converter || !converted) {
    if (converter) gst_video_converter_free(converter);
    return false;
  }
  GstVideoFrame in, out;
  bool done = false;
  if (gst_video_frame_map(&in, const_cast<GstVideoInfo*>(&info), buffer, GST_MAP_READ)) {
    if (gst_video_frame_map(&out, &yuy2, converted.get(), GST_MAP_WRITE)) {
      gst_video_converter_frame(converter, &in, &out);
      // Ends the write access before PictureOfYUY2 maps the same buffer for reading.
      gst_video_frame_unmap(&out);
      done = true;
    }
    gst_video_frame_unmap(&in);
  }
  gst_video_converter_free(converter);
  return done && PictureOfYUY2(converted.get(), yuy2, picture);
}

}  // namespace

// Replaces the callback for all filters in the process. An empty one makes CopySnapshot return
// S_FALSE.
void SetSnapshotClipboard(TSnapshotClipboard clipboard) {
  std::lock_guard lock(ClipboardLock());
  Clipboard() = std::move(clipboard);
}

// The element owns this object and deletes it in Finalize, so it outlives the pointer kept here.
// FInfo is initialised to hold defined values before the first caps arrive.
TQXVideoFilter::TQXVideoFilter(GstBaseTransform* element) : FElement(element) { gst_video_info_init(&FInfo); }

TQXVideoFilter::~TQXVideoFilter() { DropLastFrame(); }

HRESULT TQXVideoFilter::GetVideoInfo(TQXVideoInfo* info) {
  std::lock_guard lock(FFrameLock);
  *info = {};
  // Before any format is negotiated the caller gets S_OK with a cleared structure.
  if (!FHasFormat) return S_OK;
  info->Width = GST_VIDEO_INFO_WIDTH(&FInfo);
  info->Height = GST_VIDEO_INFO_HEIGHT(&FInfo);
  // 64-bit, so that large dimensions cannot overflow the product. A 640x480 4:2:0 frame has 460800
  // bytes, and 460800 * 8 / 307200 gives 12.
  const int64_t pixels = int64_t{info->Width} * info->Height;
  // Bits per pixel of the format (16 for YUY2, 12 for the 4:2:0 planar ones).
  info->BitCount = pixels ? static_cast<int32_t>(GST_VIDEO_INFO_SIZE(&FInfo) * 8 / pixels) : 0;
  // Row padding can raise the computed value: 5 pixels take 10 bytes padded to 12, and 12 * 8 / 5
  // would give 19.
  if (GST_VIDEO_INFO_FORMAT(&FInfo) == GST_VIDEO_FORMAT_YUY2) info->BitCount = 16;
  return S_OK;
}

bool TQXVideoFilter::TakeSnapshot(TQXBitmap32& picture) {
  GstBuffer* buffer = nullptr;
  GstVideoInfo info;
  {
    std::lock_guard lock(FFrameLock);
    if (!FLastFrame) return false;
    // The extra reference is taken under the lock, so KeepLastFrame or DropLastFrame can release
    // theirs during the conversion without freeing the buffer.
    buffer = gst_buffer_ref(FLastFrame);
    info = FLastFrameInfo;
  }
  // Converted outside the lock: the streaming thread only swaps its
  // reference, never writes into a frame held here.
  bool made = false;
  // An exception, such as a failed picture allocation, is logged and leaves made false, so the
  // reference below is still released.
  try {
    made = GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_YUY2 ? PictureOfYUY2(buffer, info, picture)
                                                                 : PictureOfOtherFormat(buffer, info, picture);
  } catch (const std::exception& error) {
    DebugLog(std::string("* FAIL * Snapshot: ") + error.what());
  }
  gst_buffer_unref(buffer);
  return made;
}

HRESULT TQXVideoFilter::SaveSnapshot(const std::string& fileName) {
  TQXBitmap32 picture;
  // The name is tested first, so an empty one costs no conversion.
  if (fileName.empty() || !TakeSnapshot(picture)) return S_FALSE;
  if (WriteSnapshotFile(picture, fileName)) return S_OK;
  DebugLog("* FAIL * Cannot write the snapshot " + fileName);
  return S_FALSE;
}

HRESULT TQXVideoFilter::CopySnapshot() {
  TQXBitmap32 picture;
  if (!TakeSnapshot(picture)) return S_FALSE;
  // Locked only after the picture is made, to keep the conversion out of it. The lock is held
  // while the callback runs, so the callback must not call SetSnapshotClipboard, which takes the
  // same lock.
  std::lock_guard lock(ClipboardLock());
  if (!Clipboard()) return S_FALSE;
  // A clipboard that cannot take it is not the snapshot's failure.
  if (!Clipboard()(picture)) DebugLog("* WARNING * The clipboard did not take the snapshot");
  return S_OK;
}

HRESULT TQXVideoFilter::GetConnected(bool* value) {
  *value = gst_pad_is_linked(FElement->sinkpad);
  return S_OK;
}

// Copies the current settings. TransformCaps, BeforeTransform and TransformInPlace each ask for
// their own copy, so a change between two of these calls is seen by the later one only.
TVideoEffectValues TQXVideoFilter::Values() const {
  TVideoEffectValues v;
  v.Soften = FSoften;
  v.Sharpen = FSharpen;
  v.Grayscale = FGrayscale;
  v.Negative = FNegative;
  v.FlipVertical = FFlipVertical;
  v.FlipHorizontal = FFlipHorizontal;
  v.Scanlines = FScanlines;
  v.Brightness = FBrightness;
  v.Contrast = FContrast;
  v.Saturation = FSaturation;
  v.Hue = FHue;
  v.Noise = FNoise;
  return v;
}

void TQXVideoFilter::SetFormat(const GstVideoInfo& info) {
  std::lock_guard lock(FFrameLock);
  FInfo = info;
  FHasFormat = true;
}

// False until SetFormat has run, which keeps BeforeTransform in passthrough until then.
bool TQXVideoFilter::FormatIsYUY2() const {
  std::lock_guard lock(FFrameLock);
  return FHasFormat && GST_VIDEO_INFO_FORMAT(&FInfo) == GST_VIDEO_FORMAT_YUY2;
}

// Changes the pixels in place, so the buffer must be writable; TransformInPlace calls this only
// outside passthrough. A buffer that cannot be mapped goes on unchanged.
void TQXVideoFilter::Transform(GstBuffer* buffer, const TVideoEffectValues& values) {
  GstVideoInfo info;
  {
    std::lock_guard lock(FFrameLock);
    // A copy, so that the lock is not held while the effects run.
    info = FInfo;
  }
  if (GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_YUY2) return;
  GstVideoFrame frame;
  if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READWRITE)) return;
  ApplyVideoEffects(FrameOf(frame), values, FNoiseSource);
  gst_video_frame_unmap(&frame);
}

void TQXVideoFilter::KeepLastFrame(GstBuffer* buffer) {
  GstBuffer* previous = nullptr;
  {
    std::lock_guard lock(FFrameLock);
    previous = FLastFrame;
    FLastFrame = gst_buffer_ref(buffer);
    // Stored with the frame because FInfo may change before the next frame arrives, and a snapshot
    // must read this buffer in the format it was made with.
    FLastFrameInfo = FInfo;
  }
  // Released outside the lock, since dropping the last reference can free the buffer or return it
  // to its pool.
  if (previous) gst_buffer_unref(previous);
}

void TQXVideoFilter::DropLastFrame() {
  GstBuffer* previous = nullptr;
  {
    std::lock_guard lock(FFrameLock);
    // Leaves null behind, so a repeated call does nothing and TakeSnapshot returns false until
    // another frame is kept.
    std::swap(previous, FLastFrame);
  }
  if (previous) gst_buffer_unref(previous);
}

}  // namespace qx

// --- The GStreamer element ---------------------------------------------------

namespace {

// Parent must stay the first member, since GObject and the casts below treat a pointer to either
// as the same address. GObject allocates this memory without running C++ constructors, hence the
// plain pointer filled in by the init function.
struct GstQXVideoFilter {
  GstBaseTransform Parent;
  qx::TQXVideoFilter* Filter;
  bool WantsYUY2;  // streaming thread: what the caps last asked for
};

struct GstQXVideoFilterClass {
  GstBaseTransformClass ParentClass;
};

// Generates gst_qx_video_filter_get_type and the parent class pointer Finalize uses, and expects
// the class_init and init functions below under these names.
G_DEFINE_TYPE(GstQXVideoFilter, gst_qx_video_filter, GST_TYPE_BASE_TRANSFORM)

constexpr char kCaps[] = "video/x-raw";

GstQXVideoFilter* SelfOf(gpointer element) { return reinterpret_cast<GstQXVideoFilter*>(element); }
qx::TQXVideoFilter* FilterOf(gpointer element) { return SelfOf(element)->Filter; }

// While effects are on, both sides are YUY2; otherwise any raw format passes.
GstCaps* TransformCaps(GstBaseTransform* transform, GstPadDirection, GstCaps* caps, GstCaps* filter) {
  // The direction does not matter because input and output formats are the same. The copy is
  // needed as the caps passed in belong to the caller.
  GstCaps* result = gst_caps_copy(caps);
  if (!FilterOf(transform)->Values().Neutral()) {
    for (guint i = 0; i < gst_caps_get_size(result); ++i)
      gst_structure_set(gst_caps_get_structure(result, i), "format", G_TYPE_STRING, "YUY2", nullptr);
  }
  if (filter) {
    // The order of filter is kept, so the peer's preferences come first. The intersection is a new
    // object, so the former result is released.
    GstCaps* narrowed = gst_caps_intersect_full(filter, result, GST_CAPS_INTERSECT_FIRST);
    gst_caps_unref(result);
    result = narrowed;
  }
  return result;
}

// The output caps are ignored because frames are changed in place. Caps that do not describe raw
// video make the negotiation fail.
gboolean SetCaps(GstBaseTransform* transform, GstCaps* incaps, GstCaps*) {
  GstVideoInfo info;
  if (!gst_video_info_from_caps(&info, incaps)) return FALSE;
  FilterOf(transform)->SetFormat(info);
  return TRUE;
}

// Decided per frame: untouched frames skip the writable copy and the map.
void BeforeTransform(GstBaseTransform* transform, GstBuffer*) {
  GstQXVideoFilter* self = SelfOf(transform);
  const bool wantsYUY2 = !self->Filter->Values().Neutral();
  if (wantsYUY2 != self->WantsYUY2) {
    self->WantsYUY2 = wantsYUY2;
    // Requested only when the wish changes, not for each frame. Upstream can then negotiate again,
    // and TransformCaps answers with or without the YUY2 restriction.
    gst_base_transform_reconfigure_sink(transform);
  }
  // Processing needs both active effects and YUY2 input. If effects are switched on during an I420
  // stream, frames pass untouched until the new format has been set.
  gst_base_transform_set_passthrough(transform, !(wantsYUY2 && self->Filter->FormatIsYUY2()));
}

GstFlowReturn TransformInPlace(GstBaseTransform* transform, GstBuffer* buffer) {
  qx::TQXVideoFilter* filter = FilterOf(transform);
  // In passthrough the buffer may be shared and read-only, so it is only referenced, not changed.
  if (!gst_base_transform_is_passthrough(transform)) filter->Transform(buffer, filter->Values());
  filter->KeepLastFrame(buffer);
  return GST_FLOW_OK;
}

gboolean Stop(GstBaseTransform* transform) {
  // Gives the buffer back when streaming ends; no snapshot can be taken after that until a new
  // frame arrives.
  FilterOf(transform)->DropLastFrame();
  return TRUE;
}

void Finalize(GObject* object) {
  // Must come before the parent's finalize, while the element the filter points to is still
  // intact.
  delete FilterOf(object);
  G_OBJECT_CLASS(gst_qx_video_filter_parent_class)->finalize(object);
}

void gst_qx_video_filter_class_init(GstQXVideoFilterClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = Finalize;
  GstElementClass* element = GST_ELEMENT_CLASS(klass);
  gst_element_class_set_static_metadata(element, qx::QXVideoFilterDisplayName, "Filter/Effect/Video",
                                        "Software video effects, colour values and snapshots of Quavix3", "Morvane");
  GstCaps* caps = gst_caps_from_string(kCaps);
  gst_element_class_add_pad_template(element, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, caps));
  gst_element_class_add_pad_template(element, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, caps));
  // The templates hold their own references to the caps.
  gst_caps_unref(caps);
  GstBaseTransformClass* transform = GST_BASE_TRANSFORM_CLASS(klass);
  transform->transform_caps = TransformCaps;
  transform->set_caps = SetCaps;
  transform->before_transform = BeforeTransform;
  transform->transform_ip = TransformInPlace;
  transform->stop = Stop;
  // The last frame is kept in passthrough too.
  transform->transform_ip_on_passthrough = TRUE;
}

void gst_qx_video_filter_init(GstQXVideoFilter* self) {
  self->Filter = new qx::TQXVideoFilter(GST_BASE_TRANSFORM(self));
  self->WantsYUY2 = false;
  gst_base_transform_set_in_place(GST_BASE_TRANSFORM(self), TRUE);
  // The state until BeforeTransform decides for the first frame.
  gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(self), TRUE);
}

}  // namespace

namespace qx {

void RegisterQXVideoFilter() {
  // Registration runs once even when several threads create their first filter together. A
  // repeated gst_init does nothing, so the application may have called it already.
  static std::once_flag once;
  std::call_once(once, [] {
    gst_init(nullptr, nullptr);
    gst_element_register(nullptr, "qxvideofilter", GST_RANK_NONE, gst_qx_video_filter_get_type());
  });
}

GstElement* CreateQXVideoFilter(const char* name) {
  // Registers first, because the factory is looked up by name. The result is null when no element
  // could be made.
  RegisterQXVideoFilter();
  return gst_element_factory_make("qxvideofilter", name);
}

TQXVideoFilter* QXVideoFilterOf(GstElement* element) {
  // The type check must precede FilterOf, which casts without checking; null or another kind of
  // element gives null.
  if (!element || !G_TYPE_CHECK_INSTANCE_TYPE(element, gst_qx_video_filter_get_type())) return nullptr;
  return FilterOf(element);
}

}  // namespace qx
