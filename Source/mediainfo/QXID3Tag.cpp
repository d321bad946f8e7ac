#include "QXID3Tag.h"

#include <algorithm>
#include <cstring>

#include "QXFiles.h"
#include "QXTagUtils.h"

namespace qx {

namespace {

constexpr const char* kGenres[ID3v1NoGenre] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal", "New Age",
    "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial", "Alternative", "Ska",
    "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion",
    "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock",
    "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic",
    "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
    "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave",
    "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro",
    "Musical", "Rock & Roll", "Hard Rock", "Folk", "Folk/Rock", "National Folk", "Swing", "Fast Fusion", "Bebob",
    "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock",
    "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson",
    "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam",
    "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock",
    "Drum Solo", "Acapella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror",
    "Indie", "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal", "Black Metal",
    "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa", "Trash Metal", "Anime", "JPop",
    "Synthpop"};

constexpr size_t kTrailerSize = 128;
constexpr int64_t kDefaultTagSize = 4096;
constexpr int64_t kMaxTagSize = (int64_t(1) << 28) - 1;

// An ID3v1 text field: up to its first zero byte, trailing blanks trimmed.
std::string TrailerText(const std::string& trailer, size_t at, size_t length) {
  std::string_view field = UpToZero(std::string_view(trailer).substr(at, length));
  while (!field.empty() && static_cast<unsigned char>(field.back()) <= 0x20) field.remove_suffix(1);
  return Latin1ToUTF8(field);
}

std::string ReadTrailer(TQXFile& file) {
  const int64_t size = file.Size();
  if (size < int64_t(kTrailerSize)) return {};
  std::string trailer = ReadAt(file, size - int64_t(kTrailerSize), kTrailerSize);
  return trailer.size() == kTrailerSize && trailer.compare(0, 3, "TAG") == 0 ? trailer : std::string();
}

}  // namespace

// ---------------------------------------------------------------- ID3v1

TQXID3v1Tag::TQXID3v1Tag(std::string fileName) : FileName(std::move(fileName)) { Read(); }

void TQXID3v1Tag::Reset() {
  Title.clear(), Artist.clear(), Album.clear(), Year.clear(), Comment.clear();
  TrackText.clear(), Genre.clear();
  Track = 0;
  GenreId = ID3v1NoGenre;
}

bool TQXID3v1Tag::Exists() const {
  return !Title.empty() || !Artist.empty() || !Album.empty() || !Year.empty() || !Comment.empty();
}

std::string TQXID3v1Tag::GenreName(int id) { return id >= 0 && id < ID3v1NoGenre ? kGenres[id] : ""; }

uint8_t TQXID3v1Tag::GenreIndex(std::string_view name) {
  for (uint8_t i = 0; i < ID3v1NoGenre; ++i)
    if (!name.empty() && name == kGenres[i]) return i;
  return ID3v1NoGenre;
}

bool TQXID3v1Tag::Read() {
  Reset();
  TQXFile file(FileName, false, fmReadDenyWrite);
  const std::string trailer = ReadTrailer(file);
  if (trailer.empty()) return false;
  Title = TrailerText(trailer, 3, 30);
  Artist = TrailerText(trailer, 33, 30);
  Album = TrailerText(trailer, 63, 30);
  Year = TrailerText(trailer, 93, 4);
  GenreId = std::min<uint8_t>(static_cast<uint8_t>(trailer[127]), ID3v1NoGenre);
  Genre = GenreName(GenreId);
  const char b125 = trailer[125], b126 = trailer[126];
  if ((b125 == 0 && b126 != 0) || (b125 == ' ' && b126 != ' ')) {
    Comment = TrailerText(trailer, 97, 28);
    Track = static_cast<uint8_t>(b126);
    TrackText = std::to_string(Track);
  } else {
    Comment = TrailerText(trailer, 97, 30);
  }
  return true;
}

std::string TQXID3v1Tag::RenderTrailer() const {
  std::string trailer(kTrailerSize, '\0');
  trailer.replace(0, 3, "TAG");
  auto put = [&](const std::string& text, size_t at, size_t length) {
    const std::string latin1 = UTF8ToLatin1(text);
    trailer.replace(at, std::min(latin1.size(), length), latin1, 0, length);
  };
  put(Title, 3, 30);
  put(Artist, 33, 30);
  put(Album, 63, 30);
  put(Year, 93, 4);
  put(Comment, 97, 30);
  trailer[127] = static_cast<char>(GenreId);
  if (Track != 0) {
    trailer[125] = 0;
    trailer[126] = static_cast<char>(Track);
  }
  return trailer;
}

bool TQXID3v1Tag::Write() {
  TQXFile file(FileName, false, fmReadDenyWrite);
  if (!file.Opened()) return false;
  const int64_t audioEnd = file.Size() - (ReadTrailer(file).empty() ? 0 : int64_t(kTrailerSize));
  TFileRewrite rewrite(FileName);
  return rewrite.CopyRange(0, audioEnd) && rewrite.Append(RenderTrailer()) && rewrite.Commit();
}

bool TQXID3v1Tag::Remove() {
  TQXFile file(FileName, false, fmReadDenyWrite);
  if (ReadTrailer(file).empty()) return false;
  TFileRewrite rewrite(FileName);
  return rewrite.CopyRange(0, file.Size() - int64_t(kTrailerSize)) && rewrite.Commit();
}

// ---------------------------------------------------------------- ID3v2

int64_t ID3v2TagSize(const unsigned char* header, int64_t fileSize) {
  if (std::memcmp(header, "ID3", 3) != 0) return 0;
  int64_t size = int64_t(ReadSyncSafe(header + 6)) + 10;
  if (header[5] & 0x10) size += 10;
  return size > fileSize ? 0 : size;
}

namespace {

enum : uint8_t {
  kTagUnsynchronised = 0x80,
  kTagExtendedHeader = 0x40,
  kTagCompressed22 = 0x40,  // version 2.2 only: no known compression scheme
  kTagFooter = 0x10,
};

// The text frames the player edits, with their identifiers in 2.2 and in
// 2.3/2.4, and the field they fill.
struct TTextSlot {
  const char* Id22;
  const char* Id23;
  std::string TQXID3v2Tag::*Field;
};

constexpr TTextSlot kTextSlots[] = {
    {"TT2", "TIT2", &TQXID3v2Tag::Title},    {"TP1", "TPE1", &TQXID3v2Tag::Artist},
    {"TAL", "TALB", &TQXID3v2Tag::Album},    {"TRK", "TRCK", &TQXID3v2Tag::TrackText},
    {"TYE", "TYER", &TQXID3v2Tag::Year},     {"TCO", "TCON", &TQXID3v2Tag::Genre},
    {"TCM", "TCOM", &TQXID3v2Tag::Composer}, {"TEN", "TENC", &TQXID3v2Tag::Encoder},
    {"TCR", "TCOP", &TQXID3v2Tag::Copyright}, {"TOA", "TOPE", &TQXID3v2Tag::OriginalArtist},
};

const char* SlotId(const TTextSlot& slot, uint8_t version) {
  if (version == 2) return slot.Id22;
  // 2.4 replaced the year frame by the recording time.
  if (version == 4 && slot.Field == &TQXID3v2Tag::Year) return "TDRC";
  return slot.Id23;
}

const char* CommentId(uint8_t version) { return version == 2 ? "COM" : "COMM"; }
const char* LinkId(uint8_t version) { return version == 2 ? "WXX" : "WXXX"; }

std::string Resynchronise(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (size_t i = 0; i < data.size(); ++i) {
    out.push_back(data[i]);
    if (static_cast<unsigned char>(data[i]) == 0xFF && i + 1 < data.size() && data[i + 1] == 0) ++i;
  }
  return out;
}

// Where the first string of Data (in Encoding) ends, and where the next begins.
void FindTerminator(std::string_view data, uint8_t encoding, size_t& end, size_t& next) {
  if (encoding == 1 || encoding == 2) {
    for (size_t i = 0; i + 1 < data.size(); i += 2)
      if (data[i] == 0 && data[i + 1] == 0) {
        end = i, next = i + 2;
        return;
      }
  } else if (const size_t zero = data.find('\0'); zero != std::string_view::npos) {
    end = zero, next = zero + 1;
    return;
  }
  end = next = data.size();
}

// The first string of Data in Encoding (0 Latin-1, 1 UTF-16 with a byte-order
// mark, 2 UTF-16BE, 3 UTF-8), as trimmed UTF-8.
std::string DecodeString(std::string_view data, uint8_t encoding) {
  size_t end, next;
  FindTerminator(data, encoding, end, next);
  data = data.substr(0, end);
  std::string text;
  switch (encoding) {
    case 0: text = Latin1ToUTF8(data); break;
    case 1: {
      const bool bigEndian = data.size() >= 2 && Bytes(data)[0] == 0xFE && Bytes(data)[1] == 0xFF;
      const bool bom = bigEndian || (data.size() >= 2 && Bytes(data)[0] == 0xFF && Bytes(data)[1] == 0xFE);
      text = UTF16ToUTF8(data.substr(bom ? 2 : 0), bigEndian);
      break;
    }
    case 2: text = UTF16ToUTF8(data, true); break;
    case 3: text = std::string(ValidUTF8Prefix(data)); break;
    default: return {};
  }
  return std::string(TrimText(text));
}

// The payload of a frame, undoing per-frame unsynchronisation and skipping the
// extra header bytes; false for compressed or encrypted frames.
bool FramePayload(const TID3v2Frame& frame, uint8_t version, bool tagUnsynchronised, std::string& payload) {
  payload = frame.Data;
  if (version == 3) {
    if (frame.Flags[1] & 0xC0) return false;            // compressed or encrypted
    if (frame.Flags[1] & 0x20) payload.erase(0, 1);     // group identifier
  } else if (version == 4) {
    if (frame.Flags[1] & 0x0C) return false;            // compressed or encrypted
    if (frame.Flags[1] & 0x40) payload.erase(0, 1);     // group identifier
    if ((frame.Flags[1] & 0x02) || tagUnsynchronised) payload = Resynchronise(payload);
    if (frame.Flags[1] & 0x01) payload.erase(0, std::min<size_t>(4, payload.size()));  // data length
  }
  return true;
}

// A text frame's value.
std::string FrameText(std::string_view payload) {
  if (payload.empty()) return {};
  return DecodeString(payload.substr(1), static_cast<uint8_t>(payload[0]));
}

// A comment (encoding, language, description, text) or user link (encoding,
// description, Latin-1 address) frame: its description and value.
void DescribedText(std::string_view payload, bool hasLanguage, std::string& description, std::string& value) {
  description.clear(), value.clear();
  const size_t skip = hasLanguage ? 4 : 1;
  if (payload.size() < skip) return;
  const auto encoding = static_cast<uint8_t>(payload[0]);
  std::string_view rest = payload.substr(skip);
  size_t end, next;
  FindTerminator(rest, encoding, end, next);
  description = DecodeString(rest.substr(0, end), encoding);
  value = hasLanguage ? DecodeString(rest.substr(next), encoding)
                      : std::string(TrimText(Latin1ToUTF8(UpToZero(rest.substr(next)))));
}

std::string EncodeText(std::string_view text) {
  if (FitsLatin1(text)) return '\0' + UTF8ToLatin1(text);
  return std::string("\x01\xFF\xFE", 3) + UTF8ToUTF16LE(text);
}

}  // namespace

struct TQXID3v2Tag::TParsed {
  int64_t FileSize = 0;
  int64_t TagSize = 0;
  bool HasHeader = false;  // "ID3" at the start of the file
  uint8_t Version = 0;
  uint8_t TagFlags = 0;
  bool FramesReadable = false;
  bool FramesComplete = false;  // nothing after the frames but padding
  std::vector<TID3v2Frame> Frames;
  int CommentFrame = -1;  // the frames the comment and the link come from
  int LinkFrame = -1;

  // 2.4 marks unsynchronisation per frame; the tag-wide flag covers them all.
  bool FrameUnsync() const { return Version == 4 && (TagFlags & kTagUnsynchronised); }
};

TQXID3v2Tag::TQXID3v2Tag(std::string fileName) : FileName(std::move(fileName)) { Read(); }

void TQXID3v2Tag::Reset() {
  Size = 0;
  Track = 0;
  FVersion = 0;
  FFrames.clear();
  for (const TTextSlot& slot : kTextSlots) (this->*slot.Field).clear();
  Comment.clear(), Link.clear();
}

bool TQXID3v2Tag::Exists() const {
  return !Title.empty() || !Artist.empty() || !Album.empty() || !Year.empty() || !Genre.empty() ||
         !Comment.empty() || !Composer.empty() || !Encoder.empty() || !Copyright.empty() ||
         !OriginalArtist.empty() || !Link.empty();
}

namespace {

// Splits the tag body (after the header, unsynchronisation undone for 2.2 and
// 2.3) into frames; 2.4 sizes are 7-bit unless PlainSizes. Clean when the
// frames end in padding (zero bytes) or at the end of the tag: anything else
// would be lost by a rewrite.
std::vector<TID3v2Frame> SplitFrames(std::string_view body, uint8_t version, bool plainSizes, bool& clean) {
  std::vector<TID3v2Frame> frames;
  const size_t headerSize = version == 2 ? 6 : 10;
  const size_t idSize = version == 2 ? 3 : 4;
  size_t at = 0;
  while (at + headerSize <= body.size()) {
    const unsigned char* h = Bytes(body) + at;
    if (h[0] < 'A' || h[0] > 'Z') break;  // padding
    const uint32_t size = version == 2                 ? ReadBE24(h + 3)
                          : version == 3 || plainSizes ? ReadBE32(h + 4)
                                                       : ReadSyncSafe(h + 4);
    if (size > body.size() - at - headerSize) break;
    TID3v2Frame frame;
    frame.Id.assign(body.substr(at, idSize));
    if (version != 2) frame.Flags = {h[8], h[9]};
    frame.Data.assign(body.substr(at + headerSize, size));
    frames.push_back(std::move(frame));
    at += headerSize + size;
  }
  clean = body.find_first_not_of('\0', at) == std::string_view::npos;
  return frames;
}

// Bytes of the extended header at the start of Body, 0 without one.
size_t ExtendedHeaderSize(std::string_view body, uint8_t version, uint8_t flags) {
  if (!(flags & kTagExtendedHeader) || version == 2 || body.size() < 4) return 0;
  const size_t size = version == 3 ? ReadBE32(Bytes(body)) + size_t(4) : ReadSyncSafe(Bytes(body));
  return std::min(size, body.size());
}

// The comment or link frame the player shows and edits: the first without a
// description (others are notes of other programs), else the first; -1 when none.
int DescribedFrame(const std::vector<TID3v2Frame>& frames, std::string_view id, uint8_t version, bool tagUnsync) {
  int first = -1;
  std::string payload, description, value;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].Id != id || !FramePayload(frames[i], version, tagUnsync, payload)) continue;
    DescribedText(payload, id.size() == 4 ? id == "COMM" : id == "COM", description, value);
    if (description.empty()) return int(i);
    if (first < 0) first = int(i);
  }
  return first;
}

}  // namespace

bool TQXID3v2Tag::ParseFile(TParsed& parsed) const {
  TQXFile file(FileName, false, fmReadDenyWrite);
  unsigned char header[10] = {};
  if (!file.Opened() || !file.Read(header, sizeof header) || file.BytesMoved() < sizeof header) return false;
  parsed.FileSize = file.Size();
  parsed.HasHeader = std::memcmp(header, "ID3", 3) == 0;
  if (!parsed.HasHeader) return true;
  parsed.TagSize = ID3v2TagSize(header, parsed.FileSize);
  parsed.Version = header[3];
  parsed.TagFlags = header[5];
  if (parsed.Version < 2 || parsed.Version > 4 || parsed.TagSize == 0) return true;
  if (parsed.Version == 2 && (parsed.TagFlags & kTagCompressed22)) return true;
  const size_t bodySize = size_t(parsed.TagSize - 10 - ((parsed.TagFlags & kTagFooter) ? 10 : 0));
  std::string body = ReadAt(file, 10, bodySize);
  if (body.size() != bodySize) return true;
  if (parsed.Version < 4 && (parsed.TagFlags & kTagUnsynchronised)) body = Resynchronise(body);
  const size_t extended = ExtendedHeaderSize(body, parsed.Version, parsed.TagFlags);
  const std::string_view frames = std::string_view(body).substr(extended);
  bool clean = false;
  parsed.Frames = SplitFrames(frames, parsed.Version, false, clean);
  // Some writers put plain sizes into 2.4 tags.
  if (!clean && parsed.Version == 4) {
    bool plainClean = false;
    std::vector<TID3v2Frame> plain = SplitFrames(frames, 4, true, plainClean);
    if (plainClean) parsed.Frames = std::move(plain), clean = true;
  }
  parsed.FramesReadable = true;
  parsed.FramesComplete = clean;
  parsed.CommentFrame = DescribedFrame(parsed.Frames, CommentId(parsed.Version), parsed.Version, parsed.FrameUnsync());
  parsed.LinkFrame = DescribedFrame(parsed.Frames, LinkId(parsed.Version), parsed.Version, parsed.FrameUnsync());
  return true;
}

void TQXID3v2Tag::TakeFields(const TParsed& parsed) {
  Size = int32_t(parsed.TagSize);
  if (!parsed.FramesReadable) return;
  FVersion = parsed.Version;
  FFrames = parsed.Frames;
  std::string recordingTime, payload, description;
  for (const TID3v2Frame& frame : FFrames) {
    if (!FramePayload(frame, FVersion, parsed.FrameUnsync(), payload)) continue;
    for (const TTextSlot& slot : kTextSlots)
      if (frame.Id == (FVersion == 2 ? slot.Id22 : slot.Id23)) this->*slot.Field = FrameText(payload);
    if (FVersion != 2 && frame.Id == "TDRC") recordingTime = FrameText(payload);
  }
  if (parsed.CommentFrame >= 0 && FramePayload(FFrames[size_t(parsed.CommentFrame)], FVersion, parsed.FrameUnsync(), payload))
    DescribedText(payload, true, description, Comment);
  if (parsed.LinkFrame >= 0 && FramePayload(FFrames[size_t(parsed.LinkFrame)], FVersion, parsed.FrameUnsync(), payload))
    DescribedText(payload, false, description, Link);
  if (Year.empty()) Year = recordingTime;
  Track = static_cast<uint16_t>(FirstNumber(TrackText, 0xFFFF));
  // "(17)Rock" shows Rock: everything up to the last ")" is a reference.
  if (const size_t paren = Genre.rfind(')'); paren != std::string::npos) Genre.erase(0, paren + 1);
}

bool TQXID3v2Tag::Read() {
  Reset();
  TParsed parsed;
  if (!ParseFile(parsed)) return false;
  TakeFields(parsed);
  return true;
}

namespace {

std::string RenderFrame(std::string_view id, std::array<uint8_t, 2> flags, std::string_view data, uint8_t version) {
  std::string out(id);
  if (version == 2) {
    out += char(data.size() >> 16), out += char(data.size() >> 8), out += char(data.size());
  } else {
    version == 3 ? AppendBE32(out, uint32_t(data.size())) : AppendSyncSafe(out, uint32_t(data.size()));
    out += char(flags[0]), out += char(flags[1]);
  }
  return out += data;
}

}  // namespace

std::string TQXID3v2Tag::RenderTag(const TParsed& parsed) const {
  const uint8_t version = parsed.HasHeader ? parsed.Version : 3;
  std::vector<std::string> edited;
  for (const TTextSlot& slot : kTextSlots) edited.push_back(SlotId(slot, version));
  if (version == 4) edited.push_back("TYER");  // not a 2.4 frame; the year lives in TDRC there

  std::string frames;
  for (const TTextSlot& slot : kTextSlots) {
    std::string text = this->*slot.Field;
    // The track text keeps its "/total" while the number is unchanged.
    if (slot.Field == &TQXID3v2Tag::TrackText)
      text = Track == 0 ? "" : FirstNumber(TrackText, 0xFFFF) == Track ? TrackText : std::to_string(Track);
    if (!text.empty()) frames += RenderFrame(SlotId(slot, version), {}, EncodeText(text), version);
  }
  if (!Comment.empty()) {
    std::string data = EncodeText(Comment);
    const bool wide = data[0] == 1;
    data.insert(1, wide ? std::string("eng\xFF\xFE\0\0", 7) : std::string("eng\0", 4));
    frames += RenderFrame(CommentId(version), {}, data, version);
  }
  if (!Link.empty()) frames += RenderFrame(LinkId(version), {}, std::string(2, '\0') + UTF8ToLatin1(Link), version);

  for (size_t i = 0; i < parsed.Frames.size(); ++i) {
    const TID3v2Frame& frame = parsed.Frames[i];
    const bool replaced = int(i) == parsed.CommentFrame || int(i) == parsed.LinkFrame ||
                          std::find(edited.begin(), edited.end(), frame.Id) != edited.end();
    if (replaced) continue;
    auto flags = frame.Flags;
    if (parsed.FrameUnsync()) flags[1] |= 0x02;  // the tag-wide flag is dropped; each frame keeps saying so
    frames += RenderFrame(frame.Id, flags, frame.Data, version);
  }

  const int64_t needed = 10 + int64_t(frames.size());
  const bool rewrite = !parsed.HasHeader || parsed.TagSize < needed || parsed.TagSize > kDefaultTagSize;
  const int64_t total = std::max(needed, rewrite ? kDefaultTagSize : parsed.TagSize);
  if (total > kMaxTagSize) return {};
  std::string tag = "ID3";
  tag += char(version), tag += '\0', tag += '\0';
  AppendSyncSafe(tag, uint32_t(total - 10));
  tag += frames;
  tag.resize(size_t(total), '\0');
  return tag;
}

bool TQXID3v2Tag::Write() {
  TParsed parsed;
  if (!ParseFile(parsed)) return false;
  // A tag we cannot take apart whole is never replaced: its frames would be lost.
  if (parsed.HasHeader && !(parsed.FramesReadable && parsed.FramesComplete)) return false;
  const std::string tag = RenderTag(parsed);
  if (tag.empty()) return false;
  TFileRewrite rewrite(FileName);
  if (!(rewrite.Append(tag) && rewrite.CopyRange(parsed.TagSize, parsed.FileSize) && rewrite.Commit())) return false;
  return Read();
}

bool TQXID3v2Tag::Remove() {
  TParsed parsed;
  if (!ParseFile(parsed) || !parsed.HasHeader || parsed.TagSize == 0) return false;
  TFileRewrite rewrite(FileName);
  if (!(rewrite.CopyRange(parsed.TagSize, parsed.FileSize) && rewrite.Commit())) return false;
  Reset();
  return true;
}

}  // namespace qx
