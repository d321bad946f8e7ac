// Feeds arbitrary text and bytes to what turns outside descriptions into the
// player's media types: GStreamer caps text (as demultiplexers of any file
// produce it) to media types, their words and the audio filter's acceptance;
// wave-format blocks; identifier text as settings files carry it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "QXAudioFilter.h"
#include "QXGraphLog.h"
#include "QXMediaFramework.h"

// GStreamer 1.22's caps parser leaks on some damaged text (unbalanced nested
// lists such as "{[") before any code of ours sees the caps, and those leaks
// are also reported when the process ends; their stacks end in GLib, which is
// built without frame pointers, so no suppression can tell them from others.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::InitializeMediaFramework();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string capsText = input.substr(0, split);
  const std::string rest = split == std::string::npos ? std::string() : input.substr(split + 1);

  if (GstCaps* caps = gst_caps_from_string(capsText.c_str())) {
    // One filter for the whole run, as the player keeps one through every
    // format change: building it designs the equaliser's kernel, which took a
    // seventh of every run and reads nothing of the input.
    static qx::TQXAudioFilter filter;
    for (const qx::TAMMediaType& type : qx::MediaTypesFromCaps(caps)) {
      qx::TQXGraphLogItem item;
      item.AddMediaType(type);
      (void)qx::MediaTypeDescription(item.SubItems.back(), 0);
      (void)qx::WaveFormatOf(type);
      (void)filter.CheckInputType(type);
    }
    gst_caps_unref(caps);
  }
  qx::TAMMediaType block;
  block.Format.assign(rest.begin(), rest.end());
  (void)qx::WaveFormatOf(block);
  (void)qx::StringToGUID(rest.substr(0, 40));
  return 0;
}
