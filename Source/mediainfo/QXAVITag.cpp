#include "QXAVITag.h"

#include <algorithm>
#include <vector>

#include "QXFiles.h"
#include "QXTagUtils.h"
#include "UFunctions.h"

namespace qx {

const std::array<const char*, AVIInfoCount> AVIInfoIDs = {
    "INAM", "IART", "ICOP", "IPRD", "ICRD", "IGNR", "ISGN", "ISBJ", "IKEY", "ICMT", "IWRI", "IPRO", "IPDS", "IEDT",
    "ICDS", "IMUS", "ISTD", "IDST", "ICNT", "ILNG", "IRTD", "IPRT", "IFRM", "ISTR", "ISFT", "ITCH", "IDIT", "IWEB",
    "ISRF", "IMED", "ISRC", "IARL", "ICMS", "IENG", "ICRP", "ISHP", "IDIM", "ILGT", "IDPI", "IPLT"};

const std::array<const char*, 10> AVIInfoCaptions = {
    "Title", "Director", "Copyright", "Product", "Creation Date", "Genre", "Sec. Genre", "Subject", "Keywords",
    "Comments"};

namespace {

// The order in which a written INFO list holds its chunks.
constexpr const char* kWriteOrder[AVIInfoCount] = {
    "INAM", "IWRI", "IART", "IPRD", "ICRD", "ISTD", "ISTR", "IGNR", "ISBJ", "IRTD", "ICOP", "ILNG", "IKEY", "IPRT",
    "IFRM", "ICMT", "ISFT", "IDIT", "IWEB", "ICMS", "IENG", "ITCH", "ISRF", "IMED", "ISRC", "IARL", "ICRP", "ISHP",
    "IDIM", "ILGT", "IDPI", "IPLT", "IMUS", "ICDS", "ICNT", "IDST", "IEDT", "ISGN", "IPRO", "IPDS"};

constexpr uint32_t kMaxTextChunk = 131072;
constexpr size_t kMaxHeaderRegion = size_t(64) << 20;
constexpr int kMaxListDepth = 32;

struct TChunk {
  int64_t Offset = 0;
  std::string ID;
  uint32_t Size = 0;
  int64_t Padded() const { return int64_t(Size) + (Size & 1); }
  int64_t End() const { return Offset + 8 + Padded(); }
};

bool ReadChunk(TQXFile& file, int64_t offset, TChunk& chunk) {
  const std::string header = ReadAt(file, offset, 8);
  if (header.size() != 8) return false;
  chunk = {offset, header.substr(0, 4), ReadLE32(Bytes(header) + 4)};
  return true;
}

std::string ListType(TQXFile& file, const TChunk& chunk) { return ReadAt(file, chunk.Offset + 8, 4); }

// The RIFF AVI form: its end (RIFF size + 8) and a status.
int OpenForm(TQXFile& file, int64_t& formEnd) {
  if (!file.Opened()) return avsNotOpened;
  const std::string header = ReadAt(file, 0, 12);
  if (header.size() < 8) return avsNoHeader;
  if (header.compare(0, 4, "RIFF") != 0) return avsNotRIFF;
  formEnd = int64_t(ReadLE32(Bytes(header) + 4)) + 8;
  if (file.Size() < formEnd) return avsTooShort;
  if (header.size() < 12 || header.compare(8, 4, "AVI ") != 0) return avsNotAVI;
  return avsOK;
}

// Rebuilds the chunks of [From, To) for the header region: INFO lists and
// JUNK left out, LIST sizes recomputed. Stops at the movie list or the index.
class THeaderBuilder {
 public:
  THeaderBuilder(TQXFile& file) : FFile(file) {}

  bool Build(int64_t from, int64_t to, int depth);
  std::string Out;
  TChunk Movie;  // the "movi" list, when found
  bool Stopped = false;

 private:
  TQXFile& FFile;
};

bool THeaderBuilder::Build(int64_t from, int64_t to, int depth) {
  TChunk chunk;
  for (int64_t at = from; at + 8 <= to && !Stopped; at = chunk.End()) {
    if (!ReadChunk(FFile, at, chunk) || chunk.End() > to + (chunk.Size & 1) || Out.size() > kMaxHeaderRegion)
      return false;
    const std::string type = chunk.ID == "LIST" ? ListType(FFile, chunk) : "";
    if (chunk.ID == "LIST" && type == "movi") {
      Movie = chunk;
      return Stopped = true;
    }
    if (chunk.ID == "idx1") return Stopped = true;
    if (chunk.ID == "JUNK" || type == "INFO") continue;
    if (chunk.ID == "LIST") {
      if (type.size() != 4 || chunk.Size < 4 || depth >= kMaxListDepth) return false;
      const size_t mark = Out.size();
      Out += "LIST    " + type;
      if (!Build(chunk.Offset + 12, chunk.Offset + 8 + chunk.Size, depth + 1)) return false;
      StoreLE32(Out, mark + 4, uint32_t(Out.size() - mark - 8));
      continue;
    }
    const std::string whole = ReadAt(FFile, chunk.Offset, size_t(8 + chunk.Padded()));
    if (int64_t(whole.size()) < 8 + int64_t(chunk.Size)) return false;
    Out += whole;
    Out.resize(Out.size() + size_t(8 + chunk.Padded()) - whole.size(), '\0');  // a missing final pad byte
  }
  return true;
}

std::string RenderInfoList(const std::array<std::string, AVIInfoCount>& info) {
  std::string chunks;
  for (const char* id : kWriteOrder) {
    std::string text = info[size_t(TQXAVITag::SlotOf(id))];
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    if (text.empty()) continue;
    chunks += id;
    AppendLE32(chunks, uint32_t(text.size() + 1));
    chunks += text;
    chunks += '\0';
    if ((text.size() + 1) & 1) chunks += '\0';
  }
  if (chunks.empty()) return {};
  std::string list = "LIST";
  AppendLE32(list, uint32_t(chunks.size() + 4));
  return list + "INFO" + chunks;
}

struct TRange {
  int64_t From, To;
};

}  // namespace

TQXAVITag::TQXAVITag(std::string fileName) : FileName(std::move(fileName)) { Read(); }

void TQXAVITag::Reset() {
  for (std::string& text : Info) text.clear();
}

bool TQXAVITag::Exists() const {
  return std::any_of(Info.begin(), Info.end(), [](const std::string& text) { return !text.empty(); });
}

int TQXAVITag::SlotOf(std::string_view id) {
  const std::string upper = UpperCase(id);
  for (int slot = 0; slot < AVIInfoCount; ++slot)
    if (upper == AVIInfoIDs[size_t(slot)]) return slot;
  return -1;
}

bool TQXAVITag::Read() {
  Reset();
  TQXFile file(FileName, false, fmReadDenyWrite);
  int64_t formEnd = 0;
  Status = OpenForm(file, formEnd);
  if (Status != avsOK) return false;
  const int64_t fileSize = file.Size();
  TChunk chunk;
  // Lists are walked into, not around (the movie data excepted); the text
  // items are those inside an INFO list, wherever that list is. A chunk of an
  // INFO name elsewhere (a camera's IDIT in the header list) belongs to its
  // own list and stays where it is on a write.
  int64_t infoEnd = 0;
  for (int64_t at = 12; at + 8 <= formEnd; at = chunk.End()) {
    if (!ReadChunk(file, at, chunk)) break;
    if (chunk.ID == "LIST") {
      const std::string type = ListType(file, chunk);
      if (type == "INFO") infoEnd = chunk.End();
      if (type != "movi") chunk.Size = 4;  // step inside
      continue;
    }
    if (chunk.ID == "JUNK") continue;
    if (chunk.Size < 1 || int64_t(chunk.Size) > fileSize - at - 8) {
      Status = avsWalkFailed;
      return false;
    }
    const int slot = at < infoEnd && chunk.Size <= kMaxTextChunk ? SlotOf(chunk.ID) : -1;
    if (slot >= 0)
      Info[size_t(slot)] = TextFromUnknownEncoding(TrimText(UpToZero(ReadAt(file, at + 8, chunk.Size))));
  }
  return true;
}

bool TQXAVITag::Write() {
  TQXFile file(FileName, false, fmReadDenyWrite);
  int64_t formEnd = 0;
  const int form = OpenForm(file, formEnd);
  if (form != avsOK) {
    Status = form == avsNotOpened || form == avsNoHeader || form == avsTooShort ? avsWriteFailed : form;
    return false;
  }
  Status = avsWriteFailed;
  THeaderBuilder header(file);
  header.Out = std::string("RIFF\0\0\0\0AVI ", 12);
  if (!header.Build(12, formEnd, 0) || header.Movie.ID.empty()) return false;
  const int64_t movieStart = header.Movie.Offset;

  // After the movie list: its index and whatever else is there, old INFO
  // lists and JUNK left out. What cannot be walked is kept as it is.
  int64_t keptEnd = std::min(header.Movie.End(), formEnd);
  std::vector<TRange> tail;
  TChunk chunk;
  for (int64_t at = keptEnd; at + 8 <= formEnd; at = chunk.End()) {
    if (!ReadChunk(file, at, chunk) || chunk.End() > formEnd + (chunk.Size & 1)) {
      keptEnd = formEnd, tail.clear();
      break;
    }
    if (chunk.ID == "idx1") {
      keptEnd = std::min(chunk.End(), formEnd), tail.clear();
    } else if (chunk.ID != "JUNK" && !(chunk.ID == "LIST" && ListType(file, chunk) == "INFO")) {
      tail.push_back({chunk.Offset, std::min(chunk.End(), formEnd)});
    }
  }

  std::string info = RenderInfoList(Info);
  int64_t gap = movieStart - int64_t(header.Out.size());
  const int64_t gapWithInfo = gap - int64_t(info.size());
  if (!info.empty() && (gapWithInfo == 0 || gapWithInfo >= 8)) {
    header.Out += info;
    info.clear();
    gap = gapWithInfo;
  }
  // The filler must be a whole chunk ending exactly at the movie list.
  if (gap != 0 && (gap < 8 || (gap & 1))) return false;
  if (gap > 0) {
    header.Out += "JUNK";
    AppendLE32(header.Out, uint32_t(gap - 8));
    header.Out.resize(size_t(movieStart), '\0');
  }
  int64_t tailSize = int64_t(info.size());
  for (const TRange& range : tail) tailSize += range.To - range.From;
  const int64_t newFormEnd = keptEnd + tailSize;
  // Data after the form (OpenDML extensions) holds absolute offsets: it may not move.
  if (newFormEnd != formEnd && file.Size() > formEnd) return false;
  StoreLE32(header.Out, 4, uint32_t(newFormEnd - 8));

  TFileRewrite rewrite(FileName);
  bool ok = rewrite.Append(header.Out) && rewrite.CopyRange(movieStart, keptEnd);
  for (const TRange& range : tail) ok = ok && rewrite.CopyRange(range.From, range.To);
  ok = ok && rewrite.Append(info) && rewrite.CopyRange(formEnd, file.Size()) && rewrite.Commit();
  if (!ok) return false;
  Status = avsOK;
  return true;
}

bool TQXAVITag::Remove() {
  Reset();
  return Write();
}

}  // namespace qx
