#include "QXDownload.h"

#include <curl/curl.h>

#include "QXConfig.h"
#include "UDebug.h"

namespace qx {

namespace {

size_t Collect(char* Data, size_t Size, size_t Count, void* Target) {
  auto* body = static_cast<std::string*>(Target);
  const size_t bytes = Size * Count;
  if (body->size() + bytes > DownloadMaxBytes) return 0;  // aborts the transfer
  body->append(Data, bytes);
  return bytes;
}

}  // namespace

bool DownloadToFile(const std::string& Url, const std::string& Path) {
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, Url.c_str());
  // Only web protocols, also after redirects: a playlist URL must not read local files.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, DownloadConnectTimeoutS);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, DownloadTimeoutS);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "quavix3");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  const CURLcode result = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (result != CURLE_OK) {
    DebugLog("FAIL: download of " + Url + ": " + curl_easy_strerror(result));
    return false;
  }
  return WriteFileAtomically(Path, body);
}

}  // namespace qx
