#include "SubtitleEncoding.h"

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <cerrno>
#include <memory>

#include "QXTextEncoding.h"

namespace qx {

namespace {

constexpr std::string_view kFallbackCharset = "WINDOWS-1252";

bool IsC1(uint32_t codePoint) { return codePoint >= 0x80 && codePoint <= 0x9F; }

bool HasC1Bytes(std::string_view bytes) {
  for (const char c : bytes)
    if (IsC1(static_cast<unsigned char>(c))) return true;
  return false;
}

// A C1 control in text is nearly always a Windows-1252 byte that went through
// a Latin-1 conversion somewhere; it shows as that character, or as U+FFFD for
// the five bytes Windows-1252 leaves unassigned.
uint32_t Displayable(uint32_t codePoint) {
  if (!IsC1(codePoint)) return codePoint;
  const uint32_t windows = Windows1252ToUnicode(static_cast<unsigned char>(codePoint));
  return IsC1(windows) ? ReplacementCharacter : windows;
}

// U+0080..U+009F in UTF-8: C2 followed by 80..9F.
bool HasEncodedC1(std::string_view text) {
  for (size_t at = text.find('\xC2'); at != std::string_view::npos; at = text.find('\xC2', at + 1))
    if (at + 1 < text.size() && IsC1(static_cast<unsigned char>(text[at + 1]))) return true;
  return false;
}

// Text as UTF-8 free of C1 controls. Well-formed UTF-8 is kept; a byte that
// does not form UTF-8 reads as its Windows-1252 character (a Latin-1 word
// pasted into a UTF-8 file).
std::string DisplayableUTF8(std::string_view text) {
  if (!HasEncodedC1(text) && IsValidUTF8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t at = pos;
    uint32_t codePoint = 0;
    if (!NextCodePoint(text, pos, codePoint)) codePoint = Windows1252ToUnicode(static_cast<unsigned char>(text[at]));
    AppendUTF8(out, Displayable(codePoint));
  }
  return out;
}

// Converts Bytes from Charset with iconv; false when iconv does not know
// Charset. A byte that is no character of Charset (or a sequence cut off at
// the end) becomes U+FFFD and the conversion goes on after it.
bool Convert(std::string_view bytes, const std::string& charset, std::string& out) {
  const iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  out.reserve(bytes.size() + bytes.size() / 2);
  char* in = const_cast<char*>(bytes.data());  // iconv's signature; it does not write
  size_t inLeft = bytes.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* chunk = buffer;
    size_t chunkLeft = sizeof buffer;
    const size_t result = iconv(cd, &in, &inLeft, &chunk, &chunkLeft);
    out.append(buffer, static_cast<size_t>(chunk - buffer));
    if (result == static_cast<size_t>(-1) && errno != E2BIG) {
      AppendUTF8(out, ReplacementCharacter);
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return true;
}

// ISO 8859 parts and the Windows code pages that extend them. Bytes
// 0x80..0x9F are control codes in ISO 8859 and never text, so a file holding
// them was written in the Windows page, which puts quotes, dashes and letters
// there (a detector cannot always tell the two apart on a short file).
struct TWindowsPage {
  std::string_view Iso;
  std::string_view Windows;
};
constexpr TWindowsPage kWindowsPages[] = {
    {"ISO-8859-1", "WINDOWS-1252"},  {"ISO-8859-15", "WINDOWS-1252"}, {"ISO-8859-2", "WINDOWS-1250"},
    {"ISO-8859-7", "WINDOWS-1253"},  {"ISO-8859-8", "WINDOWS-1255"},  {"ISO-8859-9", "WINDOWS-1254"},
    {"ISO-8859-13", "WINDOWS-1257"},
};

struct TDetectorDeleter {
  void operator()(uchardet_t detector) const { uchardet_delete(detector); }
};

// The detector is sure long before this much text; files are read whole,
// so the rest would only cost time.
constexpr size_t kDetectorSample = 1 << 20;

std::string Detect(std::string_view bytes) {
  const std::unique_ptr<uchardet, TDetectorDeleter> detector(uchardet_new());
  if (!detector) return {};
  bytes = bytes.substr(0, kDetectorSample);
  if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return {};
  uchardet_data_end(detector.get());
  const char* name = uchardet_get_charset(detector.get());
  return name ? name : "";
}

bool IsAuto(std::string_view encoding) {
  return encoding.empty() || encoding == AutoSubtitleEncoding;
}

// The code page the detector finds for bytes that are not UTF-8, in iconv's
// spelling; "WINDOWS-1252" when the detector has no answer.
std::string DetectCharset(std::string_view bytes) {
  const std::string found = Detect(bytes);
  if (found.empty() || found == "ASCII") return std::string(kFallbackCharset);
  if (HasC1Bytes(bytes))
    for (const TWindowsPage& page : kWindowsPages)
      if (found == page.Iso) return std::string(page.Windows);
  return found;
}

}  // namespace

std::string DecodeSubtitleText(std::string_view bytes, std::string_view encoding) {
  std::string out;
  if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4)) || bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
    Convert(bytes, "UTF-32", out);  // iconv reads the mark
    return DisplayableUTF8(out);
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) return DisplayableUTF8(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return DisplayableUTF8(DecodeText(bytes));
  if (IsValidUTF8(bytes)) return DisplayableUTF8(bytes);

  if (!IsAuto(encoding) && Convert(bytes, std::string(encoding), out)) return DisplayableUTF8(out);
  const std::string charset = DetectCharset(bytes);
  if (charset == "UTF-8") return DisplayableUTF8(bytes);
  if (Convert(bytes, charset, out)) return DisplayableUTF8(out);
  return DisplayableUTF8(Windows1252ToUTF8(bytes));
}

}  // namespace qx
