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

namespace {

// The file's own genre byte while the genre is unchanged: other programs read
// the numbers above 147 that mean "none" here as genres of their longer lists.
// A genre set to none is written as 255, which every reader takes for none.
uint8_t GenreByte(uint8_t genreId, const std::string& oldTrailer) {
  if (!oldTrailer.empty()) {
    const auto old = static_cast<uint8_t>(oldTrailer[127]);
    if (std::min(old, ID3v1NoGenre) == genreId) return old;
  }
  return genreId >= ID3v1NoGenre ? 0xFF : genreId;
}

}  // namespace

std::string TQXID3v1Tag::RenderTrailer(const std::string& oldTrailer) const {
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
  trailer[127] = static_cast<char>(GenreByte(GenreId, oldTrailer));
  if (Track != 0) {
    trailer[125] = 0;
    trailer[126] = static_cast<char>(Track);
  }
  return trailer;
}

bool TQXID3v1Tag::Write() {
  TQXFile file(FileName, false, fmReadDenyWrite);
  if (!file.Opened()) return false;
  const std::string oldTrailer = ReadTrailer(file);
  const int64_t audioEnd = file.Size() - (oldTrailer.empty() ? 0 : int64_t(kTrailerSize));
  TFileRewrite rewrite(FileName);
  return rewrite.CopyRange(0, audioEnd) && rewrite.Append(RenderTrailer(oldTrailer)) && rewrite.Commit();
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

int64_t ID3v2TagsEnd(TQXFile& file) {
  constexpr int kMaxTags = 16;
  int64_t end = 0;
  for (int tag = 0; tag < kMaxTags; ++tag) {
    const std::string header = ReadAt(file, end, 10);
    const int64_t size = header.size() == 10 ? ID3v2TagSize(Bytes(header), file.Size() - end) : 0;
    if (size == 0) break;
    end += size;
  }
  return end;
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

// The fields a tag shows: the text slots, then the comment and the link.
constexpr size_t kTrackField = 3;
constexpr size_t kYearField = 4;
constexpr size_t kCommentField = std::size(kTextSlots);
constexpr size_t kLinkField = kCommentField + 1;
constexpr size_t kFieldCount = kLinkField + 1;
static_assert(kTextSlots[kTrackField].Field == &TQXID3v2Tag::TrackText);
static_assert(kTextSlots[kYearField].Field == &TQXID3v2Tag::Year);

const char* SlotId(const TTextSlot& slot, uint8_t version) { return version == 2 ? slot.Id22 : slot.Id23; }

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

// The frames one field may be read from (in file order): those a clear
// removes, the one it shows, and whether an edit may rewrite that one.
struct TFieldFrames {
  std::vector<size_t> All;
  int Shown = -1;
  bool Replaceable = true;
};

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
  std::array<TFieldFrames, kFieldCount> Fields;

  // 2.4 marks unsynchronisation per frame; the tag-wide flag covers them all.
  bool FrameUnsync() const { return Version == 4 && (TagFlags & kTagUnsynchronised); }
  void FindFields();
};

// A later text frame of the same identifier wins; the year falls back on the
// recording time of 2.4. The comment and the link are the first frames
// without a description; frames with one ("iTunNORM", "ID3v1 Comment", the
// "c0" of GStreamer) are shown only when there is none, and an edit never
// rewrites them: it adds a frame without a description.
void TQXID3v2Tag::TParsed::FindFields() {
  std::string payload, description, value;
  std::vector<size_t> recordingTimes;
  int described[kFieldCount];
  std::fill(std::begin(described), std::end(described), -1);
  for (size_t i = 0; i < Frames.size(); ++i) {
    const std::string& id = Frames[i].Id;
    if (!FramePayload(Frames[i], Version, FrameUnsync(), payload)) continue;
    for (size_t f = 0; f < kCommentField; ++f)
      if (id == SlotId(kTextSlots[f], Version)) {
        Fields[f].All.push_back(i);
        Fields[f].Shown = int(i);
      }
    if (Version != 2 && id == "TDRC") recordingTimes.push_back(i);
    const bool comment = id == CommentId(Version);
    if (!comment && id != LinkId(Version)) continue;
    DescribedText(payload, comment, description, value);
    const size_t f = comment ? kCommentField : kLinkField;
    if (!description.empty()) {
      if (described[f] < 0) described[f] = int(i);
      continue;
    }
    Fields[f].All.push_back(i);
    if (Fields[f].Shown < 0) Fields[f].Shown = int(i);
  }
  for (const size_t f : {kCommentField, kLinkField})
    if (Fields[f].Shown < 0 && described[f] >= 0) Fields[f] = {{size_t(described[f])}, described[f], false};
  TFieldFrames& year = Fields[kYearField];
  if (year.Shown < 0 && !recordingTimes.empty()) year.Shown = int(recordingTimes.back());
  year.All.insert(year.All.end(), recordingTimes.begin(), recordingTimes.end());
}

bool ID3v2FramePayload(const TID3v2Frame& Frame, uint8_t Version, std::string& Payload) {
  return FramePayload(Frame, Version, false, Payload);
}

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

// Bytes of a well-formed extended header at the start of Body; 0 when there
// is none.
size_t ExtendedHeaderSize(std::string_view body, uint8_t version) {
  if (body.size() < 6) return 0;
  const unsigned char* h = Bytes(body);
  if (version == 3) {
    const uint32_t size = ReadBE32(h);  // without its own 4 bytes: 6, or 10 with a checksum
    return (size == 6 || size == 10) && size + 4 <= body.size() ? size + 4 : 0;
  }
  const bool sevenBits = ((h[0] | h[1] | h[2] | h[3]) & 0x80) == 0;
  const uint32_t size = ReadSyncSafe(h);  // 2.4 counts the whole header; one flag byte follows
  return sevenBits && size >= 6 && size <= body.size() && h[4] == 1 ? size : 0;
}

// Where the frames may start: after the extended header the flags announce,
// and right after the tag header, since some writers set the flag without
// writing one.
std::vector<size_t> FrameStarts(std::string_view body, uint8_t version, uint8_t flags) {
  if (!(flags & kTagExtendedHeader) || version == 2) return {0};
  const size_t extended = ExtendedHeaderSize(body, version);
  if (extended == 0) return {0};
  return {extended, 0};
}

// Splits the tag body along the first layout whose frames end cleanly (some
// 2.4 writers put plain sizes where 7-bit ones belong); true when one does,
// else Frames are those of the first layout.
bool SplitBody(std::string_view body, uint8_t version, uint8_t flags, std::vector<TID3v2Frame>& frames) {
  bool first = true;
  for (const size_t start : FrameStarts(body, version, flags))
    for (const bool plainSizes : {false, true}) {
      if (plainSizes && version != 4) continue;
      bool clean = false;
      std::vector<TID3v2Frame> split = SplitFrames(body.substr(start), version, plainSizes, clean);
      if (first || clean) frames = std::move(split);
      if (clean) return true;
      first = false;
    }
  return false;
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
  parsed.FramesComplete = SplitBody(body, parsed.Version, parsed.TagFlags, parsed.Frames);
  parsed.FramesReadable = true;
  parsed.FindFields();
  return true;
}

void TQXID3v2Tag::TakeFields(const TParsed& parsed) {
  Size = int32_t(parsed.TagSize);
  if (!parsed.FramesReadable) return;
  FVersion = parsed.Version;
  FFrames = parsed.Frames;
  std::string payload, description;
  auto shown = [&](size_t field) {
    const int frame = parsed.Fields[field].Shown;
    return frame >= 0 && FramePayload(FFrames[size_t(frame)], FVersion, parsed.FrameUnsync(), payload);
  };
  for (size_t f = 0; f < kCommentField; ++f)
    if (shown(f)) this->*kTextSlots[f].Field = FrameText(payload);
  if (shown(kCommentField)) DescribedText(payload, true, description, Comment);
  if (shown(kLinkField)) DescribedText(payload, false, description, Link);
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

// The identifier of a new frame for Field: 2.4 keeps the year in the
// recording time.
std::string NewFrameId(size_t field, uint8_t version) {
  if (field == kCommentField) return CommentId(version);
  if (field == kLinkField) return LinkId(version);
  if (field == kYearField && version == 4) return "TDRC";
  return SlotId(kTextSlots[field], version);
}

// The data of a frame holding Text for Field (without a description); empty
// for an empty text.
std::string FieldFrameData(size_t field, const std::string& text) {
  if (text.empty()) return {};
  if (field == kLinkField) return std::string(2, '\0') + UTF8ToLatin1(text);
  std::string data = EncodeText(text);
  if (field == kCommentField)
    data.insert(1, data[0] == 1 ? std::string("eng\xFF\xFE\0\0", 7) : std::string("eng\0", 4));
  return data;
}

}  // namespace

std::string TQXID3v2Tag::FieldText(size_t field) const {
  if (field == kCommentField) return Comment;
  if (field == kLinkField) return Link;
  // The track text keeps its "/total" while the number is unchanged.
  if (field == kTrackField)
    return Track == 0 ? "" : FirstNumber(TrackText, 0xFFFF) == Track ? TrackText : std::to_string(Track);
  return this->*kTextSlots[field].Field;
}

// Every frame stays as it was but those of the fields that differ from what
// the file shows: an edited field replaces the frame it was read from in
// place (or adds one), and a cleared field removes every frame it could be
// read from.
std::string TQXID3v2Tag::RenderTag(const TParsed& parsed) const {
  const uint8_t version = parsed.HasHeader ? parsed.Version : 3;
  TQXID3v2Tag stored("");
  stored.TakeFields(parsed);

  std::vector<std::string> frames;
  for (const TID3v2Frame& frame : parsed.Frames) {
    auto flags = frame.Flags;
    if (parsed.FrameUnsync()) flags[1] |= 0x02;  // the tag-wide flag is dropped; each frame keeps saying so
    frames.push_back(RenderFrame(frame.Id, flags, frame.Data, version));
  }
  std::string added;
  for (size_t f = 0; f < kFieldCount; ++f) {
    const std::string text = FieldText(f);
    if (text == stored.FieldText(f)) continue;
    const std::string data = FieldFrameData(f, text);
    const TFieldFrames& source = parsed.Fields[f];
    if (data.empty()) {
      for (const size_t i : source.All) frames[i].clear();
    } else if (source.Shown >= 0 && source.Replaceable) {
      frames[size_t(source.Shown)] = RenderFrame(parsed.Frames[size_t(source.Shown)].Id, {}, data, version);
    } else {
      added += RenderFrame(NewFrameId(f, version), {}, data, version);
    }
  }
  std::string body;
  for (const std::string& frame : frames) body += frame;
  body += added;

  const int64_t needed = 10 + int64_t(body.size());
  const bool rewrite = !parsed.HasHeader || parsed.TagSize < needed || parsed.TagSize > kDefaultTagSize;
  const int64_t total = std::max(needed, rewrite ? kDefaultTagSize : parsed.TagSize);
  if (total > kMaxTagSize) return {};
  std::string tag = "ID3";
  tag += char(version), tag += '\0', tag += '\0';
  AppendSyncSafe(tag, uint32_t(total - 10));
  tag += body;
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
