/*
 * Holds the playlist entries with their current, focused and top indexes, and carries out the bulk
 * operations on them. Sorting, moving and removing first work out a decision per entry, either an
 * order or a set of doomed flags, then rebuild the vector from it and adjust the indexes. Update
 * brackets nest by counting, and the change hook fires when the count returns to zero, so work
 * done inside a bracket is finished before the view hears of it. Removed entries are reported to
 * the owner, which lowers the running total and calls the deletion hook; the rebuilding flag
 * silences those reports.
 */
#include "QXPlaylist.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "QXPlaylistUtils.h"
#include "QXRandom.h"
#include "QXTimeUtils.h"
#include "UFunctions.h"

namespace qx {

namespace {

using TItemList = std::vector<TQXPlaylistItem>;

// The stable order of entries under keys read once per entry: probing the
// file system or folding letter case inside the comparison would repeat that
// work log2(n) times per entry, and a file changing during the sort would make
// the order contradict itself.
template <typename TKey>
std::vector<size_t> OrderByKeys(const std::vector<TKey>& keys) {
  // The result lists old indexes by new place: keys 30, 10, 20 give 1, 2, 0. Equal keys keep their
  // list order because the sort is stable.
  std::vector<size_t> order(keys.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  return order;
}

template <typename TKeyOf>
std::vector<size_t> OrderBy(const TItemList& items, TKeyOf keyOf) {
  // The call to front() sits inside decltype and is never evaluated, so an empty list is fine
  // here.
  std::vector<decltype(keyOf(items.front()))> keys;
  keys.reserve(items.size());
  for (const auto& item : items) keys.push_back(keyOf(item));
  return OrderByKeys(keys);
}

// Byte strings compare unsigned, a prefix first: with the letters folded
// this is the ASCII case-insensitive order of CompareTextNoCase.
std::string FoldedKey(const std::string& text) { return UpperCase(text); }

// The views borrow the entries' file names, so the items must not change until ProbeFiles returns.
// Callers match the results to entries by position.
std::vector<TFileFacts> ProbeEntries(const TItemList& items, TFileFact fact) {
  std::vector<std::string_view> paths;
  paths.reserve(items.size());
  for (const auto& item : items) paths.push_back(item.FileName);
  return ProbeFiles(paths, fact);
}

// Date keys drop the fraction, so 45000.25 and 45000.75 both become 45000 and those two entries
// keep their relative order.
std::vector<size_t> OrderByFileFact(const TItemList& items, TFileFact fact) {
  const std::vector<TFileFacts> facts = ProbeEntries(items, fact);
  std::vector<int64_t> keys;
  keys.reserve(facts.size());
  // Files changed on the same day tie.
  for (const auto& f : facts) keys.push_back(fact == TFileFact::Size ? f.Size : static_cast<int64_t>(std::trunc(f.Date)));
  return OrderByKeys(keys);
}

// Sort handles the reverse and random kinds itself and rejects values outside the enum, so the
// default case serves skLength. Entries whose length is still 0 come first there.
std::vector<size_t> SortOrder(const TItemList& items, int kind) {
  switch (kind) {
    case skName: return OrderBy(items, [](const TQXPlaylistItem& item) { return FoldedKey(item.Caption); });
    case skPath: return OrderBy(items, [](const TQXPlaylistItem& item) { return FoldedKey(item.FileName); });
    case skSize: return OrderByFileFact(items, TFileFact::Size);
    case skDate: return OrderByFileFact(items, TFileFact::Date);
    default: return OrderBy(items, [](const TQXPlaylistItem& item) { return item.Length; });
  }
}

// Moves the entries out of the source, so order must name each index exactly once: a repeated
// index would yield an already emptied entry, and an omitted one would lose its entry.
TItemList Permuted(TItemList& items, const std::vector<size_t>& order) {
  TItemList result;
  result.reserve(items.size());
  for (size_t i : order) result.push_back(std::move(items[i]));
  return result;
}

// Every remaining entry is equally likely to come next, as when entries are
// drawn one by one out of the list.
void Shuffle(TItemList& items) {
  Randomize();
  // Writing the bound as i + 1 < size keeps an empty list from wrapping the unsigned subtraction.
  // With three entries the draw is among 3, then among 2; the last one has no choice left.
  for (size_t i = 0; i + 1 < items.size(); ++i) {
    const size_t r = i + Random(static_cast<uint32_t>(items.size() - i));
    std::swap(items[i], items[r]);
  }
}

}  // namespace

// --- TQXPlaylistItems ---

TQXPlaylistItem& TQXPlaylistItems::Add() {
  FItems.emplace_back();
  Changed();
  return FItems.back();
}

// An index outside the list is clamped rather than refused: with 4 entries, -3 inserts at the
// front and 10 appends.
TQXPlaylistItem& TQXPlaylistItems::Insert(int index) {
  const auto position = FItems.begin() + std::clamp(index, 0, Count());
  auto inserted = FItems.emplace(position);
  Changed();
  return *inserted;
}

void TQXPlaylistItems::Delete(int index) {
  // The owner is told before the erase because it receives a reference to the entry and reads its
  // length. The index is not checked, so the caller must pass a valid one.
  FOwner.ItemDestroyed(FItems[static_cast<size_t>(index)]);
  FItems.erase(FItems.begin() + index);
  Changed();
}

void TQXPlaylistItems::Clear() {
  // Indexes are reset before the deletion hooks run, so a hook that reads the current or focused
  // index gets -1 and not an entry about to vanish.
  FOwner.ResetIndexes();
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) FOwner.ItemDestroyed(*it);
  FItems.clear();
  Changed();
}

// Reorders by taking the entries out, clearing the collection and putting them back. The bracket
// delays the change hook until the function returns, when the indexes are settled and the
// rebuilding flag is down again.
void TQXPlaylistItems::Sort(int kind) {
  if (FItems.empty() || kind < skName || kind > skRandom) return;
  TQXUpdateBracket bracket(*this);
  FOwner.FRebuilding = true;
  // The marker travels with the entry through any reordering, so the loop at the end can find the
  // current entry again without comparing names, which may be duplicated.
  if (FOwner.FCurrentItem >= 0 && FOwner.FCurrentItem < Count()) FItems[FOwner.FCurrentItem].CurrentMarker = true;

  TItemList working = std::move(FItems);
  // The entries are already in working, so this mainly resets the owner's indexes, including the
  // top row, and leaves the moved-from vector in a known empty state.
  Clear();
  for (auto& item : working) item.Selected = false;
  if (kind == skRandom)
    Shuffle(working);
  else if (kind == skReverse)
    std::reverse(working.begin(), working.end());
  else
    working = Permuted(working, SortOrder(working, kind));

  FItems = std::move(working);
  for (int i = 0; i < Count(); ++i) {
    if (FItems[i].CurrentMarker) {
      FItems[i].CurrentMarker = false;
      FOwner.FCurrentItem = i;
    }
  }
  FOwner.FSelectedIndex = -1;
  FOwner.FRebuilding = false;
}

void TQXPlaylistItems::EndUpdate() {
  // Only the outermost bracket notifies, and it does so even if nothing was modified. An unmatched
  // call at count 0 is ignored instead of driving the count negative.
  if (FUpdateCount > 0 && --FUpdateCount == 0) FOwner.Changed();
}

void TQXPlaylistItems::Changed() {
  if (FUpdateCount == 0) FOwner.Changed();
}

// --- TQXPlaylist ---

TQXPlaylist::TQXPlaylist() : FItems(*this) {}

TQXPlaylist::~TQXPlaylist() { FDestroying = true; }

void TQXPlaylist::Changed() {
  if (FHooks.OnChange) FHooks.OnChange();
}

void TQXPlaylist::ResetIndexes() {
  FTopIndex = 0;
  FSelectedIndex = -1;
  FCurrentItem = -1;
  FDropRow = -1;
}

void TQXPlaylist::ItemDestroyed(const TQXPlaylistItem& item) {
  // During a rebuild the entries live on elsewhere, so subtracting their lengths or announcing a
  // deletion would be false.
  if (FDestroying || FRebuilding) return;
  SubtractTotalLength(item.Length);
  if (FHooks.OnDeleteItem) FHooks.OnDeleteItem(item, item.Length);
}

void TQXPlaylist::SetCurrentItem(int value) {
  if (value == FCurrentItem) return;
  // -1 is accepted as a deliberate "none" when the list has entries, and takes the other branch,
  // which leaves the lost flag clear.
  if (Count() == 0 || value < -1 || value >= Count()) {
    FCurrentItem = -1;
    FCurrentLost = true;
  } else {
    FCurrentItem = value;
    FCurrentLost = false;
    if (value >= 0 && value < FTopIndex) {
      FTopIndex = value;
    } else if (value >= 0 && value > FTopIndex + FVisibleRows - 1) {
      // Puts the entry on the last visible row. With 50 entries, 10 rows and top 0, choosing 12
      // gives top 3, so rows 3 to 12 show. The upper clamp stops at the last full page, here 40.
      FTopIndex = std::clamp(value - FVisibleRows + 1, 0, std::max(0, Count() - FVisibleRows));
    }
  }
  Changed();
}

void TQXPlaylist::MakeSelectedCurrent() {
  FCurrentItem = FSelectedIndex < Count() ? FSelectedIndex : -1;
  FCurrentLost = false;
  Changed();
}

void TQXPlaylist::SetTimeFormat(std::string value) {
  if (value == FTimeFormat) return;
  // The new format must be stored before the loop, since RenderLength reads it from the member.
  FTimeFormat = std::move(value);
  TQXUpdateBracket bracket(FItems);
  for (auto& item : FItems.FItems) item.StrLength = RenderLength(item.Length);
}

void TQXPlaylist::SetItemLength(int index, uint32_t length) {
  TQXPlaylistItem& item = FItems[index];
  item.Length = length;
  item.StrLength = RenderLength(length);
}

std::string TQXPlaylist::RenderLength(uint32_t length) const { return FormatTime(length, FTimeFormat); }

void TQXPlaylist::RequestMetadata(int index, bool readTitle, bool readLength) {
  if (FHooks.OnRequestMetadata) FHooks.OnRequestMetadata(index, readTitle, readLength);
}

void TQXPlaylist::SetTotalLength(uint64_t value) {
  FTotalLength = value;
  if (FHooks.OnTotalLength) FHooks.OnTotalLength(FTotalLength);
}

void TQXPlaylist::AddTotalLength(uint64_t value) { SetTotalLength(FTotalLength + value); }

void TQXPlaylist::SubtractTotalLength(uint64_t value) {
  if (FTotalLength == 0) return;
  // The value is capped at the total because the subtraction is unsigned: taking 8000 from 5000
  // gives 0 rather than wrapping to a huge number.
  SetTotalLength(FTotalLength - std::min(value, FTotalLength));
}

// Equivalent to deleting the doomed entries from the last index down with the
// per-entry rule (current removed: step back to the entry before it and mark
// it lost; an entry before the current one removed: step back by one), in one
// pass instead of one vector erase per entry.
void TQXPlaylist::RemoveWhere(const std::vector<bool>& doomed) {
  if (std::find(doomed.begin(), doomed.end(), true) == doomed.end()) return;
  TQXUpdateBracket bracket(FItems);
  TItemList& items = FItems.FItems;
  // Reports run while every entry is still in place and intact; the compaction below overwrites
  // doomed entries with later ones.
  for (size_t i = items.size(); i-- > 0;)
    if (doomed[i]) ItemDestroyed(items[i]);

  if (FCurrentItem >= 0 && FCurrentItem < Count()) {
    const auto upTo = doomed.begin() + FCurrentItem + 1;
    if (doomed[FCurrentItem]) FCurrentLost = true;
    // Subtracts the doomed entries up to and including the current one. With current 3 and entries
    // 1 and 3 doomed, it becomes 1, where old entry 2 now sits. If nothing before it survives, the
    // result is -1.
    FCurrentItem -= static_cast<int>(std::count(doomed.begin(), upTo, true));
  }
  size_t kept = 0;
  for (size_t i = 0; i < items.size(); ++i)
    if (!doomed[i]) {
      // Skips moving an entry onto itself, which happens until the first doomed entry has been
      // passed.
      if (kept != i) items[kept] = std::move(items[i]);
      ++kept;
    }
  items.resize(kept);
  AfterRemoval();
}

void TQXPlaylist::AfterRemoval() {
  if (FTopIndex >= Count()) FTopIndex = 0;
  if (FSelectedIndex >= Count()) FSelectedIndex = -1;
}

// With true the selected entries go; with false the unselected ones go, which crops the list to
// the selection.
void TQXPlaylist::RemoveFiles(bool selected) {
  if (Count() == 0) return;
  std::vector<bool> doomed(FItems.FItems.size());
  for (size_t i = 0; i < doomed.size(); ++i) doomed[i] = FItems.FItems[i].Selected == selected;
  RemoveWhere(doomed);
  // Pull the view up so that the last rows are not left empty.
  if (Count() - 1 < FTopIndex + FVisibleRows) FTopIndex = std::max(0, Count() - FVisibleRows);
}

void TQXPlaylist::RemoveDeadFiles() {
  if (Count() == 0) return;
  const std::vector<TFileFacts> facts = ProbeEntries(FItems.FItems, TFileFact::Exists);
  std::vector<bool> doomed(facts.size());
  // A path that exists but is not a file, such as a folder, counts as dead too.
  for (size_t i = 0; i < doomed.size(); ++i) doomed[i] = !(facts[i].Exists && facts[i].IsFile);
  RemoveWhere(doomed);
}

// Keeps the last occurrence of every file name (compared byte for byte).
void TQXPlaylist::RemoveDuplicatedFiles() {
  if (Count() == 0) return;
  const TItemList& items = FItems.FItems;
  std::vector<bool> doomed(items.size());
  std::unordered_set<std::string_view> seen;
  seen.reserve(items.size());
  // Walking backwards makes the last copy the first one seen: for a, b, a, c, a the entries 0 and
  // 2 are doomed. The set holds views into the entries, so nothing may move before the flags are
  // complete.
  for (size_t i = items.size(); i-- > 0;) doomed[i] = !seen.insert(items[i].FileName).second;
  RemoveWhere(doomed);
}

void TQXPlaylist::SelectAllFiles() {
  if (Count() == 0) return;
  TQXUpdateBracket bracket(FItems);
  for (auto& item : FItems.FItems) item.Selected = true;
}

// Passing false leaves the notification to the caller, so CollapseSelection can select its entry
// first and announce both steps once.
void TQXPlaylist::DeselectAllFiles(bool repaint) {
  if (Count() == 0) return;
  for (auto& item : FItems.FItems) item.Selected = false;
  if (repaint) Changed();
}

void TQXPlaylist::InvertSelection() {
  if (Count() == 0) return;
  TQXUpdateBracket bracket(FItems);
  for (auto& item : FItems.FItems) item.Selected = !item.Selected;
}

// Marks every copy, including the one RemoveDuplicatedFiles would keep, and replaces the previous
// selection. Counting needs a full pass first, because an early copy cannot know of later ones.
void TQXPlaylist::SelectDuplicatedFiles() {
  if (Count() == 0) return;
  TQXUpdateBracket bracket(FItems);
  std::unordered_map<std::string_view, int> occurrences;
  occurrences.reserve(FItems.FItems.size());
  for (const auto& item : FItems.FItems) ++occurrences[item.FileName];
  for (auto& item : FItems.FItems) item.Selected = occurrences[item.FileName] > 1;
}

void TQXPlaylist::MoveSelected(int dropIndex) {
  if (Count() == 0) return;
  TQXUpdateBracket bracket(FItems);
  TItemList& items = FItems.FItems;
  // The drop index counts positions before the move. With A B C D E, B and D selected and drop 4,
  // the result is A C B D E; with drop 1 it is A B D C E.
  const size_t drop = (dropIndex < 0 || dropIndex > Count()) ? items.size() : static_cast<size_t>(dropIndex);
  std::vector<bool> selected(items.size());
  for (size_t i = 0; i < items.size(); ++i) selected[i] = items[i].Selected;

  // Unselected entries before the drop index, the selected ones, then the rest.
  std::vector<size_t> order;
  order.reserve(items.size());
  for (size_t i = 0; i < drop; ++i)
    if (!selected[i]) order.push_back(i);
  for (size_t i = 0; i < items.size(); ++i)
    if (selected[i]) order.push_back(i);
  for (size_t i = drop; i < items.size(); ++i)
    if (!selected[i]) order.push_back(i);

  // The current and the focused entry stay on the entries they designate.
  const int current = FCurrentItem, focused = FSelectedIndex;
  FCurrentItem = -1;
  FSelectedIndex = -1;
  for (size_t k = 0; k < order.size(); ++k) {
    // order[k] is the old index now at place k, so a match gives the new position. If there was no
    // current or focused entry, nothing matches -1 and it stays -1.
    if (static_cast<int>(order[k]) == current) FCurrentItem = static_cast<int>(k);
    if (static_cast<int>(order[k]) == focused) FSelectedIndex = static_cast<int>(k);
  }
  for (auto& item : items) item.Selected = false;
  items = Permuted(items, order);
  FRebuilding = false;
  FDropRow = -1;
}

void TQXPlaylist::CollapseSelection() {
  DeselectAllFiles(false);
  if (FSelectedIndex >= 0 && FSelectedIndex < Count()) FItems[FSelectedIndex].Selected = true;
  Changed();
}

}  // namespace qx
