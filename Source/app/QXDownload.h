#pragma once
// Downloads of playlist URLs: one HTTP(S) GET into a file, with time-outs and
// a size bound, redirects followed and proxies taken from the environment.

#include <string>

namespace qx {

inline constexpr long DownloadConnectTimeoutS = 10;
inline constexpr long DownloadTimeoutS = 30;
inline constexpr size_t DownloadMaxBytes = 16 * 1024 * 1024;

// Writes the body of Url to Path; false (and Path untouched) on any failure,
// an HTTP error status or a body above DownloadMaxBytes.
bool DownloadToFile(const std::string& Url, const std::string& Path);

}  // namespace qx
