// Feeds arbitrary bytes to the streaming XML reader and the time parser, the
// two shell parsers that see outside data.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "QXTimeUtils.h"
#include "QXXMLReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto reader = qx::TQXXMLReader::FromMemory(input);
  size_t total = 0;
  while (reader->Next()) {
    total += reader->Name().size() + reader->Text().size() + reader->Attributes().size();
    (void)reader->AttributeNoCase("version");
  }
  (void)qx::ParseTime(input.substr(0, 64), total % 2 == 0);
  return 0;
}
