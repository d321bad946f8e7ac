// Entry titles and lengths of any file: the first bytes become the title
// pattern, the whole input the file whose tags and headers are read.
#include <algorithm>

#include "FuzzFile.h"
#include "UTags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t patternSize = std::min<size_t>(size, 24);
  const std::string pattern(reinterpret_cast<const char*>(data), patternSize);
  const std::string& path = FuzzFile(data, size);
  qx::GetMediaTitle(path, pattern);
  qx::GetMediaDuration(path, {});
  return 0;
}
