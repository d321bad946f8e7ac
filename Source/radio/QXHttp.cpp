/*
 * Runs one blocking GET on the calling thread and gathers the body in a TTransfer on HttpGet's
 * stack. libcurl passes that record to two callbacks: Collect appends data and enforces the size
 * bound, CheckTransfer watches for cancellation and silence. Either can end the transfer early,
 * and the flags they leave let Explain tell apart causes that share a result code. Only a
 * completed transfer moves its body into the result.
 */
#include "QXHttp.h"

#include <curl/curl.h>

#include <chrono>

#include "UDebug.h"
#include "UFunctions.h"

namespace qx {

namespace {

// The options and the progress function are held by reference, so the record must not outlive the
// HttpGet call that made it. LastCount starts at -1, which no real count equals, so the first
// check starts the silence clock.
struct TTransfer {
  const THttpOptions& Options;
  const THttpProgress& Progress;
  const std::atomic<bool>* Cancel;
  std::string Body;
  bool TooLarge = false;
  bool Stalled = false;
  curl_off_t LastCount = -1;
  std::chrono::steady_clock::time_point LastChange = std::chrono::steady_clock::now();
};

size_t Collect(char* Data, size_t Size, size_t Count, void* Target) {
  auto* transfer = static_cast<TTransfer*>(Target);
  const size_t bytes = Size * Count;
  // A body of exactly MaxBytes still passes, one more byte fails. The test comes before the
  // append, so Body never grows past the bound.
  if (transfer->Body.size() + bytes > transfer->Options.MaxBytes) {
    transfer->TooLarge = true;
    return 0;  // aborts the transfer
  }
  transfer->Body.append(Data, bytes);
  if (transfer->Progress) transfer->Progress(transfer->Body.size());
  return bytes;
}

// libcurl calls this about once a second even while nothing arrives, so a
// cancelled or silent transfer ends promptly. (Its own low-speed check
// averages over several seconds, which reacts late after a fast start.)
int CheckTransfer(void* Target, curl_off_t, curl_off_t Received, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<TTransfer*>(Target);
  if (transfer->Cancel && transfer->Cancel->load()) return 1;
  const auto now = std::chrono::steady_clock::now();
  // With the default 15 s, a count that stays at 5000 from second 3 ends the transfer at the first
  // check from second 18 on.
  if (Received != transfer->LastCount) {
    transfer->LastCount = Received;
    transfer->LastChange = now;
  } else if (now - transfer->LastChange >= std::chrono::seconds(transfer->Options.StallTimeoutS)) {
    transfer->Stalled = true;
    return 1;
  }
  return 0;
}

std::string SizeText(size_t Bytes) {
  if (Bytes >= 1024 * 1024) return std::to_string(Bytes / (1024 * 1024)) + " MiB";
  return std::to_string(Bytes) + " bytes";
}

// The flags go before the code: an oversized answer reaches libcurl as a write error, and a stall
// ends with the same CURLE_ABORTED_BY_CALLBACK as a user's cancel.
std::string Explain(CURLcode Code, long Status, const TTransfer& Transfer, const THttpOptions& Options) {
  if (Transfer.TooLarge) return "the answer is larger than " + SizeText(Options.MaxBytes);
  if (Transfer.Stalled || Code == CURLE_OPERATION_TIMEDOUT)
    return Transfer.Body.empty() && Status == 0
               ? "the server did not answer"
               : "the server stopped sending after " + std::to_string(Transfer.Body.size()) + " bytes";
  switch (Code) {
    case CURLE_ABORTED_BY_CALLBACK:
      return "cancelled";
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return "the connection was dropped after " + std::to_string(Transfer.Body.size()) + " bytes";
    case CURLE_HTTP_RETURNED_ERROR:
      return "the server answered HTTP " + std::to_string(Status);
    default:
      return curl_easy_strerror(Code);
  }
}

}  // namespace

THttpResult HttpGet(const std::string& Url, const THttpOptions& Options, const THttpProgress& Progress,
                    const std::atomic<bool>* Cancel) {
  THttpResult result;
  CURL* curl = curl_easy_init();
  if (!curl) {
    result.Error = "the network library could not start";
    return result;
  }
  TTransfer transfer{Options, Progress, Cancel, {}};
  const std::string agent = "Quavix3/" + VersionNumber();
  curl_easy_setopt(curl, CURLOPT_URL, Url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, Options.ConnectTimeoutS);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, Options.TotalTimeoutS);
  // Turns a status of 400 or above into CURLE_HTTP_RETURNED_ERROR; without it an error page would
  // come back as a good body.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckTransfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  // Read before the cleanup, which frees the handle. It stays 0 when no response arrived, and
  // Explain relies on that.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) {
    result.Error = Explain(code, status, transfer, Options);
    DebugLog("FAIL: download of " + Url + ": " + result.Error);
    return result;
  }
  result.Ok = true;
  result.Body = std::move(transfer.Body);
  return result;
}

}  // namespace qx
