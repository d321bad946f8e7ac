// Feeds arbitrary bytes to the instance socket's request decoder the way the
// player reads a connection: requests one after another until the bytes run
// out or stop being a request.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "QXRemote.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  qx::TRemoteRequest request;
  size_t consumed = 0;
  while (qx::DecodeRemoteRequest(input, request, consumed) == qx::TRemoteDecode::Complete) {
    if (consumed == 0 || consumed > input.size()) __builtin_trap();
    input.remove_prefix(consumed);
  }
  return 0;
}
