// Files other programs wrote, kept small in Samples/ (see its README): a
// write of one field leaves every other frame, comment and chunk as TagLib and
// mutagen read them before.

#include <gtest/gtest.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/rifffile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <set>

#include "QXMPEGAudioTag.h"
#include "TagFixtures.h"
#include "TestSupport.h"
#include "UFunctions.h"

using namespace qx;
using namespace qxtest;

namespace {

std::string Sample(const std::string& name) { return std::string(QX_TAG_SAMPLES) + "/" + name; }

using TLines = std::multiset<std::string>;

std::string Text(const TagLib::ByteVector& bytes) { return std::string(bytes.data(), bytes.size()); }
std::string Hex(const TagLib::ByteVector& bytes) { return Text(bytes.toHex()); }

// TagLib's view of an AVI: the top-level chunks and the items of the INFO lists.
class TAVIChunks : public TagLib::RIFF::File {
 public:
  explicit TAVIChunks(const std::string& path) : TagLib::RIFF::File(path.c_str(), LittleEndian) {}
  TagLib::Tag* tag() const override { return nullptr; }
  TagLib::AudioProperties* audioProperties() const override { return nullptr; }
  bool save() override { return false; }

  TLines Lines() {
    TLines lines;
    for (unsigned i = 0; i < chunkCount(); ++i) {
      const TagLib::ByteVector data = chunkData(i);
      const std::string name = Text(chunkName(i));
      if (name == "LIST" && data.startsWith("INFO")) {
        const TagLib::RIFF::Info::Tag info(data);
        for (const auto& [id, text] : info.fieldListMap()) lines.insert(Text(id) + "\t" + text.to8Bit(true));
      } else if (name != "JUNK") {
        lines.insert(name + "\t" + Hex(data));
      }
    }
    return lines;
  }
};

// TagLib's view: one line per ID3v2 frame (comments keyed by description) or
// Vorbis comment value.
TLines TagLibLines(const std::string& path) {
  TLines lines;
  if (path.ends_with(".avi")) return TAVIChunks(path).Lines();
  if (path.ends_with(".ogg")) {
    TagLib::Ogg::Vorbis::File file(path.c_str());
    for (const auto& [key, values] : file.tag()->fieldListMap())
      for (const auto& value : values) lines.insert(key.to8Bit(true) + "\t" + value.to8Bit(true));
    return lines;
  }
  TagLib::MPEG::File file(path.c_str());
  for (TagLib::ID3v2::Frame* frame : file.ID3v2Tag()->frameList()) {
    std::string key = Text(frame->frameID());
    if (auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(frame))
      key += ":" + comment->description().to8Bit(true);
    lines.insert(key + "\t" + Hex(frame->render()));
  }
  return lines;
}

TLines MutagenLines(const std::string& path) {
  if (path.ends_with(".avi")) return {};
  const TCommandResult dump = RunCommand("/usr/bin/python3 " + ShellQuote(Sample("mutagen-dump.py")) + " " + ShellQuote(path));
  EXPECT_EQ(dump.ExitStatus, 0) << dump.Stderr;
  TLines lines;
  for (size_t at = 0, end; (end = dump.Stdout.find('\n', at)) != std::string::npos; at = end + 1)
    lines.insert(dump.Stdout.substr(at, end - at));
  return lines;
}

// Lines without those of Key (the edited frame or comment).
TLines Without(const TLines& lines, const std::string& key) {
  TLines out;
  for (const std::string& line : lines)
    if (line.substr(0, line.find('\t')) != key) out.insert(line);
  return out;
}

bool Mentions(const TLines& lines, const std::string& key, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.substr(0, line.find('\t')) == key && line.find(text) != std::string::npos;
  });
}

}  // namespace

// After `tags set` of one field, TagLib and mutagen see every other frame or
// comment as before, and the edited one with its new value.
TEST(RealFiles, SetOneFieldKeepsTheRest) {
  const struct {
    const char* File;
    const char* Format;
    const char* Field;
    const char* TagLibKey;  // as TagLibLines and MutagenLines name the edited frame or comment
    const char* MutagenKey;
    bool TagLibMissesFrames = false;  // TagLib 1.13 loses the last frame behind a 2.4 extended header
  } cases[] = {
      {"tinytag-id3v22-test.mp3", "id3v2", "comment", "COMM:", "COMM::eng"},
      {"tinytag-id3_multiple_artists.mp3", "id3v2", "title", "TIT2", "TIT2"},
      {"tinytag-cbr.mp3", "id3v2", "composer", "TCOM", "TCOM", true},
      {"taglib-duplicate_id3v2.mp3", "id3v2", "album", "TALB", "TALB"},
      {"taglib-lowercase-fields.ogg", "vorbis", "album", "ALBUM", "ALBUM"},
      {"taglib-test.ogg", "vorbis", "title", "TITLE", "TITLE"},
      {"tinytag-composer.ogg", "vorbis", "genre", "GENRE", "GENRE"},
      {"exiftool-RIFF.avi", "avi", "INAM", "INAM", ""},
      {"exiftool-Pentax.avi", "avi", "ISFT", "ISFT", ""},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    const std::string path = CopyTo(Sample(c.File), dir.Path(), c.File);
    if (path.ends_with(".avi")) {  // the movie data was cut away; the RIFF size still counts it
      std::string bytes = ReadFile(path);
      bytes.replace(4, 4, Le32(uint32_t(bytes.size() - 8)));
      WriteFile(path, bytes);
    }
    const TLines taglibBefore = TagLibLines(path), mutagenBefore = MutagenLines(path);
    ASSERT_FALSE(taglibBefore.empty()) << c.File;
    const TCommandResult set = RunTool("tags set " + ShellQuote(path) + " --format " + c.Format + " " +
                                       std::string(c.Field) + "=Edited");
    ASSERT_EQ(set.ExitStatus, 0) << c.File << ": " << set.Stderr;
    const TLines taglibAfter = TagLibLines(path), mutagenAfter = MutagenLines(path);
    const TLines taglibKept = Without(taglibAfter, c.TagLibKey), taglibOld = Without(taglibBefore, c.TagLibKey);
    if (c.TagLibMissesFrames) {
      EXPECT_TRUE(std::includes(taglibKept.begin(), taglibKept.end(), taglibOld.begin(), taglibOld.end())) << c.File;
    } else {
      EXPECT_EQ(taglibKept, taglibOld) << c.File;
    }
    EXPECT_EQ(Without(mutagenAfter, c.MutagenKey), Without(mutagenBefore, c.MutagenKey)) << c.File;
    if (!path.ends_with(".mp3")) {
      EXPECT_TRUE(Mentions(taglibAfter, c.TagLibKey, "Edited")) << c.File;
    }
    if (*c.MutagenKey) {
      EXPECT_TRUE(Mentions(mutagenAfter, c.MutagenKey, "Edited")) << c.File;
    }
  }
}

// An MP3 whose audio follows two ID3v2 tags in a row gets its stream facts.
TEST(RealFiles, AudioAfterTwoTags) {
  const TQXMPEGAudioTag mpeg(Sample("taglib-duplicate_id3v2.mp3"));
  ASSERT_TRUE(mpeg.Frame.Found);
  EXPECT_EQ(mpeg.BitRate, 128);
  EXPECT_EQ(mpeg.SampleRate, 44100);
  EXPECT_NEAR(mpeg.Duration, 131, 2);  // mutagen: 0.1306 s
}
