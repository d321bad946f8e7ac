// The playlist model: removal bookkeeping, duplicates, sorting, moving and the
// current-entry rules.

#include "QXPlaylist.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

#include "PlaylistTestSupport.h"
#include "QXPlaylistUtils.h"
#include "TestSupport.h"

using namespace qx;
using qxtest::Captions;
using qxtest::FileNames;
using qxtest::FillList;
using qxtest::Select;
using TNames = std::vector<std::string>;

namespace {

// The removal rule applied one entry at a time, the way the operations are
// defined: the oracle for the one-pass implementation.
void OracleDelete(TNames& names, int& current, bool& lost, int index) {
  if (index == current) {
    --current;
    lost = true;
  } else if (index < current) {
    --current;
  }
  names.erase(names.begin() + index);
}

// Nested-loop duplicate removal: every later occurrence removes the earlier ones.
void OracleRemoveDuplicates(TNames& names, int& current, bool& lost) {
  for (int i = static_cast<int>(names.size()) - 1; i >= 0; --i) {
    for (int j = static_cast<int>(names.size()) - 1; j >= 0; --j) {
      if (i < static_cast<int>(names.size()) && j != i && names[j] == names[i]) {
        OracleDelete(names, current, lost, j);
        --i;
      }
    }
  }
}

}  // namespace

struct TRemovalCase {
  const char* What;
  std::vector<int> Selected;
  int Current;
  TNames Left;
  int CurrentAfter;
  bool LostAfter;
};

// Removing entries moves the current index with its entry; removing the
// current entry leaves the index on the entry before it, marked lost.
TEST(PlaylistModel, RemovalKeepsTheCurrentEntryBookkeeping) {
  const std::vector<TRemovalCase> cases = {
      {"current at 0 removed", {0}, 0, {"b", "c", "d", "e"}, -1, true},
      {"entries before current", {0, 1}, 3, {"c", "d", "e"}, 1, false},
      {"current and the one before", {1, 2}, 2, {"a", "d", "e"}, 0, true},
      {"entries after current", {3, 4}, 1, {"a", "b", "c"}, 1, false},
      {"everything", {0, 1, 2, 3, 4}, 4, {}, -1, true},
  };
  for (const auto& c : cases) {
    TQXPlaylist list;
    FillList(list, {"a", "b", "c", "d", "e"});
    list.SetCurrentItem(c.Current);
    Select(list, c.Selected);
    list.RemoveFiles(true);
    EXPECT_EQ(FileNames(list), c.Left) << c.What;
    EXPECT_EQ(list.CurrentItem(), c.CurrentAfter) << c.What;
    EXPECT_EQ(list.CurrentLost(), c.LostAfter) << c.What;
  }
}

// After the current entry is removed, the next entry is the one that followed it.
TEST(PlaylistModel, RemovingTheCurrentEntryAdvancesToItsFollower) {
  TQXPlaylist list;
  FillList(list, {"a", "b", "c"});
  list.SetCurrentItem(1);
  Select(list, {0, 2});
  list.RemoveFiles(false);  // removes the unselected "b"
  EXPECT_EQ(FileNames(list), (TNames{"a", "c"}));
  EXPECT_EQ(list.Items()[list.CurrentItem() + 1].FileName, "c");
}

// Indexes of the view stay inside the list; RemoveFiles pulls the view up.
TEST(PlaylistModel, RemovalKeepsViewIndexesInsideTheList) {
  TQXPlaylist list;
  FillList(list, TNames(20, "x"));
  for (int i = 0; i < 20; ++i) list.Items()[i].FileName = std::to_string(i);
  list.SetVisibleRows(5);
  list.SetTopIndex(8);
  list.SetSelectedIndex(18);
  Select(list, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
  list.RemoveFiles(true);
  EXPECT_EQ(list.Count(), 10);
  EXPECT_EQ(list.TopIndex(), 5);
  EXPECT_EQ(list.SelectedIndex(), -1);
}

// Duplicate removal keeps the last occurrence, compares case-sensitively and
// moves the current index exactly as the one-at-a-time rule does.
TEST(PlaylistModel, RemoveDuplicatedFilesMatchesTheNestedLoopRule) {
  TQXPlaylist list;
  FillList(list, {"a", "b", "a", "c", "b", "A"});
  list.RemoveDuplicatedFiles();
  EXPECT_EQ(FileNames(list), (TNames{"a", "c", "b", "A"}));

  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    TNames names(1 + random() % 30);
    for (auto& name : names) name = std::string(1, static_cast<char>('a' + random() % 8));
    int current = static_cast<int>(random() % (names.size() + 1)) - 1;
    TQXPlaylist model;
    FillList(model, names);
    model.SetCurrentItem(current);
    bool lost = model.CurrentLost();
    model.RemoveDuplicatedFiles();
    OracleRemoveDuplicates(names, current, lost);
    ASSERT_EQ(FileNames(model), names) << "round " << round;
    ASSERT_EQ(model.CurrentItem(), current) << "round " << round;
    ASSERT_EQ(model.CurrentLost(), lost) << "round " << round;
  }
}

// Exactly the members of duplicate groups end up selected.
TEST(PlaylistModel, SelectDuplicatedFilesSelectsEveryGroupMember) {
  TQXPlaylist list;
  FillList(list, {"a", "b", "a", "c", "b", "a", "B"});
  Select(list, {3, 6});
  list.SelectDuplicatedFiles();
  std::vector<bool> selected;
  for (int i = 0; i < list.Count(); ++i) selected.push_back(list.Items()[i].Selected);
  EXPECT_EQ(selected, (std::vector<bool>{true, true, true, false, true, true, false}));

  list.InvertSelection();
  EXPECT_TRUE(list.Items()[3].Selected);
  EXPECT_FALSE(list.Items()[0].Selected);
  list.SelectAllFiles();
  list.DeselectAllFiles(true);
  for (int i = 0; i < list.Count(); ++i) EXPECT_FALSE(list.Items()[i].Selected);
}

// Dead entries are missing files, folders and stream URLs.
TEST(PlaylistModel, RemoveDeadFilesKeepsOnlyExistingFiles) {
  qxtest::TTempDir dir;
  qxtest::WriteFile(dir.File("here.mp3"), "x");
  TQXPlaylist list;
  FillList(list, {dir.File("gone.mp3"), dir.File("here.mp3"), dir.Path(), "http://radio.example/stream"});
  list.RemoveDeadFiles();
  EXPECT_EQ(FileNames(list), (TNames{dir.File("here.mp3")}));
}

// Every sort leaves the current entry current, nothing selected and no focus.
TEST(PlaylistModel, SortsKeepTheCurrentEntryAndClearTheSelection) {
  struct TSortCase {
    int Kind;
    TNames Expected;
  };
  const std::vector<TSortCase> cases = {
      {skName, {"A", "b", "bb", "c"}},
      {skPath, {"c", "b", "A", "bb"}},
      {skLength, {"bb", "A", "c", "b"}},
      {skReverse, {"bb", "A", "b", "c"}},
  };
  for (const auto& c : cases) {
    TQXPlaylist list;
    FillList(list, {"c", "b", "A", "bb"});
    const TNames paths = {"/1/c", "/2/b", "/3/A", "/4/bb"};
    const std::vector<uint32_t> lengths = {30, 40, 20, 10};
    for (int i = 0; i < 4; ++i) {
      list.Items()[i].FileName = paths[i];
      list.Items()[i].Length = lengths[i];
    }
    list.SetCurrentItem(1);  // "b"
    list.SetSelectedIndex(2);
    Select(list, {0, 1});
    list.Sort(c.Kind);
    EXPECT_EQ(Captions(list), c.Expected) << "kind " << c.Kind;
    EXPECT_EQ(list.Items()[list.CurrentItem()].Caption, "b") << "kind " << c.Kind;
    EXPECT_EQ(list.SelectedIndex(), -1);
    for (int i = 0; i < list.Count(); ++i) EXPECT_FALSE(list.Items()[i].Selected);
  }
}

// Size and date sorts probe the files; missing files come first and files
// changed on the same day tie.
TEST(PlaylistModel, SortBySizeAndDateProbeTheFiles) {
  qxtest::TTempDir dir;
  qxtest::WriteFile(dir.File("big"), std::string(300, 'x'));
  qxtest::WriteFile(dir.File("small"), "x");
  qxtest::WriteFile(dir.File("old"), "xx");
  auto setDay = [](const std::string& path, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  };
  const time_t now = time(nullptr);
  setDay(dir.File("big"), now - 10 * 86400);
  setDay(dir.File("small"), now);
  setDay(dir.File("old"), now - 400 * 86400);

  TQXPlaylist list;
  FillList(list, {dir.File("big"), dir.File("missing"), dir.File("small"), dir.File("old")});
  list.Sort(skSize);
  EXPECT_EQ(FileNames(list), (TNames{dir.File("missing"), dir.File("small"), dir.File("old"), dir.File("big")}));
  list.Sort(skDate);
  EXPECT_EQ(FileNames(list), (TNames{dir.File("missing"), dir.File("old"), dir.File("big"), dir.File("small")}));
}

// On a list long enough to be probed on several threads, every entry gets
// the answer of its own file, also through missing folders, "..", "." and a
// file used as a folder: dead-file removal keeps exactly the files, and the
// size and date sorts are stable orders of what each file says.
TEST(PlaylistModel, ProbesOfLongListsMatchTheFiles) {
  qxtest::TTempDir dir;
  TNames pool = {dir.File("missing.mp3"), dir.Path(),           "http://radio.example/live", "",
                 dir.File("gone/deeper/a.mp3"), dir.File("gone/../1.mp3"), dir.File("1.mp3/x.mp3"), dir.File("./2.mp3")};
  for (int i = 0; i < 40; ++i) {
    pool.push_back(dir.File(std::to_string(i) + ".mp3"));
    qxtest::WriteFile(pool.back(), std::string(static_cast<size_t>(i * 7 % 13), 'x'));
    const timespec times[2] = {{0, UTIME_OMIT}, {1600000000 + i % 5 * 86400, 0}};
    utimensat(AT_FDCWD, pool.back().c_str(), times, 0);
  }
  std::mt19937 random(7);
  TNames names;
  for (int i = 0; i < 9000; ++i) names.push_back(pool[random() % pool.size()]);

  TQXPlaylist list;
  FillList(list, names);
  list.RemoveDeadFiles();
  TNames alive;
  std::copy_if(names.begin(), names.end(), std::back_inserter(alive), FileExistsNoDialog);
  EXPECT_EQ(FileNames(list), alive);

  auto expectStableOrder = [&](int kind, auto key) {
    list.Clear();
    FillList(list, names);
    list.Sort(kind);
    TNames expected = names;
    std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    EXPECT_EQ(FileNames(list), expected) << "kind " << kind;
  };
  expectStableOrder(skSize, FileSizeOf);
  expectStableOrder(skDate, [](const std::string& path) { return std::trunc(FileDateOf(path)); });
}

// Randomizing is a permutation that keeps the current entry; sorting raises no
// deletion notifications and leaves the total alone.
TEST(PlaylistModel, RandomizeIsAQuietPermutation) {
  TQXPlaylist list;
  TNames names;
  for (int i = 0; i < 200; ++i) names.push_back(std::to_string(i));
  FillList(list, names);
  list.SetTotalLength(5000);
  int deletions = 0;
  list.Hooks().OnDeleteItem = [&](const TQXPlaylistItem&, uint32_t) { ++deletions; };
  list.SetCurrentItem(42);
  list.Sort(skRandom);
  TNames shuffled = FileNames(list);
  EXPECT_NE(shuffled, names);
  EXPECT_EQ(list.Items()[list.CurrentItem()].FileName, "42");
  std::sort(shuffled.begin(), shuffled.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(shuffled, names);
  EXPECT_EQ(deletions, 0);
  EXPECT_EQ(list.TotalLength(), 5000u);

  TQXPlaylist single;
  FillList(single, {"only"});
  single.Sort(skRandom);
  EXPECT_EQ(FileNames(single), (TNames{"only"}));
}

// Selected entries move before the drop row in list order and end unselected;
// the current entry stays current wherever it goes.
TEST(PlaylistModel, MoveSelectedPlacesEntriesBeforeTheDropRow) {
  struct TMoveCase {
    int Drop;
    int Current;
    TNames Expected;
    std::string CurrentName;
  };
  const std::vector<TMoveCase> cases = {
      {0, 2, {"b", "d", "a", "c", "e"}, "c"},
      {-1, 3, {"a", "c", "e", "b", "d"}, "d"},
      {3, 0, {"a", "c", "b", "d", "e"}, "a"},
      {5, -1, {"a", "c", "e", "b", "d"}, ""},
  };
  for (const auto& c : cases) {
    TQXPlaylist list;
    FillList(list, {"a", "b", "c", "d", "e"});
    list.SetCurrentItem(c.Current);
    Select(list, {1, 3});
    list.SetRebuilding(true);
    list.MoveSelected(c.Drop);
    EXPECT_EQ(FileNames(list), c.Expected) << "drop " << c.Drop;
    if (!c.CurrentName.empty()) EXPECT_EQ(list.Items()[list.CurrentItem()].FileName, c.CurrentName);
    else EXPECT_EQ(list.CurrentItem(), -1);
    EXPECT_FALSE(list.Rebuilding());
    EXPECT_EQ(list.DropRow(), -1);
    for (int i = 0; i < list.Count(); ++i) EXPECT_FALSE(list.Items()[i].Selected);
  }
}

// Invalid indexes clear the current entry; valid ones scroll the view minimally.
TEST(PlaylistModel, SetCurrentItemValidatesAndScrolls) {
  TQXPlaylist list;
  FillList(list, TNames(30, "x"));
  list.SetVisibleRows(10);
  list.SetCurrentItem(25);
  EXPECT_EQ(list.TopIndex(), 16);
  EXPECT_FALSE(list.CurrentLost());
  list.SetCurrentItem(3);
  EXPECT_EQ(list.TopIndex(), 3);
  list.SetCurrentItem(30);
  EXPECT_EQ(list.CurrentItem(), -1);
  EXPECT_TRUE(list.CurrentLost());
  list.SetSelectedIndex(7);
  list.MakeSelectedCurrent();
  EXPECT_EQ(list.CurrentItem(), 7);
  EXPECT_FALSE(list.CurrentLost());
}

// Clearing announces every entry, last first, and the total returns to 0.
TEST(PlaylistModel, ClearAnnouncesEachEntryLastFirst) {
  TQXPlaylist list;
  FillList(list, {"a", "b", "c"});
  for (int i = 0; i < 3; ++i) list.SetItemLength(i, 1000 * (i + 1));
  list.SetTotalLength(6000);
  list.SetCurrentItem(1);
  TNames announced;
  list.Hooks().OnDeleteItem = [&](const TQXPlaylistItem& item, uint32_t) { announced.push_back(item.FileName); };
  list.Clear();
  EXPECT_EQ(announced, (TNames{"c", "b", "a"}));
  EXPECT_EQ(list.TotalLength(), 0u);
  EXPECT_EQ(list.CurrentItem(), -1);
}

// A batch operation repaints once; a new time format re-renders every length.
TEST(PlaylistModel, BatchesRepaintOnceAndTimeFormatRerenders) {
  TQXPlaylist list;
  FillList(list, TNames(50, "x"));
  list.SetItemLength(0, 215000);
  int repaints = 0;
  list.Hooks().OnChange = [&] { ++repaints; };
  list.SelectAllFiles();
  EXPECT_EQ(repaints, 1);
  list.SetTimeFormat("m:ss");
  EXPECT_EQ(repaints, 2);
  EXPECT_EQ(list.Items()[0].StrLength, "3:35");
  EXPECT_EQ(list.Items()[1].StrLength, "0:00");
}

// Insert places a new empty entry; Delete announces the entry and takes its
// length off the total, which never drops below 0.
TEST(PlaylistModel, InsertAndDeleteKeepTheTotal) {
  TQXPlaylist list;
  FillList(list, {"a", "c"});
  list.Items().Insert(1).FileName = "b";
  EXPECT_EQ(FileNames(list), (TNames{"a", "b", "c"}));
  list.SetItemLength(1, 9000);
  list.SetTotalLength(4000);
  std::vector<uint32_t> announced;
  list.Hooks().OnDeleteItem = [&](const TQXPlaylistItem&, uint32_t length) { announced.push_back(length); };
  list.Items().Delete(1);
  EXPECT_EQ(FileNames(list), (TNames{"a", "c"}));
  EXPECT_EQ(announced, (std::vector<uint32_t>{9000}));
  EXPECT_EQ(list.TotalLength(), 0u);
}
