#include "QXOggTag.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "QXFiles.h"
#include "QXID3Tag.h"
#include "QXTagUtils.h"
#include "UFunctions.h"

namespace qx {

namespace {

constexpr size_t kPageHeaderSize = 27;
// How far the header packets may reach; real comment headers with pictures
// stay far below.
constexpr size_t kMaxHeaderBytes = size_t(64) << 20;
constexpr size_t kLastPageSearch = 65536 + 282;

// The comments the player shows.
enum TSlot { slTitle, slArtist, slAlbum, slTrack, slDate, slGenre, slComment, slPerformer, slDescription, slCount };
constexpr const char* kSlotNames[slCount] = {"TITLE", "ARTIST", "ALBUM", "TRACKNUMBER", "DATE",
                                             "GENRE", "COMMENT", "PERFORMER", "DESCRIPTION"};

const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  return table;
}

// One Ogg page: where it is, its header (27 bytes and the lacing values) and
// its data.
struct TOggPage {
  int64_t Offset = 0;
  std::string Header;
  std::string Data;

  uint32_t Serial() const { return ReadLE32(Bytes(Header) + 14); }
  uint32_t Sequence() const { return ReadLE32(Bytes(Header) + 18); }
  int64_t End() const { return Offset + int64_t(Header.size() + Data.size()); }
  size_t Segments() const { return Header.size() - kPageHeaderSize; }
  uint8_t Lacing(size_t i) const { return uint8_t(Header[kPageHeaderSize + i]); }
};

// The page at Offset; false when there is none (or it is cut short).
bool ReadPage(TQXFile& file, int64_t offset, TOggPage& page) {
  page.Offset = offset;
  page.Header = ReadAt(file, offset, kPageHeaderSize);
  if (page.Header.size() != kPageHeaderSize || page.Header.compare(0, 4, "OggS") != 0 || page.Header[4] != 0)
    return false;
  const size_t segments = Bytes(page.Header)[26];
  const std::string lacing = ReadAt(file, offset + int64_t(kPageHeaderSize), segments);
  if (lacing.size() != segments) return false;
  page.Header += lacing;
  size_t dataSize = 0;
  for (unsigned char value : lacing) dataSize += value;
  page.Data = ReadAt(file, offset + int64_t(page.Header.size()), dataSize);
  return page.Data.size() == dataSize;
}

void SetChecksum(std::string& header, const std::string& data) {
  StoreLE32(header, 22, 0);
  StoreLE32(header, 22, OggChecksum(data.data(), data.size(), OggChecksum(header.data(), header.size())));
}

// The first packets of the stream that starts the file, with the pages they
// came from.
struct THeaderPackets {
  std::vector<std::string> Packets;
  std::vector<TOggPage> Pages;  // every page read, the first stream's only
  bool Clean = true;            // packets start and end with pages; no other stream between
  size_t PacketPages[4] = {};   // pages used up to the end of packet i (count)
};

bool ReadHeaderPackets(TQXFile& file, int64_t start, size_t wanted, THeaderPackets& out) {
  TOggPage page;
  std::string packet;
  size_t total = 0;
  for (int64_t at = start; out.Packets.size() < wanted; at = page.End()) {
    if (!ReadPage(file, at, page)) return false;
    if (!out.Pages.empty() && page.Serial() != out.Pages.front().Serial()) {
      out.Clean = false;
      continue;
    }
    out.Pages.push_back(page);
    total += page.Data.size();
    if (total > kMaxHeaderBytes) return false;
    size_t used = 0;
    for (size_t i = 0; i < page.Segments(); ++i) {
      if (out.Packets.size() == wanted) {
        out.Clean = false;  // another packet shares the page with the headers
        break;
      }
      packet.append(page.Data, used, page.Lacing(i));
      used += page.Lacing(i);
      if (page.Lacing(i) < 255) {
        out.PacketPages[out.Packets.size()] = out.Pages.size();
        out.Packets.push_back(std::move(packet));
        packet.clear();
      }
    }
  }
  // The identification packet alone on the first page.
  out.Clean = out.Clean && out.PacketPages[0] == 1 && out.Packets[0].size() == out.Pages.front().Data.size();
  return true;
}

// The identification header: channels, sample rate, nominal bit rate.
bool IsIdentification(std::string_view packet) {
  return packet.size() >= 30 && packet.compare(0, 7, "\x01vorbis") == 0;
}

// Splits a comment packet into the vendor string and the items; false when it
// is not one.
bool SplitComments(std::string_view packet, std::string& vendor, std::vector<std::string>& items) {
  if (packet.size() < 11 || packet.compare(0, 7, "\x03vorbis") != 0) return false;
  size_t at = 7;
  auto take = [&](std::string& out) {
    if (packet.size() - at < 4) return false;
    const uint32_t length = ReadLE32(Bytes(packet) + at);
    at += 4;
    if (packet.size() - at < length) return false;
    out.assign(packet.substr(at, length));
    at += length;
    return true;
  };
  if (!take(vendor) || packet.size() - at < 4) return false;
  uint32_t count = ReadLE32(Bytes(packet) + at);
  at += 4;
  std::string item;
  while (count-- > 0 && take(item)) items.push_back(item);
  return true;
}

// The slot a "NAME=value" item fills; -1 for none.
int SlotOf(std::string_view item) {
  const size_t equals = item.find('=');
  if (equals == std::string_view::npos) return -1;
  const std::string name = UpperCase(item.substr(0, equals));
  for (int slot = 0; slot < slCount; ++slot)
    if (name == kSlotNames[slot]) return slot;
  return -1;
}

std::string CleanValue(std::string_view value) { return std::string(TrimText(ValidUTF8Prefix(value))); }

// The last granule position of the stream, low 32 bits; 0 when no page is
// found near the end of the file.
int32_t LastGranule(TQXFile& file, uint32_t serial) {
  const int64_t size = file.Size();
  const int64_t from = std::max<int64_t>(0, size - int64_t(kLastPageSearch));
  const std::string tail = ReadAt(file, from, size_t(size - from));
  for (size_t at = tail.rfind("OggS"); at != std::string::npos && at + kPageHeaderSize <= tail.size();
       at = at == 0 ? std::string::npos : tail.rfind("OggS", at - 1)) {
    const unsigned char* h = Bytes(tail) + at;
    if (ReadLE32(h + 14) == serial && ReadLE32(h + 6) != 0xFFFFFFFFu) return int32_t(ReadLE32(h + 6));
  }
  return 0;
}

}  // namespace

uint32_t OggChecksum(const void* data, size_t count, uint32_t crc) {
  const auto* p = static_cast<const unsigned char*>(data);
  const auto& table = CrcTable();
  for (size_t i = 0; i < count; ++i) crc = (crc << 8) ^ table[((crc >> 24) & 0xFF) ^ p[i]];
  return crc;
}

TQXOggTag::TQXOggTag(std::string fileName) : FileName(std::move(fileName)) { Read(); }

void TQXOggTag::Reset() {
  FileSize = ID3v2Size = 0;
  Channels = 0;
  SampleRate = NominalBitRate = Track = 0;
  Samples = 0;
  Title.clear(), Artist.clear(), Album.clear(), Date.clear(), Genre.clear(), Comment.clear(), Vendor.clear(), FStoredVendor.clear();
  TrackText.clear();
  FArtistSlot = slArtist;
  FCommentSlot = slComment;
  FComments.clear(), FItemSlots.clear();
}

bool TQXOggTag::Read() {
  Reset();
  TQXFile file(FileName, false, fmReadDenyWrite);
  if (!file.Opened()) return false;
  FileSize = file.Size();
  ID3v2Size = ID3v2TagsEnd(file);
  THeaderPackets headers;
  const bool complete = ReadHeaderPackets(file, ID3v2Size, 2, headers);
  if (headers.Packets.empty() || !IsIdentification(headers.Packets[0])) return false;
  const auto* id = Bytes(headers.Packets[0]);
  Channels = id[11];
  SampleRate = ReadLE32(id + 12);
  NominalBitRate = uint16_t(std::lround(int32_t(ReadLE32(id + 20)) / 1000.0));
  std::string slots[slCount];
  if (complete && SplitComments(headers.Packets[1], FStoredVendor, FComments)) {
    Vendor = CleanValue(FStoredVendor);
    for (const std::string& item : FComments) {
      FItemSlots.push_back(SlotOf(item));
      if (FItemSlots.back() >= 0) slots[FItemSlots.back()] = CleanValue(std::string_view(item).substr(item.find('=') + 1));
    }
  }
  Title = slots[slTitle];
  // A shown value that stands in for an empty one is written back where it came from.
  const bool performer = slots[slArtist].empty() && !slots[slPerformer].empty();
  Artist = slots[performer ? slPerformer : slArtist];
  FArtistSlot = performer ? slPerformer : slArtist;
  Album = slots[slAlbum];
  Track = uint16_t(FirstNumber(slots[slTrack], std::numeric_limits<uint32_t>::max()) % 256);
  TrackText = std::to_string(Track);
  Date = slots[slDate];
  Genre = slots[slGenre];
  const bool description = slots[slComment].empty() && !slots[slDescription].empty();
  Comment = slots[description ? slDescription : slComment];
  FCommentSlot = description ? slDescription : slComment;
  Samples = LastGranule(file, headers.Pages.front().Serial());
  return true;
}

int32_t TQXOggTag::Duration() const {
  double seconds = 0;
  if (Samples > 0)
    seconds = SampleRate == 0 ? 0 : double(Samples) / SampleRate;
  else if (NominalBitRate != 0 && Channels != 0)
    seconds = double(FileSize - ID3v2Size) / NominalBitRate / Channels / 125 * 2;
  const double ms = std::round(seconds * 1000);
  return ms > 0 && ms < double(std::numeric_limits<int32_t>::max()) ? int32_t(ms) : 0;
}

uint16_t TQXOggTag::BitRate() const {
  const int32_t duration = Duration();
  if (duration == 0) return 0;
  const double rate = std::round(double(FileSize - ID3v2Size) / (duration / 1000.0) / 125);
  return rate > 0 && rate < 65535 ? uint16_t(rate) : 0;
}

bool TQXOggTag::Valid() const {
  return (Channels == 1 || Channels == 2) && SampleRate != 0 && Duration() > 0 && BitRate() != 0;
}

bool TQXOggTag::Exists() const {
  return (Valid() && !Title.empty()) || !Artist.empty() || !Album.empty() || !Date.empty() || !Genre.empty() ||
         !Comment.empty() || !Vendor.empty();
}

// Every comment stays as it was but those of the fields Edit changed: an
// edited field replaces the item it was read from in place (or adds one), and
// a cleared field removes every item of its name. Called on the file's tag.
std::string TQXOggTag::RenderCommentPacket(const TQXOggTag& edit, bool keepOthers) const {
  std::vector<std::string> items;
  if (keepOthers) {
    items = FComments;
    std::vector<bool> removed(items.size());
    std::vector<std::string> added;
    auto change = [&](int slot, std::string_view value) {
      const std::string_view text = ValidUTF8Prefix(TrimText(value));
      int source = -1;
      for (size_t i = 0; i < items.size(); ++i)
        if (FItemSlots[i] == slot) {
          removed[i] = text.empty();
          source = int(i);
        }
      if (text.empty()) return;
      if (source < 0) added.push_back(std::string(kSlotNames[slot]) + "=" + std::string(text));
      else items[size_t(source)].replace(items[size_t(source)].find('=') + 1, std::string::npos, text);
    };
    const std::pair<int, std::string TQXOggTag::*> fields[] = {
        {slTitle, &TQXOggTag::Title}, {FArtistSlot, &TQXOggTag::Artist}, {slAlbum, &TQXOggTag::Album},
        {slDate, &TQXOggTag::Date},   {slGenre, &TQXOggTag::Genre},      {FCommentSlot, &TQXOggTag::Comment}};
    for (const auto& [slot, field] : fields)
      if (TrimText(edit.*field) != TrimText(this->*field)) change(slot, edit.*field);
    // A stored text the player cannot read as a number ("A side", "256") stays
    // while the number is not edited.
    if (edit.Track != Track) change(slTrack, edit.Track == 0 ? "" : std::to_string(edit.Track));
    for (size_t i = items.size(); i-- > 0;)
      if (removed[i]) items.erase(items.begin() + std::ptrdiff_t(i));
    items.insert(items.end(), added.begin(), added.end());
  }
  std::string packet("\x03vorbis", 7);
  AppendLE32(packet, uint32_t(FStoredVendor.size()));
  packet += FStoredVendor;
  AppendLE32(packet, uint32_t(items.size()));
  for (const std::string& item : items) {
    AppendLE32(packet, uint32_t(item.size()));
    packet += item;
  }
  return packet += '\x01';  // framing bit
}

namespace {

// Lays Packets out on pages of the stream Serial, numbered from Sequence.
std::vector<TOggPage> Paginate(const std::vector<std::string>& packets, uint32_t serial, uint32_t sequence) {
  struct TSegment {
    size_t Packet, Offset;
    uint8_t Length;
  };
  std::vector<TSegment> segments;
  for (size_t p = 0; p < packets.size(); ++p) {
    size_t offset = 0;
    for (;; offset += 255) {
      const size_t length = std::min<size_t>(255, packets[p].size() - offset);
      segments.push_back({p, offset, uint8_t(length)});
      if (length < 255) break;
    }
  }
  std::vector<TOggPage> pages;
  bool continued = false;
  for (size_t first = 0; first < segments.size(); first += 255) {
    const size_t last = std::min(segments.size(), first + 255);
    TOggPage page;
    page.Header.assign("OggS\0", 5);
    page.Header += char(continued ? 1 : 0);
    bool packetEnds = false;
    std::string lacing;
    for (size_t s = first; s < last; ++s) {
      lacing += char(segments[s].Length);
      page.Data.append(packets[segments[s].Packet], segments[s].Offset, segments[s].Length);
      packetEnds = packetEnds || segments[s].Length < 255;
    }
    const uint64_t granule = packetEnds ? 0 : ~uint64_t(0);  // header packets sit at granule 0
    for (int i = 0; i < 8; ++i) page.Header += char((granule >> (8 * i)) & 0xFF);
    AppendLE32(page.Header, serial);
    AppendLE32(page.Header, sequence++);
    AppendLE32(page.Header, 0);
    page.Header += char(lacing.size());
    page.Header += lacing;
    SetChecksum(page.Header, page.Data);
    continued = segments[last - 1].Length == 255;
    pages.push_back(std::move(page));
  }
  return pages;
}

bool HoldsPageSignature(TQXFile& file, int64_t from, int64_t to) {
  constexpr size_t kStep = 1 << 16;
  for (int64_t at = from; at < to; at += kStep) {
    const std::string part = ReadAt(file, at, kStep + 3);  // overlaps the next step by 3 bytes
    if (part.find("OggS") != std::string::npos) return true;
  }
  return false;
}

// Copies the pages from Offset to the end of the file, renumbering the pages
// of Serial by Shift. Bytes after the last page (an appended trailer) are
// copied as they are; false when pages follow something that is not a page.
bool CopyRenumbered(TQXFile& file, int64_t offset, uint32_t serial, int64_t shift, TFileRewrite& rewrite) {
  const int64_t size = file.Size();
  TOggPage page;
  while (offset < size) {
    if (!ReadPage(file, offset, page))
      return !HoldsPageSignature(file, offset, size) && rewrite.CopyRange(offset, size);
    if (page.Serial() == serial) {
      StoreLE32(page.Header, 18, uint32_t(int64_t(page.Sequence()) + shift));
      SetChecksum(page.Header, page.Data);
    }
    if (!rewrite.Append(page.Header) || !rewrite.Append(page.Data)) return false;
    offset = page.End();
  }
  return true;
}

}  // namespace

bool TQXOggTag::WriteComments(bool keepOthers) {
  TQXFile file(FileName, false, fmReadDenyWrite);
  if (!file.Opened() || !IsWritableFile(FileName)) return false;
  const int64_t start = ID3v2TagsEnd(file);
  THeaderPackets headers;
  // Refused, file untouched: the headers are not laid out as Vorbis requires.
  if (!ReadHeaderPackets(file, start, 3, headers) || !headers.Clean || !IsIdentification(headers.Packets[0]))
    return false;
  std::string vendor;
  std::vector<std::string> items;
  if (!SplitComments(headers.Packets[1], vendor, items)) return false;
  // The comments and vendor as they are now in the file, changed where this object's fields differ.
  const std::string packet = TQXOggTag(FileName).RenderCommentPacket(*this, keepOthers);

  const TOggPage& first = headers.Pages.front();
  const size_t oldCount = headers.PacketPages[2] - 1;
  const std::vector<TOggPage> pages = Paginate({packet, headers.Packets[2]}, first.Serial(), first.Sequence() + 1);
  const int64_t shift = int64_t(pages.size()) - int64_t(oldCount);
  const int64_t restStart = headers.Pages[headers.PacketPages[2] - 1].End();

  TFileRewrite rewrite(FileName);
  if (!rewrite.CopyRange(0, first.End())) return false;
  for (const TOggPage& page : pages)
    if (!rewrite.Append(page.Header) || !rewrite.Append(page.Data)) return false;
  const bool rest = shift == 0 ? rewrite.CopyRange(restStart, file.Size())
                               : CopyRenumbered(file, restStart, first.Serial(), shift, rewrite);
  return rest && rewrite.Commit() && Read();
}

bool TQXOggTag::Write() { return WriteComments(true); }

bool TQXOggTag::Remove() { return WriteComments(false); }

}  // namespace qx
