#pragma once
// The playlist model: the entries, the current entry, the selection and the
// view state the list control needs, with the operations the playlist actions
// run on them (remove, select, sort, reverse, randomize, move).
//
// Indexes are 0-based; -1 means none. Invariant kept by every operation: the
// current, focused and top indexes designate an entry or are -1 (0 for the top
// index), so the view never asks for a missing entry.
//
// The model has no window. What the window and the title jobs need from it
// comes through the hooks of TQXPlaylistHooks: repaint, the deletion
// notification, the running total length and requests for titles and lengths.
// All of it runs on the user-interface thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qx {

struct TQXPlaylistItem {
  std::string Caption;
  std::string FileName;  // path or URL; the identity of the entry for duplicate tests
  uint32_t Length = 0;   // milliseconds; 0 = not determined yet
  std::string StrLength; // Length rendered with the owner's TimeFormat
  bool Selected = false;
  bool CurrentMarker = false;  // set only while the list is rebuilt
};

class TQXPlaylist;

// The entries in list order. Adding and deleting go through the collection so
// that deletions are announced to the owner.
class TQXPlaylistItems {
 public:
  explicit TQXPlaylistItems(TQXPlaylist& Owner) : FOwner(Owner) {}

  int Count() const { return static_cast<int>(FItems.size()); }
  // The reference stays valid until the collection next changes size or order.
  TQXPlaylistItem& operator[](int Index) { return FItems[static_cast<size_t>(Index)]; }
  const TQXPlaylistItem& operator[](int Index) const { return FItems[static_cast<size_t>(Index)]; }

  TQXPlaylistItem& Add();
  void Reserve(int Capacity) { FItems.reserve(static_cast<size_t>(Capacity)); }
  TQXPlaylistItem& Insert(int Index);
  void Delete(int Index);
  // Resets the owner's indexes, then destroys the entries last to first.
  void Clear();
  void Sort(int Kind);

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  bool Updating() const { return FUpdateCount > 0; }

 private:
  friend class TQXPlaylist;
  void Changed();
  TQXPlaylist& FOwner;
  std::vector<TQXPlaylistItem> FItems;
  int FUpdateCount = 0;
};

// Brackets a batch of changes so that the owner repaints once.
class TQXUpdateBracket {
 public:
  explicit TQXUpdateBracket(TQXPlaylistItems& Items) : FItems(Items) { FItems.BeginUpdate(); }
  ~TQXUpdateBracket() { FItems.EndUpdate(); }
  TQXUpdateBracket(const TQXUpdateBracket&) = delete;
  TQXUpdateBracket& operator=(const TQXUpdateBracket&) = delete;

 private:
  TQXPlaylistItems& FItems;
};

// Sort kinds of TQXPlaylistItems::Sort and TQXPlaylist::Sort.
enum TQXSortKind : int {
  skName = 0,
  skPath = 1,
  skSize = 2,
  skDate = 3,
  skLength = 4,
  skReverse = 5,
  skRandom = 6,
};

struct TQXPlaylistHooks {
  // The list changed or an update bracket ended: repaint.
  std::function<void()> OnChange;
  // An entry is being destroyed (not while rebuilding).
  std::function<void(const TQXPlaylistItem& Item, uint32_t Length)> OnDeleteItem;
  // The running total length changed.
  std::function<void(uint64_t Total)> OnTotalLength;
  // Titles and lengths are wanted for entry Index (-1: every entry). The
  // background jobs that answer live outside the model.
  std::function<void(int Index, bool ReadTitle, bool ReadLength)> OnRequestMetadata;
  // Whether the player has media open; a loaded list then leaves the current
  // entry alone.
  std::function<bool()> IsMediaOpen;
};

class TQXPlaylist {
 public:
  TQXPlaylist();
  ~TQXPlaylist();
  TQXPlaylist(const TQXPlaylist&) = delete;
  TQXPlaylist& operator=(const TQXPlaylist&) = delete;

  TQXPlaylistItems& Items() { return FItems; }
  const TQXPlaylistItems& Items() const { return FItems; }
  int Count() const { return FItems.Count(); }
  TQXPlaylistHooks& Hooks() { return FHooks; }

  int CurrentItem() const { return FCurrentItem; }
  // Out-of-range values clear the current entry and set CurrentLost; a valid
  // one scrolls the view the least needed to show it.
  void SetCurrentItem(int Value);
  bool CurrentLost() const { return FCurrentLost; }
  // The control's Enter key and double click: the focused entry becomes current.
  void MakeSelectedCurrent();

  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int Value) { FSelectedIndex = Value; }
  int TopIndex() const { return FTopIndex; }
  void SetTopIndex(int Value) { FTopIndex = Value; }
  int VisibleRows() const { return FVisibleRows; }
  void SetVisibleRows(int Value) { FVisibleRows = Value; }
  int DropRow() const { return FDropRow; }
  void SetDropRow(int Value) { FDropRow = Value; }
  bool Rebuilding() const { return FRebuilding; }
  void SetRebuilding(bool Value) { FRebuilding = Value; }

  const std::string& TimeFormat() const { return FTimeFormat; }
  // Re-renders every entry's StrLength inside one update bracket.
  void SetTimeFormat(std::string Value);
  // Writes Length and its rendering together.
  void SetItemLength(int Index, uint32_t Length);
  std::string RenderLength(uint32_t Length) const;

  // 0: titles and lengths are requested as entries are added; 1: on play.
  int MetadataMethod() const { return FMetadataMethod; }
  void SetMetadataMethod(int Value) { FMetadataMethod = Value; }
  void RequestMetadata(int Index, bool ReadTitle, bool ReadLength);
  bool MediaOpen() const { return FHooks.IsMediaOpen && FHooks.IsMediaOpen(); }

  // The running total length in milliseconds shown by the window.
  uint64_t TotalLength() const { return FTotalLength; }
  void SetTotalLength(uint64_t Value);
  void AddTotalLength(uint64_t Value);
  void SubtractTotalLength(uint64_t Value);  // skipped at 0, never below 0

  // List operations; each is a no-op on an empty list.
  void Clear() { FItems.Clear(); }
  void RemoveFiles(bool Selected);
  void RemoveDeadFiles();
  void RemoveDuplicatedFiles();
  void SelectAllFiles();
  void DeselectAllFiles(bool Repaint);
  void InvertSelection();
  void SelectDuplicatedFiles();
  void Sort(int Kind) { FItems.Sort(Kind); }
  // Moves the selected entries before DropIndex (-1: to the end), in list order.
  // The current and the focused entry follow their entries.
  void MoveSelected(int DropIndex);
  // A drag that ended elsewhere: the selection collapses to the focused entry.
  void CollapseSelection();

 private:
  friend class TQXPlaylistItems;
  // Removes the entries Doomed marks, with the bookkeeping of the current and
  // view indexes every removal shares.
  void RemoveWhere(const std::vector<bool>& Doomed);
  void AfterRemoval();
  void ItemDestroyed(const TQXPlaylistItem& Item);
  void ResetIndexes();
  void Changed();

  TQXPlaylistItems FItems;
  TQXPlaylistHooks FHooks;
  int FCurrentItem = -1;
  bool FCurrentLost = false;
  int FSelectedIndex = -1;
  int FTopIndex = 0;
  int FVisibleRows = 0;
  int FDropRow = -1;
  bool FRebuilding = false;
  bool FDestroying = false;
  std::string FTimeFormat;
  int FMetadataMethod = 0;
  uint64_t FTotalLength = 0;
};

}  // namespace qx
