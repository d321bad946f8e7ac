// quavix3-tool tags: the tags and stream information of media files, and the
// writers and removers of ID3v1, ID3v2, Vorbis comments and AVI INFO.

#include <unistd.h>

#include <functional>
#include <limits>

#include "Json.h"
#include "QXAVITag.h"
#include "QXCDATag.h"
#include "QXFileFormat.h"
#include "QXID3Tag.h"
#include "QXMPEGAudioTag.h"
#include "QXOggTag.h"
#include "QXWavTag.h"
#include "ToolCommand.h"

namespace qxtool {

namespace {

// Shows the tags and stream data of a media file, or changes one kind of tag in it. RunTags sends
// a single path to Show, which prints one JSON object per structure found, and sends set and
// remove to SetOrRemove. That function picks the tag class and its matching setter by --format and
// runs both through the Change template. Change applies all assignments in memory first and then
// writes or removes, so a bad field stops the command before the file is changed.
constexpr const char* kUsage =
    "usage: quavix3-tool tags FILE\n"
    "       quavix3-tool tags set FILE --format id3v1|id3v2|vorbis|avi FIELD=VALUE...\n"
    "       quavix3-tool tags remove FILE --format id3v1|id3v2|vorbis|avi\n"
    "\n"
    "tags FILE prints the container kind and one object per structure found:\n"
    "\"id3v1\", \"id3v2\", \"mpeg\", \"vorbis\", \"avi_info\", \"wav\", \"cda\".\n"
    "Fields: id3v1: title artist album year comment track genre;\n"
    "id3v2: title artist album track year genre comment composer encoder copyright\n"
    "original_artist link; vorbis: title artist album track date genre comment;\n"
    "avi: the INFO identifiers (INAM, IART, ICMT...).\n"
    "set and remove rewrite the file through a temporary file and print\n"
    "{\"written\": true}; exit status 1 when the file cannot be changed.\n";

TJson ID3v1Json(const qx::TQXID3v1Tag& tag) {
  return TJson::Object({{"title", tag.Title},
                        {"artist", tag.Artist},
                        {"album", tag.Album},
                        {"year", tag.Year},
                        {"comment", tag.Comment},
                        {"track", tag.Track},
                        {"genre_id", tag.GenreId},
                        {"genre", tag.Genre}});
}

TJson ID3v2Json(const qx::TQXID3v2Tag& tag) {
  TJson frames = TJson::Array();
  // Only the frame identifiers are listed, in the order the tag holds them; the decoded texts are
  // in the named keys.
  for (const qx::TID3v2Frame& frame : tag.Frames()) frames.Push(frame.Id);
  return TJson::Object({{"version", tag.Version()},
                        {"size", tag.Size},
                        {"title", tag.Title},
                        {"artist", tag.Artist},
                        {"album", tag.Album},
                        {"track", tag.Track},
                        {"track_text", tag.TrackText},
                        {"year", tag.Year},
                        {"genre", tag.Genre},
                        {"comment", tag.Comment},
                        {"composer", tag.Composer},
                        {"encoder", tag.Encoder},
                        {"copyright", tag.Copyright},
                        {"original_artist", tag.OriginalArtist},
                        {"link", tag.Link},
                        {"frames", frames}});
}

// "vbr" holds the identifier of the VBR header when one was found and null otherwise, so the key
// is present in both cases.
TJson MPEGJson(const qx::TQXMPEGAudioTag& mpeg) {
  return TJson::Object({{"version", mpeg.Version},
                        {"layer", mpeg.Layer},
                        {"bitrate", mpeg.BitRate},
                        {"sample_rate", mpeg.SampleRate},
                        {"channel_mode", mpeg.ChannelMode},
                        {"emphasis", mpeg.Emphasis},
                        {"frames", mpeg.Frames},
                        {"duration_ms", mpeg.Duration},
                        {"vbr", mpeg.VBR.Found ? TJson(mpeg.VBR.ID) : TJson()}});
}

// "comments" lists the entries as the tag object holds them, beside the separate keys for the
// common fields, so entries without a key of their own still show up.
TJson VorbisJson(const qx::TQXOggTag& ogg) {
  TJson comments = TJson::Array();
  for (const std::string& item : ogg.Comments()) comments.Push(item);
  return TJson::Object({{"channels", ogg.Channels},
                        {"sample_rate", ogg.SampleRate},
                        {"nominal_bitrate", ogg.NominalBitRate},
                        {"samples", ogg.Samples},
                        {"duration_ms", ogg.Duration()},
                        {"bitrate", ogg.BitRate()},
                        {"vendor", ogg.Vendor},
                        {"title", ogg.Title},
                        {"artist", ogg.Artist},
                        {"album", ogg.Album},
                        {"track", ogg.Track},
                        {"date", ogg.Date},
                        {"genre", ogg.Genre},
                        {"comment", ogg.Comment},
                        {"comments", comments}});
}

TJson AVIJson(const qx::TQXAVITag& avi) {
  TJson info = TJson::Object();
  // Empty slots are skipped, so "info" can be an empty object. AVIInfoIDs and Info are parallel
  // arrays and must keep the same order.
  for (int slot = 0; slot < qx::AVIInfoCount; ++slot)
    if (!avi.Info[size_t(slot)].empty()) info.Set(qx::AVIInfoIDs[size_t(slot)], avi.Info[size_t(slot)]);
  return TJson::Object({{"status", avi.Status}, {"info", info}});
}

TJson WavJson(const qx::TQXWavTag& wav) {
  return TJson::Object({{"format_id", wav.FormatID},
                        {"format", wav.FormatText},
                        {"channels", wav.Channels},
                        {"channel_text", wav.ChannelText},
                        {"sample_rate", wav.SampleRate},
                        {"bytes_per_second", wav.BytesPerSecond},
                        {"block_align", wav.BlockAlign},
                        {"bits_per_sample", wav.BitsPerSample},
                        {"sample_count", wav.SampleCount},
                        {"header_size", wav.HeaderSize},
                        {"duration_ms", wav.Duration}});
}

TJson CDAJson(const qx::TQXCDATag& cda) {
  return TJson::Object({{"track", cda.Track},
                        {"duration_ms", cda.Duration},
                        {"start_seconds", cda.Position},
                        {"title", cda.Title},
                        {"artist", cda.Artist},
                        {"disc_title", cda.DiscTitle}});
}

// The ID3 checks run for every kind of file, while the other sections depend on the detected kind.
// A section that does not apply is left out of the output rather than set to null.
int Show(const std::string& file) {
  if (access(file.c_str(), R_OK) != 0) return Fail("cannot read " + file);
  const qx::TFileFormat kind = qx::GetFileFormat(file);
  TJson out = TJson::Object({{"file", file}, {"kind", int(kind)}, {"name", qx::FileFormatName(kind)}});
  qx::TQXMPEGAudioTag mpeg(file);  // reads both ID3 tags as well
  if (mpeg.ID3v1.Read()) out.Set("id3v1", ID3v1Json(mpeg.ID3v1));
  if (mpeg.ID3v2.Size > 0) out.Set("id3v2", ID3v2Json(mpeg.ID3v2));
  // Both conditions are needed: the tag object is built for any file, and even a file detected as
  // MPEG audio may yield no frame to describe.
  if (kind == qx::ffMPEGAudio && mpeg.Frame.Found) out.Set("mpeg", MPEGJson(mpeg));
  // The readers for the other kinds are temporaries, built from the path only when the kind
  // matches and gone once their JSON has been made.
  if (kind == qx::ffOggVorbis) out.Set("vorbis", VorbisJson(qx::TQXOggTag(file)));
  if (kind == qx::ffAVI) out.Set("avi_info", AVIJson(qx::TQXAVITag(file)));
  if (kind == qx::ffWAV) out.Set("wav", WavJson(qx::TQXWavTag(file)));
  if (kind == qx::ffCDA) out.Set("cda", CDAJson(qx::TQXCDATag(file)));
  PrintJson(out);
  return 0;
}

// How a FIELD=VALUE assignment reaches a tag object.
using TSetter = std::function<bool(const std::string& Field, const std::string& Value)>;

template <typename T>
T Number(const std::string& value, const std::string& field) {
  const long long n = ParseInt(value, field);
  // The range is checked on the long long, before the cast could cut the number down. For uint8_t
  // 255 passes, while 256 is refused instead of becoming 0.
  if (n < 0 || n > std::numeric_limits<T>::max()) throw TUsageError(field + " is out of range: " + value);
  return T(n);
}

// Returns false for an unknown field name, which Change turns into a usage error. A bad track
// number throws from Number instead, so the two mistakes give different messages.
bool SetID3v1(qx::TQXID3v1Tag& tag, const std::string& field, const std::string& value) {
  // Most fields are stored as given, but the genre is turned from a name into its index, since
  // this tag keeps a GenreId.
  if (field == "title") tag.Title = value;
  else if (field == "artist") tag.Artist = value;
  else if (field == "album") tag.Album = value;
  else if (field == "year") tag.Year = value;
  else if (field == "comment") tag.Comment = value;
  else if (field == "track") tag.Track = Number<uint8_t>(value, field);
  else if (field == "genre") tag.GenreId = qx::TQXID3v1Tag::GenreIndex(value);
  else return false;
  return true;
}

bool SetID3v2(qx::TQXID3v2Tag& tag, const std::string& field, const std::string& value) {
  // The track may go up to 65535 here, against 255 for the ID3v1 and Vorbis setters, and the genre
  // is kept as text.
  if (field == "title") tag.Title = value;
  else if (field == "artist") tag.Artist = value;
  else if (field == "album") tag.Album = value;
  else if (field == "track") tag.Track = Number<uint16_t>(value, field);
  else if (field == "year") tag.Year = value;
  else if (field == "genre") tag.Genre = value;
  else if (field == "comment") tag.Comment = value;
  else if (field == "composer") tag.Composer = value;
  else if (field == "encoder") tag.Encoder = value;
  else if (field == "copyright") tag.Copyright = value;
  else if (field == "original_artist") tag.OriginalArtist = value;
  else if (field == "link") tag.Link = value;
  else return false;
  return true;
}

// This format takes "date" where the ID3 setters take "year"; "year" is an unknown field here.
bool SetVorbis(qx::TQXOggTag& tag, const std::string& field, const std::string& value) {
  if (field == "title") tag.Title = value;
  else if (field == "artist") tag.Artist = value;
  else if (field == "album") tag.Album = value;
  else if (field == "track") tag.Track = Number<uint8_t>(value, field);
  else if (field == "date") tag.Date = value;
  else if (field == "genre") tag.Genre = value;
  else if (field == "comment") tag.Comment = value;
  else return false;
  return true;
}

bool SetAVI(qx::TQXAVITag& tag, const std::string& field, const std::string& value) {
  // Field names are the INFO identifiers themselves. SlotOf gives the index into Info, or a
  // negative number for an unknown identifier, which must be caught before the cast to size_t.
  const int slot = qx::TQXAVITag::SlotOf(field);
  if (slot < 0) return false;
  tag.Info[size_t(slot)] = value;
  return true;
}

// Applies the assignments, then Write (or Remove).
template <typename TTag, typename TSet>
bool Change(const std::string& file, bool remove, const TWords& assignments, TSet set) {
  // For Vorbis and AVI the constructor already reads the file, as Show relies on too, so fields
  // that are not assigned keep the values found there.
  TTag tag(file);
  for (const std::string& assignment : assignments) {
    // The split is at the first equals sign, so a value may contain more of them: comment=a=b sets
    // the comment to a=b. With title= the value is empty, which is accepted.
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos) throw TUsageError("expected FIELD=VALUE, not '" + assignment + "'");
    const std::string field = assignment.substr(0, equals);
    // Assignments are applied from left to right, so when a field is named twice the last value
    // stands.
    if (!set(tag, field, assignment.substr(equals + 1))) throw TUsageError("unknown field '" + field + "'");
  }
  // This is the single step that changes the file. For remove the assignment list is empty,
  // because SetOrRemove refuses extra words.
  return remove ? tag.Remove() : tag.Write();
}

int SetOrRemove(const TArgs& args, bool remove) {
  // Position 0 holds the verb and position 1 the file, so two words are the least that can be
  // valid.
  if (args.Positional.size() < 2) throw TUsageError("expected FILE");
  if (remove && args.Positional.size() > 2) throw TUsageError("remove takes only FILE");
  const std::string& file = args.Positional[1];
  // The size check above guarantees that begin() + 2 is not past the end; with just a verb and a
  // file the list comes out empty.
  const TWords assignments(args.Positional.begin() + 2, args.Positional.end());
  const std::string format = args.Get("format");
  // Only read access is tested here. A file that can be read but not changed shows up as a false
  // result from Change.
  if (access(file.c_str(), R_OK) != 0) return Fail("cannot read " + file);
  bool written;
  // The tag class and the setter must belong together in each branch, as the setter takes that
  // class by reference. An absent or unknown format ends in the usage error of the last branch.
  if (format == "id3v1") written = Change<qx::TQXID3v1Tag>(file, remove, assignments, SetID3v1);
  else if (format == "id3v2") written = Change<qx::TQXID3v2Tag>(file, remove, assignments, SetID3v2);
  else if (format == "vorbis") written = Change<qx::TQXOggTag>(file, remove, assignments, SetVorbis);
  else if (format == "avi") written = Change<qx::TQXAVITag>(file, remove, assignments, SetAVI);
  else throw TUsageError("--format must be id3v1, id3v2, vorbis or avi");
  if (!written) return Fail("could not " + std::string(remove ? "remove the tag of " : "write the tag of ") + file);
  PrintJson(TJson::Object({{"written", true}}));
  return 0;
}

int RunTags(const TWords& words) {
  const TArgs args = ParseArgs(words, {"format"});
  if (args.Positional.empty()) throw TUsageError("expected FILE");
  const std::string& first = args.Positional[0];
  // The verbs count only when another word follows. A lone "set" or "remove" falls through and is
  // shown as a file of that name.
  if (args.Positional.size() >= 2 && (first == "set" || first == "remove")) return SetOrRemove(args, first == "remove");
  // --format belongs to set and remove, so giving it with a plain FILE is refused rather than
  // ignored.
  if (args.Positional.size() != 1 || args.Has("format")) throw TUsageError("tags FILE takes no further arguments");
  return Show(first);
}

// Nothing else here refers to RunTags; this object hands it over together with the command's name,
// summary and usage text.
const TRegistration kRegistration{"tags", "read, write and remove the tags of media files", kUsage, RunTags};

}  // namespace

}  // namespace qxtool
