// The playlist window's operations on the model: adding, dropping, playing, finding.

#include "QXPlaylistCommands.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "PlaylistTestSupport.h"
#include "TestSupport.h"

using namespace qx;
using qxtest::Captions;
using qxtest::FileNames;
using qxtest::FillList;
using TNames = std::vector<std::string>;

namespace {

struct TRequest {
  int Index;
  bool Title;
  bool Length;
  bool operator==(const TRequest&) const = default;
};

// Records the requests for titles and lengths a list makes.
struct TRequestLog {
  explicit TRequestLog(TQXPlaylist& list) {
    list.Hooks().OnRequestMetadata = [this](int i, bool t, bool l) { Requests.push_back({i, t, l}); };
  }
  std::vector<TRequest> Requests;
};

}  // namespace

// AddFile shows the file name with its extension, adds to the total, and asks
// for metadata only when told to.
TEST(PlaylistCommands, AddFileAppendsAndCounts) {
  TQXPlaylist list;
  TRequestLog log(list);
  AddFile(list, "/music/song.mp3", 1500, false, true, true);
  AddFile(list, "/music/other.ogg", 500, false, false, false);
  EXPECT_EQ(Captions(list), (TNames{"song.mp3", "other.ogg"}));
  EXPECT_EQ(list.CurrentItem(), 0);
  EXPECT_EQ(list.TotalLength(), 2000u);
  EXPECT_EQ(log.Requests, (std::vector<TRequest>{{0, true, true}}));

  AddFile(list, "/music/new.wav", 700, true, false, false);
  EXPECT_EQ(FileNames(list), (TNames{"/music/new.wav"}));
  EXPECT_EQ(list.TotalLength(), 700u);
}

// AddFiles asks for every entry's metadata only when it is read on load.
TEST(PlaylistCommands, AddFilesFollowsTheMetadataSetting) {
  TQXPlaylist list;
  TRequestLog log(list);
  AddFiles(list, {"/a.mp3", "/b.mp3"}, false);
  list.SetMetadataMethod(1);
  AddFiles(list, {"/c.mp3"}, true);
  EXPECT_EQ(FileNames(list), (TNames{"/c.mp3"}));
  EXPECT_EQ(log.Requests, (std::vector<TRequest>{{-1, true, true}}));
}

// Subfolders come first, depth first, everything in name order; only the
// wanted kinds are added; a link back to a parent folder is not followed.
TEST(PlaylistCommands, AddFolderWalksSubfoldersFirstInNameOrder) {
  qxtest::TTempDir dir;
  std::filesystem::create_directories(dir.File("b/inner"));
  std::filesystem::create_directories(dir.File("a"));
  for (const char* name : {"z.mp3", "a.avi", "notes.txt", "list.m3u", "a/x.ogg", "b/y.mp3", "b/inner/w.mkv"})
    qxtest::WriteFile(dir.File(name), "x");
  ASSERT_EQ(symlink(dir.Path().c_str(), dir.File("b/loop").c_str()), 0);

  TQXPlaylist list;
  AddFolder(list, dir.Path(), {true, true, true, false});
  EXPECT_EQ(Captions(list), (TNames{"x.ogg", "w.mkv", "y.mp3", "a.avi", "z.mp3"}));

  TQXPlaylist audioOnly;
  AddFolder(audioOnly, dir.Path(), {false, false, true, true});
  EXPECT_EQ(Captions(audioOnly), (TNames{"list.m3u", "z.mp3"}));
}

// Dropped playlists replace the list, folders and media files are added,
// anything else is ignored. A dropped media file asks for its own title and
// length; a dropped folder's files are asked for all at once afterwards.
TEST(PlaylistCommands, DroppedPathsAreSortedByKind) {
  qxtest::TTempDir dir;
  std::filesystem::create_directories(dir.File("Album 1.5"));
  qxtest::WriteFile(dir.File("Album 1.5/t.flac.mp3"), "x");
  qxtest::WriteFile(dir.File("drop.m3u8"), "#EXTM3U\n#EXTINF:3,Zürich\nz.mp3\n");
  TQXPlaylist list;
  TRequestLog log(list);
  FillList(list, {"old"});
  AddDroppedPaths(list, {" " + dir.File("drop.m3u8") + " ", dir.File("Album 1.5"), dir.File("song.mp3"),
                         dir.File("readme.txt")});
  EXPECT_EQ(FileNames(list), (TNames{dir.File("z.mp3"), dir.File("Album 1.5/t.flac.mp3"), dir.File("song.mp3")}));
  EXPECT_EQ(list.Items()[0].Caption, "Zürich");
  EXPECT_EQ(log.Requests, (std::vector<TRequest>{{2, true, true}, {-1, true, true}}));
}

// With failures skipped, playing moves on until an entry opens or the list ends.
TEST(PlaylistCommands, PlayCurrentItemSkipsFailuresWhenAsked) {
  TQXPlaylist list;
  FillList(list, {"bad1", "bad2", "good", "bad3"});
  TNames opened;
  auto open = [&](const std::string& name) {
    opened.push_back(name);
    return name == "good";
  };
  list.SetCurrentItem(0);
  EXPECT_FALSE(PlayCurrentItem(list, false, open));
  EXPECT_EQ(list.CurrentItem(), 0);
  EXPECT_TRUE(PlayCurrentItem(list, true, open));
  EXPECT_EQ(list.CurrentItem(), 2);
  list.SetCurrentItem(3);
  EXPECT_FALSE(PlayCurrentItem(list, true, open));
  EXPECT_EQ(opened, (TNames{"bad1", "bad1", "bad2", "good", "bad3"}));

  TRequestLog log(list);
  list.SetMetadataMethod(1);
  PlayCurrentItem(list, false, open);
  EXPECT_EQ(log.Requests, (std::vector<TRequest>{{3, true, true}}));
}

// Jump To finds captions containing the text, letters in any case.
TEST(PlaylistCommands, FindEntriesMatchesCaptionsIgnoringCase) {
  TQXPlaylist list;
  FillList(list, {"Blue Monday", "Monday Morning", "Tuesday"});
  EXPECT_EQ(FindEntries(list, "MONDAY"), (std::vector<int>{0, 1}));
  EXPECT_EQ(FindEntries(list, ""), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(FindEntries(list, "friday").empty());
}
