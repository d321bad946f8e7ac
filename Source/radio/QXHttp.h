#pragma once
// HTTP(S) GET into memory through libcurl: time-outs for connecting and for a
// server that stops sending, redirects followed, proxies taken from the
// desktop's environment (http_proxy, https_proxy, no_proxy), a size bound, and
// progress and cancellation for callers that run it off the user's thread.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

namespace qx {

struct THttpOptions {
  long ConnectTimeoutS = 10;
  long StallTimeoutS = 15;   // no byte for this long ends the transfer
  long TotalTimeoutS = 120;  // a server that trickles cannot hold a fetch for ever
  size_t MaxBytes = 16 * 1024 * 1024;
};

struct THttpResult {
  bool Ok = false;
  std::string Body;
  std::string Error;  // for the user: what went wrong, in a few words
};

// Called on the fetching thread with the byte count received so far.
using THttpProgress = std::function<void(size_t Received)>;

// Only http and https, also after redirects: a URL from outside must not read
// local files or speak other protocols. An HTTP error status is a failure.
// Setting *Cancel (from any thread) ends the transfer within about a second.
THttpResult HttpGet(const std::string& Url, const THttpOptions& Options = {}, const THttpProgress& Progress = {},
                    const std::atomic<bool>* Cancel = nullptr);

}  // namespace qx
