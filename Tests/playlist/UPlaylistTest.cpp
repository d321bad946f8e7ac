// Playlist files: detection, the eight readers on real-looking files, their
// failure cases, and the native list's round trip.

#include "UPlaylist.h"

#include <array>

#include <gtest/gtest.h>

#include "PlaylistTestSupport.h"
#include "QXPlaylistUtils.h"
#include "QXTextEncoding.h"
#include "TestSupport.h"

using namespace qx;
using qxtest::Captions;
using qxtest::FileNames;
using qxtest::FillList;
using TNames = std::vector<std::string>;

namespace {

std::vector<uint32_t> Lengths(const TQXPlaylist& list) {
  std::vector<uint32_t> lengths;
  for (int i = 0; i < list.Count(); ++i) lengths.push_back(list.Items()[i].Length);
  return lengths;
}

// A temporary folder holding one playlist file, loaded into a list.
class PlaylistFiles : public ::testing::Test {
 protected:
  int Load(const std::string& name, const std::string& content, bool clear = true) {
    qxtest::WriteFile(Dir.File(name), content);
    return LoadPlaylist(List, Dir.File(name), clear, &Format);
  }
  void ExpectEntries(const TNames& files, const TNames& captions, const std::vector<uint32_t>& lengths) {
    EXPECT_EQ(FileNames(List), files);
    EXPECT_EQ(Captions(List), captions);
    EXPECT_EQ(Lengths(List), lengths);
  }
  qxtest::TTempDir Dir;
  TQXPlaylist List;
  TPlaylistFormat Format = TPlaylistFormat::Unknown;
  std::vector<int> Requests;  // indexes of metadata requests

  void SetUp() override {
    List.Hooks().OnRequestMetadata = [this](int index, bool, bool) { Requests.push_back(index); };
  }
};

const char* const kNativeList =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
    "<Quavix3.Playlist item_count=\"3\" current_item=\"3\" name=\"Default\">\r\n"
    "\t<item source=\"/m/a.mp3\">\r\n\t\t<title>A&#95;title</title>\r\n\t\t<length>1000</length>\r\n\t</item>\r\n"
    "\t<item source=\"/m/b.mp3\"><title></title><length>abc</length></item>\r\n"
    "\t<item source=\"/m/c.mp3\"></item>\r\n"
    "\t<item source=\"/m/self.mp3\"/>\r\n"
    "</Quavix3.Playlist>\r\n";

}  // namespace

// The native list: titles, default titles, lengths, the current entry and the total.
TEST_F(PlaylistFiles, NativeListLoadsEntriesAndCurrent) {
  EXPECT_EQ(Load("list.q3l", kNativeList), 2);
  EXPECT_EQ(Format, TPlaylistFormat::Q3L);
  ExpectEntries({"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"}, {"A_title", "b", ""}, {1000, 0, 0});
  EXPECT_EQ(List.CurrentItem(), 2);
  EXPECT_EQ(List.TotalLength(), 1000u);
  EXPECT_TRUE(Requests.empty());
}

// Nothing is loaded, and the list is not cleared, when the count is missing or
// 0; a current_item of 0 leaves no current entry; media playing keeps the
// current entry alone.
TEST_F(PlaylistFiles, NativeListCountAndCurrentRules) {
  FillList(List, {"keep"});
  for (const char* root : {"<Quavix3.Playlist current_item=\"1\">", "<Quavix3.Playlist item_count=\"0\">",
                           "<Quavix3.Playlist item_count=\"many\">"}) {
    EXPECT_EQ(Load("bad.q3l", std::string(root) + "<item source=\"/x\"><title>t</title></item></Quavix3.Playlist>"),
              -1);
    EXPECT_EQ(FileNames(List), (TNames{"keep"}));
  }
  const std::string noCurrent =
      "<Quavix3.Playlist item_count=\"1\" current_item=\"0\"><item source=\"/x.mp3\"/><item source=\"/y.mp3\">"
      "</item></Quavix3.Playlist>";
  EXPECT_EQ(Load("none.q3l", noCurrent), -1);
  EXPECT_EQ(FileNames(List), (TNames{"/y.mp3"}));
  EXPECT_EQ(List.CurrentItem(), -1);

  List.Hooks().IsMediaOpen = [] { return true; };
  List.SetCurrentItem(0);
  EXPECT_EQ(Load("playing.q3l", kNativeList, false), 1);
  EXPECT_EQ(List.CurrentItem(), 0);
}

// Appending a native list makes its own current entry current, not the entry
// at the same index of the old list.
TEST_F(PlaylistFiles, AppendedNativeListOffsetsItsCurrentEntry) {
  FillList(List, {"old1", "old2"});
  EXPECT_EQ(Load("list.q3l", kNativeList, false), 4);
  EXPECT_EQ(List.Items()[4].FileName, "/m/c.mp3");
}

// A list that breaks off keeps the entries the parser delivered before the
// damage, intact.
TEST_F(PlaylistFiles, DamagedNativeListKeepsWhatPrecedesTheDamage) {
  std::string text = "<Quavix3.Playlist item_count=\"200\">\r\n";
  for (int i = 0; i < 200; ++i) text += "<item source=\"/m/" + std::to_string(i) + "\"><title>t</title></item>\r\n";
  EXPECT_EQ(Load("cut.q3l", text + "<item sou<<>>&&"), -1);
  EXPECT_GE(List.Count(), 190);
  for (int i = 0; i < List.Count(); ++i) ASSERT_EQ(List.Items()[i].FileName, "/m/" + std::to_string(i));
}

// A control character XML cannot carry must not make the whole list unreadable.
TEST_F(PlaylistFiles, ControlCharactersDoNotSpoilTheNativeList) {
  FillList(List, {"/m/bell\x07.mp3", "/m/fine.mp3"});
  ASSERT_TRUE(SavePlaylist(List, Dir.File("ctl.q3l")));
  TQXPlaylist loaded;
  LoadPlaylist(loaded, Dir.File("ctl.q3l"), true);
  EXPECT_EQ(FileNames(loaded), (TNames{"/m/bell\xEF\xBF\xBD.mp3", "/m/fine.mp3"}));
}

// Every character of names and titles survives a save and a load, and the
// file is ASCII with the fixed header.
TEST_F(PlaylistFiles, NativeListRoundTripsEveryCharacter) {
  const TNames names = {"/music/Björk – Jóga.mp3", "/m/日本語/曲_1.ogg", "http://radio.example/a?b=1&c=<2>",
                        "/m/tab\there 'q' \"dq\" ~!@#$%^.mp3", "/m/emoji 🎵.flac"};
  const TNames captions = {"Björk – Jóga", "日本語 & <tags>", "", "€‚ƒ„ windows-1252 marks", "🎵 music"};
  for (size_t i = 0; i < names.size(); ++i) {
    TQXPlaylistItem& item = List.Items().Add();
    item.FileName = names[i];
    item.Caption = captions[i];
    item.Length = i == 4 ? 4294967295u : static_cast<uint32_t>(i * 1000);
  }
  List.SetCurrentItem(3);
  ASSERT_TRUE(SavePlaylist(List, Dir.File("saved.txt")));
  const std::string text = qxtest::ReadFile(Dir.File("saved.q3l"));
  EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                               "<!-- ================================== -->\r\n"
                               "<!--  QX Quavix3 - Night Of The Reels  -->\r\n"
                               "<!-- ================================== -->\r\n\r\n"
                               "<Quavix3.Playlist item_count=\"5\" current_item=\"4\" name=\"Default\">\r\n"));
  EXPECT_NE(text.find("\t\t<title>Bj&#246;rk &#8211; J&#243;ga</title>\r\n"), std::string::npos);
  EXPECT_NE(text.find("&#95;"), std::string::npos);
  EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));

  TQXPlaylist loaded;
  EXPECT_EQ(LoadPlaylist(loaded, Dir.File("saved.q3l"), true), 3);
  EXPECT_EQ(FileNames(loaded), names);
  TNames expectedCaptions = captions;
  expectedCaptions[2] = names[2];  // an empty title reads back as the default title
  EXPECT_EQ(Captions(loaded), expectedCaptions);
  EXPECT_EQ(Lengths(loaded), (std::vector<uint32_t>{0, 1000, 2000, 3000, 4294967295u}));
}

// Saving an empty list writes nothing; saving replaces the old file whole.
TEST_F(PlaylistFiles, SaveWritesOnlyNonEmptyListsAndReplacesWhole) {
  EXPECT_FALSE(SavePlaylist(List, Dir.File("empty.q3l")));
  EXPECT_EQ(qxtest::ReadFile(Dir.File("empty.q3l")), "");
  qxtest::WriteFile(Dir.File("old.q3l"), std::string(100000, 'x'));
  FillList(List, {"/a.mp3"});
  EXPECT_TRUE(SavePlaylist(List, Dir.File("old.q3l")));
  EXPECT_TRUE(qxtest::ReadFile(Dir.File("old.q3l")).ends_with("</Quavix3.Playlist>\r\n"));
  EXPECT_FALSE(SavePlaylist(List, Dir.File("no/such/folder/x.q3l")));
}

// The older native list: numbered keys, empty values skipped, LastPlayed, and
// a request for titles and lengths.
TEST_F(PlaylistFiles, OlderNativeList) {
  EXPECT_EQ(Load("old.qpl", "[Files]\r\nCount=4\r\n1=C:\\music\\a.mp3\r\n2=\r\n3=/home/u/b.mp3\r\n"
                            "5=/ignored.mp3\r\nLastPlayed=1\r\n"),
            0);
  EXPECT_EQ(Format, TPlaylistFormat::QPL);
  ExpectEntries({"C:\\music\\a.mp3", "/home/u/b.mp3"}, {"a", "b"}, {0, 0});
  EXPECT_EQ(List.CurrentItem(), 1);
  EXPECT_EQ(Requests, (std::vector<int>{-1}));
}

// B4S: the "file:" prefix in any case goes, empty names get the default title.
TEST_F(PlaylistFiles, B4S) {
  const std::string b4s =
      "<?xml version=\"1.0\" encoding='UTF-8' standalone=\"yes\"?>\n<WinampXML>\n"
      "<playlist num_entries=\"2\" label=\"Playlist 001\">\n"
      "<entry Playstring=\"file:C:\\a.mp3\">\n<Name>Artist - Song</Name>\n<Length>215000</Length>\n</entry>\n"
      "<entry Playstring=\"FILE:C:\\b.mp3\">\n<Name></Name>\n</entry>\n</playlist>\n</WinampXML>\n";
  EXPECT_EQ(Load("list.b4s", b4s), 0);
  EXPECT_EQ(Format, TPlaylistFormat::B4S);
  ExpectEntries({"C:\\a.mp3", "C:\\b.mp3"}, {"Artist - Song", "b"}, {215000, 0});
  EXPECT_EQ(List.TotalLength(), 215000u);
  EXPECT_EQ(List.CurrentItem(), -1);

  FillList(List, {"keep"});
  EXPECT_EQ(Load("zero.b4s", "<WinampXML>\n<playlist num_entries=\"0\"><entry Playstring=\"/x\"></entry>"
                             "</playlist></WinampXML>"),
            -1);
  EXPECT_EQ(List.Count(), 3);
}

// Extended M3U: titles and lengths, stream entries, fractional durations,
// directives between the info and the path, relative paths, and plain paths.
TEST_F(PlaylistFiles, ExtendedM3U) {
  const std::string m3u =
      "#EXTM3U\r\n#EXTINF:215,Artist - Title\r\n.\\music\\a.mp3\r\n\r\n"
      "#EXTINF:-1,Radio\r\nhttp://radio.example/stream\r\n"
      "#EXTINF:12.5 tvg-name=\"x,y\", Frac\r\n#EXTVLCOPT:network-caching=1000\r\n/abs/c.mp3\r\n"
      "C:\\win\\d.mp3\r\nsub/../e.ogg\r\n";
  EXPECT_EQ(Load("list.m3u", m3u), 0);
  EXPECT_EQ(Format, TPlaylistFormat::M3U);
  ExpectEntries({Dir.File("music/a.mp3"), "http://radio.example/stream", "/abs/c.mp3", "C:\\win\\d.mp3",
                 Dir.File("e.ogg")},
                {"Artist - Title", "Radio", "Frac", "d", "e"}, {215000, 0, 12500, 0, 0});
  EXPECT_EQ(List.TotalLength(), 227500u);
  EXPECT_EQ(Requests, (std::vector<int>{-1}));
}

// Lists without the header or without any "#EXTINF:" still load; a file of
// comments only loads nothing; a list of bare paths is known by its extension.
TEST_F(PlaylistFiles, PlainM3U) {
  EXPECT_EQ(Load("noheader.m3u", "#EXTINF:10,Ten\n/ten.mp3\n"), 0);
  ExpectEntries({"/ten.mp3"}, {"Ten"}, {10000});
  EXPECT_EQ(Load("plain.m3u8", "# just a comment\n/home/u/é.mp3\nrel.mp3\n"), 0);
  EXPECT_EQ(Format, TPlaylistFormat::M3U);
  ExpectEntries({"/home/u/é.mp3", Dir.File("rel.mp3")}, {"é", "rel"}, {0, 0});
  EXPECT_EQ(Load("comments.m3u", "#EXTM3U\n# nothing here\n"), -1);
  EXPECT_EQ(List.Count(), 0);

  FillList(List, {"keep"});
  EXPECT_EQ(Load("plain.txt", "/home/u/a.mp3\n"), -1);
  EXPECT_EQ(Format, TPlaylistFormat::Unknown);
  EXPECT_EQ(FileNames(List), (TNames{"keep"}));
}

// PLS: version 2 only; titles, lengths (-1 for streams) and relative paths;
// a huge declared count costs nothing.
TEST_F(PlaylistFiles, PLS) {
  const std::string pls =
      "[playlist]\r\nFile1=http://stream.example:8000/\r\nTitle1=My Radio\r\nLength1=-1\r\n"
      "File2=sub/b.mp3\r\nTitle2=\r\nLength2=185\r\nFile3=\r\nNumberOfEntries=2000000000\r\nVersion=2\r\n";
  EXPECT_EQ(Load("list.pls", pls), 0);
  EXPECT_EQ(Format, TPlaylistFormat::PLS);
  ExpectEntries({"http://stream.example:8000/", Dir.File("sub/b.mp3")}, {"My Radio", "b"}, {0, 185000});

  FillList(List, {"keep"});
  EXPECT_EQ(Load("v1.pls", "[playlist]\nFile1=/a.mp3\nNumberOfEntries=1\nVersion=1\n"), -1);
  EXPECT_EQ(List.Count(), 3);
}

// MLS: quoted drive paths.
TEST_F(PlaylistFiles, MLS) {
  EXPECT_EQ(Load("list.mls", "\"C:\\music\\a.mp3\"\r\n\r\n\"D:\\b.mp3\"\r\nnot a path\r\n"), 0);
  EXPECT_EQ(Format, TPlaylistFormat::MLS);
  ExpectEntries({"C:\\music\\a.mp3", "D:\\b.mp3"}, {"a", "b"}, {0, 0});
  EXPECT_EQ(Requests, (std::vector<int>{-1}));
}

// NPL: everything in attributes, lengths minutes first, start or empty tags.
TEST_F(PlaylistFiles, NPL) {
  const std::string npl =
      "<?xml version=\"1.0\"?>\n<tcmpxml>\n<playlist media_count=\"3\">\n"
      "<media Source=\"C:\\a.mp3\" Title=\"Song A\" Lenght=\"3:25\"/>\n"
      "<media Source=\"C:\\b.mp3\" Title=\"\" Lenght=\"3:25.5\"></media>\n"
      "<media Source=\"C:\\c.mp3\" Lenght=\"205\"/>\n</playlist>\n</tcmpxml>\n";
  EXPECT_EQ(Load("list.npl", npl), 0);
  EXPECT_EQ(Format, TPlaylistFormat::NPL);
  ExpectEntries({"C:\\a.mp3", "C:\\b.mp3", "C:\\c.mp3"}, {"Song A", "b", "c"}, {205000, 205500, 0});
  EXPECT_EQ(List.TotalLength(), 410500u);
}

// LAP: drive paths with optional title lines; a path line after a path is an
// entry of its own, not a title.
TEST_F(PlaylistFiles, LAP) {
  EXPECT_EQ(Load("list.lap", "C:\\music\\a.mp3\r\n>N Title A\r\nC:\\music\\b.mp3\r\nC:\\music\\c.mp3\r\n"
                             ">N Title C\r\n>X other\r\n"),
            0);
  EXPECT_EQ(Format, TPlaylistFormat::LAP);
  ExpectEntries({"C:\\music\\a.mp3", "C:\\music\\b.mp3", "C:\\music\\c.mp3"}, {"Title A", "b", "Title C"}, {0, 0, 0});
}

// Only relative paths are resolved; Windows paths and URLs stay as they are.
TEST(PlaylistPaths, ResolvesOnlyRelativePaths) {
  const std::vector<std::array<std::string, 3>> cases = {
      {"/abs/a.mp3", "/l", "/abs/a.mp3"},
      {"C:\\x\\a.mp3", "/l", "C:\\x\\a.mp3"},
      {"\\\\server\\share\\a.mp3", "/l", "\\\\server\\share\\a.mp3"},
      {"rtsp://host/a", "/l", "rtsp://host/a"},
      {".\\a\\b.mp3", "/l", "/l/a/b.mp3"},
      {"../x.mp3", "/l/m", "/l/x.mp3"},
      {"a b.mp3", "https://host/d", "https://host/d/a b.mp3"},
      {"a.mp3", "", "a.mp3"},
  };
  for (const auto& [path, folder, expected] : cases) EXPECT_EQ(ResolvePlaylistPath(path, folder), expected) << path;
}

// Unknown formats and missing files change nothing.
TEST_F(PlaylistFiles, UnknownAndMissingFilesChangeNothing) {
  FillList(List, {"keep"});
  EXPECT_EQ(Load("song.mp3", std::string("ID3\x03\0\0\0\0\0\0binary", 16)), -1);
  EXPECT_EQ(Format, TPlaylistFormat::Unknown);
  EXPECT_EQ(LoadPlaylist(List, Dir.File("missing.m3u"), true), -1);
  EXPECT_EQ(FileNames(List), (TNames{"keep"}));
}

// Legacy 8-bit lists are read as Windows-1252; UTF-16 lists with a mark too.
TEST_F(PlaylistFiles, LegacyEncodingsBecomeUTF8) {
  EXPECT_EQ(Load("latin.m3u", "#EXTM3U\n#EXTINF:1,Caf\xE9 \x80\n/m/caf\xE9.mp3\n"), 0);
  ExpectEntries({"/m/café.mp3"}, {"Café €"}, {1000});

  EXPECT_EQ(Load("latin.b4s", "<WinampXML><playlist num_entries=\"1\"><entry Playstring=\"/caf\xE9.mp3\">"
                              "<Name>Caf\xE9</Name></entry></playlist></WinampXML>"),
            0);
  ExpectEntries({"/café.mp3"}, {"Café"}, {0});

  // Byte-wise references of an 8-bit writer: 128 is the euro sign.
  EXPECT_EQ(Load("refs.q3l", "<Quavix3.Playlist item_count=\"1\"><item source=\"/a&#128;.mp3\"><title>&#233;&#128;"
                             "</title></item></Quavix3.Playlist>"),
            -1);
  ExpectEntries({"/a€.mp3"}, {"é€"}, {0});

  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("[playlist]\nFile1=/x.mp3\nTitle1=X\nNumberOfEntries=1\nVersion=2\n")) {
    utf16 += c;
    utf16 += '\0';
  }
  EXPECT_EQ(Load("wide.pls", utf16), 0);
  ExpectEntries({"/x.mp3"}, {"X"}, {0});
}
