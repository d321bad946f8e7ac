/*
 * Fetches a URL into memory within the time-outs and the size limit, and starts writing the target
 * only after the request has succeeded.
 */
#include "QXDownload.h"

#include "QXConfig.h"
#include "QXHttp.h"

namespace qx {

bool DownloadToFile(const std::string& Url, const std::string& Path) {
  THttpOptions options;
  options.ConnectTimeoutS = DownloadConnectTimeoutS;
  options.TotalTimeoutS = DownloadTimeoutS;
  options.MaxBytes = DownloadMaxBytes;
  const THttpResult result = HttpGet(Url, options);
  return result.Ok && WriteFileAtomically(Path, result.Body);
}

}  // namespace qx
