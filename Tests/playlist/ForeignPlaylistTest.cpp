// Playlists as other programs write them: line ends of every platform, lists
// named ".m3u" that hold Windows paths, loose PLS and B4S files, streaming
// lists and files that mix text encodings.

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "PlaylistTestSupport.h"
#include "QXPlaylistUtils.h"
#include "TestSupport.h"
#include "UPlaylist.h"

using namespace qx;
using qxtest::Captions;
using qxtest::FileNames;
using qxtest::FillList;
using TNames = std::vector<std::string>;

namespace {

class ForeignPlaylists : public ::testing::Test {
 protected:
  int Load(const std::string& name, const std::string& content) {
    qxtest::WriteFile(Dir.File(name), content);
    return LoadPlaylist(List, Dir.File(name), true, &Format);
  }
  uint32_t LengthOf(int index) const { return List.Items()[index].Length; }

  qxtest::TTempDir Dir;
  TQXPlaylist List;
  TPlaylistFormat Format = TPlaylistFormat::Unknown;
};

}  // namespace

// A lone CR (classic Mac OS) and CR LF end lines like LF, in detection and in
// every line-based reader.
TEST_F(ForeignPlaylists, EveryLineEndEndsALine) {
  struct TCase {
    const char* Name;
    std::string Content;  // lines joined by "\n"
    TPlaylistFormat Format;
    TNames Files;
  };
  const std::vector<TCase> cases = {
      {"a.m3u", "#EXTM3U\n#EXTINF:5,Five\n/m/a.mp3\n/m/b.mp3", TPlaylistFormat::M3U, {"/m/a.mp3", "/m/b.mp3"}},
      {"a.pls", "[playlist]\nFile1=/m/a.mp3\nFile2=/m/b.mp3\nNumberOfEntries=2\nVersion=2", TPlaylistFormat::PLS,
       {"/m/a.mp3", "/m/b.mp3"}},
      {"a.qpl", "[Files]\nCount=2\n1=/m/a.mp3\n2=/m/b.mp3", TPlaylistFormat::QPL, {"/m/a.mp3", "/m/b.mp3"}},
      {"a.lap", "C:\\a.mp3\n>N Title\nC:\\b.mp3", TPlaylistFormat::LAP, {"C:\\a.mp3", "C:\\b.mp3"}},
      {"a.mls", "\"C:\\a.mp3\"\n\"C:\\b.mp3\"", TPlaylistFormat::MLS, {"C:\\a.mp3", "C:\\b.mp3"}},
  };
  for (const auto& test : cases) {
    for (const char* end : {"\r", "\r\n"}) {
      std::string content = test.Content;
      for (size_t at = content.find('\n'); at != std::string::npos; at = content.find('\n', at + 2))
        content.replace(at, 1, end);
      Load(test.Name, content);
      EXPECT_EQ(Format, test.Format) << test.Name;
      EXPECT_EQ(FileNames(List), test.Files) << test.Name << " with " << (end[1] ? "CR LF" : "CR");
    }
  }
  Load("a.m3u", "#EXTM3U\r#EXTINF:5,Five\r/m/a.mp3\r");
  EXPECT_EQ(Captions(List), (TNames{"Five"}));
  EXPECT_EQ(LengthOf(0), 5000u);
}

// A header-less ".m3u" that mixes Windows drive paths with relative paths and
// URLs is M3U, not a LAP or MLS list that would drop every other line.
TEST_F(ForeignPlaylists, M3UNameWinsOverPathShapedLines) {
  const std::string m3u =
      "F:\\music\\x.mp3\r\nrel\\y.mp3\r\nhttp://radio.example/live\r\n\"C:\\quoted.mp3\"\r\n"
      "G:\\z.ogg\r\n../up.flac\r\n";
  for (const char* name : {"mixed.m3u", "mixed.M3U8"}) {
    EXPECT_EQ(Load(name, m3u), 0);
    EXPECT_EQ(Format, TPlaylistFormat::M3U);
    EXPECT_EQ(List.Count(), 6) << name;
  }
  EXPECT_EQ(FileNames(List)[1], Dir.File("rel/y.mp3"));
  Load("mixed.lap", m3u);
  EXPECT_EQ(Format, TPlaylistFormat::LAP);
}

// Blanks between "#EXTINF:" and the duration keep the length.
TEST_F(ForeignPlaylists, ExtInfDurationAfterBlanks) {
  Load("blank.m3u", "#EXTM3U\n#EXTINF: 1.11,Title\n/a.mp3\n#EXTINF:\t 7 ,Seven\n/b.mp3\n");
  EXPECT_EQ(LengthOf(0), 1110u);
  EXPECT_EQ(LengthOf(1), 7000u);
  EXPECT_EQ(Captions(List), (TNames{"Title", "Seven"}));
}

// PLS as stations write it: no Version line, a NumberOfEntries that is too
// small, missing or misspelled. An explicit version other than 2 is refused.
TEST_F(ForeignPlaylists, LoosePLS) {
  const std::vector<std::pair<std::string, size_t>> cases = {
      {"[playlist]\nFile1=http://a.example/\nTitle1=A\nNumberOfEntries=1\n", 1},
      {"[playlist]\nnumberofentries=1\nFile1=/a.mp3\nFile2=/b.mp3\nFile3=/c.mp3\nVersion=2\n", 3},
      {"[playlist]\nfile1=/a.mp3\ntitle1=A\n\nfile2=/b.mp3\n", 2},
      {"[playlist]\nNumberOfEntrys=2\nFile1=/a.mp3\nFile2=/b.mp3\n", 2},
      {"[playlist]\nNumberOfEntries=1\nFile1=/a.mp3\nVersion=1\n", 0},
      {"[playlist]\nNumberOfEntries=3\nVersion=2\n", 0},
  };
  for (const auto& [pls, count] : cases) {
    List.Clear();
    FillList(List, {"keep"});
    Load("loose.pls", pls);
    EXPECT_EQ(Format, TPlaylistFormat::PLS);
    EXPECT_EQ(FileNames(List).size(), count == 0 ? 1 : count) << pls;
  }
  Load("loose.pls", "[playlist]\nFile1=http://a.example/\nTitle1=A\nLength1=-1\n");
  EXPECT_EQ(Captions(List), (TNames{"A"}));
}

// B4S as other programs write it: self-closing entries, entries without a
// source skipped, "file://" URLs as local paths, the whole document on one line.
TEST_F(ForeignPlaylists, B4SFromOtherWriters) {
  const std::string b4s =
      "<?xml version=\"1.0\" encoding='UTF-8' standalone=\"yes\"?><WinampXML><!-- Generated -->"
      "<playlist num_entries=\"6\" label=\"x\">"
      "<entry Playstring=\"file:///home/u/My%20Music/caf%C3%A9.mp3\"/>"
      "<entry Playstring=\"\"><Name>Empty</Name><Length>1000</Length></entry>"
      "<entry label=\"no source\"><Name>None</Name></entry>"
      "<entry Playstring=\"file://localhost/m/b.ogg\"><Name>B</Name><Length>2000</Length></entry>"
      "<entry Playstring=\"file:///C:/Music/c.mp3\"></entry>"
      "<entry Playstring=\"http://radio.example/a%20b\"/>"
      "</playlist></WinampXML>";
  EXPECT_EQ(Load("one-line.b4s", b4s), 0);
  EXPECT_EQ(Format, TPlaylistFormat::B4S);
  EXPECT_EQ(FileNames(List), (TNames{"/home/u/My Music/café.mp3", "/m/b.ogg", "C:/Music/c.mp3",
                                     "http://radio.example/a%20b"}));
  EXPECT_EQ(Captions(List), (TNames{"café", "B", "c", "http://radio.example/a%20b"}));
  EXPECT_EQ(List.TotalLength(), 2000u);
}

// "file:" URLs become local paths wherever a list holds them; URLs of other
// hosts, and escapes that would make no valid path, stay URLs.
TEST(FileURLs, BecomeLocalPaths) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"file:///a/b%20c.mp3", "/a/b c.mp3"},
      {"FILE://localhost/a.mp3", "/a.mp3"},
      {"file:///C:/x/y.mp3", "C:/x/y.mp3"},
      {"file:///a/100%.mp3", "/a/100%.mp3"},
      {"file:///a/b.mp3?query#part", "/a/b.mp3"},
      {"file://server/share/a.mp3", "file://server/share/a.mp3"},
      {"file:///a/%00.mp3", "file:///a/%00.mp3"},
      {"file:///a/caf%E9.mp3", "file:///a/caf%E9.mp3"},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(ResolvePlaylistPath(url, "/lists"), expected) << url;
}

// An HTTP Live Streaming list is one stream: one entry for the list itself,
// whether it lists segments or variant streams.
TEST_F(ForeignPlaylists, StreamingListIsOneEntry) {
  const std::vector<std::string> lists = {
      "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:10,\nseg0.ts\n#EXTINF:10,\nseg1.ts\n"
      "#EXTINF:10,\nseg2.ts\n#EXT-X-ENDLIST\n",
      "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1280000\nlow/index.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=2560000\n"
      "mid/index.m3u8\n",
  };
  for (const auto& text : lists) {
    EXPECT_EQ(Load("stream.m3u8", text), 0);
    EXPECT_EQ(FileNames(List), (TNames{Dir.File("stream.m3u8")}));
    EXPECT_EQ(Captions(List), (TNames{"stream"}));
  }
}

// One Latin-1 line in a UTF-8 list garbles neither the UTF-8 lines nor itself.
TEST_F(ForeignPlaylists, EncodingIsDecidedPerLine) {
  Load("mixed.m3u",
       "#EXTM3U\n#EXTINF:1,Bj\xC3\xB6rk\n/m/\xC3\xA9t\xC3\xA9.mp3\n#EXTINF:2,Caf\xE9\n/m/caf\xE9.mp3\n"
       "#EXTINF:3,\xE6\x97\xA5\xE6\x9C\xAC\n/m/\xE6\x97\xA5.mp3\n");
  EXPECT_EQ(Captions(List), (TNames{"Björk", "Café", "日本"}));
  EXPECT_EQ(FileNames(List), (TNames{"/m/été.mp3", "/m/café.mp3", "/m/日.mp3"}));

  Load("mixed.b4s",
       "<WinampXML><playlist num_entries=\"2\"><entry Playstring=\"/caf\xE9.mp3\"><Name>Caf\xE9</Name></entry>\n"
       "<entry Playstring=\"/\xC3\xA9t\xC3\xA9.mp3\"><Name>\xC3\xA9t\xC3\xA9</Name></entry></playlist></WinampXML>");
  EXPECT_EQ(Captions(List), (TNames{"Café", "été"}));
}

namespace {

struct TOracleEntry {
  std::string File;
  std::string Title;
};

// What totem-pl-parser reads from Path; false when it handles no playlist there.
bool OracleEntries(const std::string& path, std::vector<TOracleEntry>& entries) {
  const auto result = qxtest::RunCommand("/usr/bin/python3 " + qxtest::ShellQuote(QX_PLAYLIST_TESTS "/totem_oracle.py") +
                                         " " + qxtest::ShellQuote(path) + " 2>&1");
  EXPECT_EQ(result.ExitStatus, 0) << result.Stdout;
  std::istringstream lines(result.Stdout);
  std::string code;
  std::getline(lines, code);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t tab = line.find('\t');
    entries.push_back({line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)});
  }
  return code != "0" || !entries.empty();
}

}  // namespace

// Real lists from other projects' test data load as totem-pl-parser reads
// them: the same entries in the same order, with its titles where it has one.
// A list it declines as a stream (HTTP Live Streaming) is one entry for itself.
TEST(PlaylistCorpus, ReadsAsTotemPlParserDoes) {
  int files = 0;
  for (const auto& file : std::filesystem::directory_iterator(QX_PLAYLIST_TESTS "/data")) {
    const std::string path = file.path().string();
    if (file.path().extension() == ".md") continue;
    ++files;
    TQXPlaylist list;
    LoadPlaylist(list, path, true);
    std::vector<TOracleEntry> expected;
    if (!OracleEntries(path, expected)) expected.push_back({path, ""});
    ASSERT_EQ(list.Count(), static_cast<int>(expected.size())) << path;
    for (int i = 0; i < list.Count(); ++i) {
      const TOracleEntry& entry = expected[static_cast<size_t>(i)];
      EXPECT_EQ(list.Items()[i].FileName, entry.File) << path;
      EXPECT_EQ(list.Items()[i].Caption, entry.Title.empty() ? DefaultEntryTitle(entry.File) : entry.Title) << path;
    }
  }
  EXPECT_GE(files, 10);
}
