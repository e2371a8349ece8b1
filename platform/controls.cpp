#include "platform/controls.h"

#include <algorithm>
#include <cmath>

#include "host/text.h"
#include "platform/prompt.h"

namespace kestgagv::ui {

// [SECTION] Static texts and buttons

StaticText::StaticText(Window* parent, int id, std::string_view text)
    : Window(ControlKind::kStatic, parent, id) {
  SetText(text);
}

GroupBox::GroupBox(Window* parent, int id, std::string_view text)
    : Window(ControlKind::kGroupBox, parent, id) {
  SetText(text);
}

Button::Button(ControlKind kind, Window* parent, int id, std::string_view text)
    : Window(kind, parent, id) {
  SetText(text);
}

// Push and picture buttons never take a check state. Checking a radio button clears every other
// radio button under the same parent that has the same group number. Nothing is notified here.
void Button::SetCheck(int check) {
  if (kind() == ControlKind::kPushButton || kind() == ControlKind::kPictureButton) return;
  check_ = check;
  if (IsRadio() && check != 0 && parent() != nullptr) {
    for (Window* sibling : parent()->children()) {
      auto* other = dynamic_cast<Button*>(sibling);
      if (other != nullptr && other != this && other->IsRadio() &&
          other->radioGroup_ == radioGroup_) {
        other->check_ = 0;
      }
    }
  }
}

// A check box at 1 goes to 0, and one at 0 or 2 (indeterminate) goes to 1. A push button only
// notifies. A hidden or disabled button changes nothing and the parent hears nothing.
bool Button::Click() {
  if (!IsWindowVisible() || !IsWindowEnabled()) return false;
  if (kind() == ControlKind::kCheckBox) {
    SetCheck(check_ == 1 ? 0 : 1);
  } else if (IsRadio()) {
    SetCheck(1);
  }
  NotifyParent(kNotifyClicked);
  return true;
}

std::string Button::StateText() const {
  switch (kind()) {
    case ControlKind::kCheckBox:
      return std::string(check_ == 1 ? "[x] " : check_ == 2 ? "[-] " : "[ ] ") + text();
    case ControlKind::kRadioButton:
    case ControlKind::kPictureRadio:
      return std::string(check_ ? "(o) " : "( ) ") + text();
    default:
      return "<" + text() + ">";
  }
}

// [SECTION] Edit fields

Edit::Edit(Window* parent, int id, bool multiLine)
    : Window(ControlKind::kEdit, parent, id), multiLine_(multiLine) {}

// The typed text replaces the field's whole text. Characters are counted as UTF-8 sequences, and a
// CR LF counts 2 against the limit. With limit 3, typing "ab\nc" into a multi-line field keeps a
// and b (2 characters), refuses the line break because 2+2 is over 3, then keeps c (3 characters).
// The field ends up holding "abc" and the call returns false.
bool Edit::Type(std::string_view typed) {
  if (!IsWindowVisible() || !IsWindowEnabled()) return false;
  std::string out;
  std::size_t chars = 0;
  bool refused = false;
  auto room = [&](std::size_t n) { return limit_ == 0 || chars + n <= limit_; };
  for (std::size_t pos = 0; pos < typed.size();) {
    const std::size_t len = Utf8SequenceLength(typed, pos);
    const std::string_view ch = typed.substr(pos, len);
    pos += len;
    if (ch == "\r") continue;  // a typed line break arrives as "\n" alone
    if (ch == "\n") {
      if (!multiLine_) continue;  // Enter in a one-line field presses the default button
      if (!room(2)) {
        refused = true;
        continue;
      }
      out += "\r\n";
      chars += 2;
      continue;
    }
    if (!room(1)) {
      refused = true;
      continue;
    }
    out += ch;
    ++chars;
  }
  double number = 0;
  // The numeric test runs on the assembled text before it is stored. A refused number therefore
  // leaves the old text in place and sends no notification. An empty result is accepted, and a
  // positive field also refuses 0.
  if (numeric_ && !out.empty() && (!ParseDouble(out, &number) || (positive_ && number <= 0))) {
    return false;
  }
  SetText(out);
  NotifyParent(kNotifyEditChange);
  // When characters were refused, the rest is still stored and the parent has already been
  // notified, yet the call returns false.
  return !refused;
}

// Only leading blanks are skipped and only leading digits are read, so "-5" gives 0 and " 42 kg"
// gives 42. At most nine digits are parsed, and the result must lie in the whole range. With the
// default range (1 to 0) no value qualifies, so the result is 0.
long Edit::WholeValue() const {
  std::string_view t = text();
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  std::size_t digits = 0;
  while (digits < t.size() && t[digits] >= '0' && t[digits] <= '9') ++digits;
  long value = 0;
  if (digits == 0 ||
      !ParseLong(std::string(t.substr(0, std::min<std::size_t>(digits, 9))), &value)) {
    return 0;
  }
  return value >= wholeMin_ && value <= wholeMax_ ? value : 0;
}

// Carriage returns are dropped and line feeds are written as \n, so a multi-line field still reads
// as one line.
std::string Edit::StateText() const {
  std::string shown;
  for (const char c : text()) {
    if (c == '\r') continue;
    shown += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return "[" + shown + "]";
}

// [SECTION] Combo boxes

ComboBox::ComboBox(ControlKind kind, Window* parent, int id) : Window(kind, parent, id) {}

// Items are always appended; a combo box has no sorting. The return value is the new item's index.
int ComboBox::AddString(std::string_view text, long data, int image) {
  items_.push_back(Item{std::string(text), data, image});
  return static_cast<int>(items_.size()) - 1;
}

// An out-of-range index appends. The current selection moves down by one when it sits at or after
// the insertion point.
int ComboBox::InsertString(int index, std::string_view text, long data, int image) {
  if (index < 0 || index > GetCount()) index = GetCount();
  items_.insert(items_.begin() + index, Item{std::string(text), data, image});
  if (cur_ >= index) ++cur_;
  return index;
}

// Deleting the selected item clears the selection. A selection after the deleted item moves up by
// one.
bool ComboBox::DeleteString(int index) {
  if (index < 0 || index >= GetCount()) return false;
  items_.erase(items_.begin() + index);
  if (cur_ == index) {
    cur_ = -1;
  } else if (cur_ > index) {
    --cur_;
  }
  return true;
}

void ComboBox::ResetContent() {
  items_.clear();
  cur_ = -1;
}

// Linear search; the first item that matches wins.
int ComboBox::FindStringExact(std::string_view text) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (EqualsNoCase(items_[i].text, text)) return i;
  }
  return -1;
}

int ComboBox::FindItemData(long data) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (items_[i].data == data) return i;
  }
  return -1;
}

const ComboBox::Item* ComboBox::GetItem(int index) const {
  return index >= 0 && index < GetCount() ? &items_[index] : nullptr;
}

std::string ComboBox::GetLBText(int index) const {
  const Item* item = GetItem(index);
  return item ? item->text : std::string();
}

// Out of range gives -1, which cannot be told apart from an item whose data is -1.
long ComboBox::GetItemData(int index) const {
  const Item* item = GetItem(index);
  return item ? item->data : -1;
}

void ComboBox::SetItemData(int index, long data) {
  if (index >= 0 && index < GetCount()) items_[index].data = data;
}

void ComboBox::SetItemKey(int index, std::string_view key) {
  if (index >= 0 && index < GetCount()) items_[index].key = key;
}

// -1 is accepted and clears the selection. For a plain kComboBox, clearing leaves its text as it
// is. Every other case sets the text to the chosen item's text or to empty.
bool ComboBox::SetCurSel(int index) {
  if (index < -1 || index >= GetCount()) return false;
  cur_ = index;
  if (kind() != ControlKind::kComboBox || index >= 0) SetText(index >= 0 ? items_[index].text : "");
  return true;
}

// Unlike SetCurSel, this refuses -1, so a person's choice can never clear the selection.
bool ComboBox::Select(int index) {
  if (!IsWindowVisible() || !IsWindowEnabled() || index < 0 || !SetCurSel(index)) return false;
  NotifyParent(kNotifySelChange);
  return true;
}

// Shows the selected item's text, or the window text when nothing is selected.
std::string ComboBox::StateText() const {
  std::string out = "[" + (cur_ >= 0 ? items_[cur_].text : text()) + " v]";
  return out;
}

// [SECTION] List boxes

ListBox::ListBox(ControlKind kind, Window* parent, int id, bool sorted, bool extendedSelection)
    : Window(kind, parent, id), sorted_(sorted), extended_(extendedSelection) {}

// Switching sorting on orders the present items at once; switching it off keeps their current
// order.
void ListBox::SetSorted(bool sorted) {
  sorted_ = sorted;
  if (sorted_) ReSort();
}

// A payload that tells its own text takes precedence over the item's own words. With neither, the
// text is empty.
std::string ListBox::ItemText(const Item& item) {
  if (item.payload != nullptr && item.payload->TellsText()) return item.payload->Text();
  return item.words != nullptr ? item.words->text : std::string();
}

std::string_view ListBox::ItemKey(const Item& item) {
  if (item.payload != nullptr && item.payload->TellsText()) return item.payload->Key();
  return item.words != nullptr ? std::string_view(item.words->key) : std::string_view();
}

std::string ListBox::TextOf(const SortFields& f) {
  return f.item != nullptr ? ItemText(*f.item) : std::string(f.text);
}

// Each stage compares without regard to ASCII case, and items equal in all four stages are not
// less than each other. Item texts are built only when rank, key and second key all tie.
bool ListBox::FieldsLess(const SortFields& a, const SortFields& b) {
  if (a.rank != b.rank) return a.rank < b.rank;
  if (const int byKey = CompareNoCase(a.key, b.key)) return byKey < 0;
  if (const int byThen = CompareNoCase(a.then, b.then)) return byThen < 0;
  return CompareNoCase(TextOf(a), TextOf(b)) < 0;
}

ListItemData::SortKeys ListBox::SortKeysOf(const Item& item) {
  return item.payload != nullptr ? item.payload->GetSortKeys() : ListItemData::SortKeys{};
}

// `text` is left empty because `item` stands for it; TextOf reads the item's text only when the
// keys tie.
ListBox::SortFields ListBox::FieldsOf(const Item& item) const {
  const ListItemData::SortKeys keys = SortKeysOf(item);
  return {item.rank, keys.key, keys.then, {}, &item};
}

int ListBox::SortedPosition(const SortFields& fields) const {
  // After equal items, so that equal keys keep their order of arrival.
  auto it = std::upper_bound(
      items_.begin(), items_.end(), fields,
      [this](const SortFields& f, const Item& item) { return FieldsLess(f, FieldsOf(item)); });
  return static_cast<int>(it - items_.begin());
}

// Every added item arrives unselected. Inside an open update, or in an unsorted list, it is
// appended and sorted later by EndUpdate. Otherwise it is inserted after any equal items, and
// selected indexes at or after the insertion point shift down: with {2,5} selected, an insert at 3
// gives {2,6}.
int ListBox::AddItem(Item item) {
  item.selected = false;
  if (!sorted_ || updating_ > 0) {
    items_.push_back(std::move(item));
    return GetCount() - 1;
  }
  const int index = SortedPosition(FieldsOf(item));
  items_.insert(items_.begin() + index, std::move(item));
  for (int& s : selected_) {
    if (s >= index) ++s;
  }
  return index;
}

// Scanning the items in order keeps `selected_` ascending, which SetSel's lower_bound relies on.
void ListBox::RebuildSelection() {
  selected_.clear();
  for (int i = 0; i < GetCount(); ++i) {
    if (items_[i].selected) selected_.push_back(i);
  }
}

int ListBox::AddItem(std::string text, long data, std::unique_ptr<ListItemData> payload) {
  Item item;
  item.SetText(text);
  item.data = data;
  item.payload = std::move(payload);
  return AddItem(std::move(item));
}

// The item goes exactly where asked, even in a sorted list; no sort position is looked up.
int ListBox::InsertItem(int index, std::string_view text, long data,
                        std::unique_ptr<ListItemData> payload) {
  if (index < 0 || index > GetCount()) index = GetCount();
  Item item;
  item.SetText(text);
  item.data = data;
  item.payload = std::move(payload);
  items_.insert(items_.begin() + index, std::move(item));
  for (int& s : selected_) {
    if (s >= index) ++s;
  }
  return index;
}

// The deleted index leaves the selection and later selected indexes move up: with {1,4,6}
// selected, deleting 4 gives {1,5}.
bool ListBox::DeleteItem(int index) {
  if (index < 0 || index >= GetCount()) return false;
  items_.erase(items_.begin() + index);
  std::erase(selected_, index);
  for (int& s : selected_) {
    if (s > index) --s;
  }
  return true;
}

void ListBox::ResetContent() {
  items_.clear();
  selected_.clear();
}

// Updates nest, so only the call that closes the outermost one sorts. A call with no open update
// does nothing.
void ListBox::EndUpdate() {
  if (updating_ > 0 && --updating_ == 0 && sorted_) ReSort();
}

namespace {

// Sort fields of one item, copied into contiguous memory; the key is a view of the payload's.
struct SortEntry {
  std::uint64_t rank;
  const char* key;
  std::uint32_t length, index;
};

// How many entries ahead of the partition scan the key bytes are requested. Nothing is prefetched
// past a key's end.
constexpr std::size_t kAhead = 16;
void Prefetch(const SortEntry& e, std::size_t depth) {
  if (depth < e.length) __builtin_prefetch(e.key + depth);
}

// Bytes are compared lowercased, from 0 to 255. A key that has ended reads as -1, so "ab" sorts
// before "abc", and keys that both read -1 at the same depth are equal.
int ByteAt(const SortEntry& e, std::size_t depth) {
  return depth < e.length ? static_cast<unsigned char>(LowerAscii(e.key[depth])) : -1;
}

// The length of the prefix that the keys of all `n` entries share from `depth` on.
std::size_t SharedPrefix(const SortEntry* a, std::size_t n, std::size_t depth) {
  if (a[0].length <= depth) return 0;
  const char* first = a[0].key + depth;
  std::size_t shared = a[0].length - depth;
  for (std::size_t i = 1; i < n && shared > 0; ++i) {
    if (a[i].length <= depth) return 0;
    const char* key = a[i].key + depth;
    const std::size_t limit = std::min<std::size_t>(shared, a[i].length - depth);
    std::size_t k = 0;
    while (k < limit && LowerAscii(key[k]) == LowerAscii(first[k])) ++k;
    shared = k;
  }
  return shared;
}

// Multikey quicksort (three-way radix quicksort) of entries whose keys agree on their first
// `depth` bytes: keys that share long prefixes, as the labels of wide survey files do, are
// compared byte by byte only once. Entries with equal keys go to `ties`.
template <class Ties>
void MultikeySort(SortEntry* a, std::size_t n, std::size_t depth, Ties& ties) {
  // Three-way partition on the byte at `depth`: [0,lt) holds smaller bytes, [lt,gt) equal bytes
  // and [gt,n) larger bytes. The loop then continues on the equal band one byte deeper instead of
  // recursing into it.
  while (n > 1) {
    const int pivot = ByteAt(a[n / 2], depth);
    std::size_t lt = 0, i = 0, gt = n;
    while (i < gt) {
      // The keys stand apart in memory: ask for them ahead of the comparisons.
      if (i + kAhead < gt) Prefetch(a[i + kAhead], depth);
      if (gt > kAhead + i) Prefetch(a[gt - 1 - kAhead], depth);
      const int c = ByteAt(a[i], depth);
      if (c < pivot) {
        std::swap(a[lt++], a[i++]);
      } else if (c > pivot) {
        std::swap(a[i], a[--gt]);
      } else {
        ++i;
      }
    }
    // Keys "age_1" and "age_2" at depth 0 all have 'a', and "ge_" follows in both, so depth jumps
    // from 0 to 4.
    if (lt == 0 && gt == n && pivot >= 0) {
      // Every key has this byte: step over the rest of the prefix they all share in one pass,
      // not a pass per byte (the labels of wide survey files share long prefixes).
      depth += 1 + SharedPrefix(a, n, depth + 1);
      continue;
    }
    MultikeySort(a, lt, depth, ties);
    MultikeySort(a + gt, n - gt, depth, ties);
    // A pivot of -1 means every key in the middle band ended here, so those keys are equal apart
    // from case. Their final order is left to `ties`. A single entry never reaches `ties`, since
    // the loop needs n > 1.
    if (pivot < 0) {
      ties(a + lt, gt - lt);  // these keys are equal
      return;
    }
    a += lt;
    n = gt - lt;
    ++depth;
  }
}

}  // namespace

void ListBox::ReSort() {
  // Wide lists: the sort fields are copied into one contiguous array, sorted there over views
  // of the payloads' keys, and each item is moved once.
  //
  // Ranks first; most lists have two (built-ins and the rest), which the entries are placed
  // in as they are made: no buffer, as a stable partition would take.
  const std::uint64_t lastRank = items_.empty() ? 0 : items_.back().rank;
  const bool twoRanks = std::all_of(items_.begin(), items_.end(), [&](const Item& item) {
    return item.rank == 0 || item.rank == lastRank;
  });
  std::vector<SortEntry> entries(items_.size());
  std::size_t low = 0;
  std::size_t high =
      twoRanks ? static_cast<std::size_t>(std::count_if(
                     items_.begin(), items_.end(), [](const Item& item) { return item.rank == 0; }))
               : 0;
  for (std::uint32_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    const std::string_view key = SortKeysOf(item).key;
    entries[twoRanks && item.rank != 0 ? high++ : low++] =
        SortEntry{item.rank, key.data(), static_cast<std::uint32_t>(key.size()), i};
  }
  // With more than two ranks, a stable sort by rank keeps arrival order within each rank for the
  // tie-breaking steps below.
  if (!twoRanks) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SortEntry& x, const SortEntry& y) { return x.rank < y.rank; });
  }
  // Equal second keys: the texts ignoring case, then the order of arrival.
  auto byText = [this](SortEntry* a, std::size_t n) {
    std::sort(a, a + n, [this](const SortEntry& x, const SortEntry& y) {
      const int order = CompareNoCase(ItemText(items_[x.index]), ItemText(items_[y.index]));
      return order != 0 ? order < 0 : x.index < y.index;
    });
  };
  // Equal keys: sorted again by their second keys (the entries are not needed after).
  auto byThen = [this, &byText](SortEntry* a, std::size_t n) {
    for (SortEntry* e = a; e != a + n; ++e) {
      const std::string_view then = SortKeysOf(items_[e->index]).then;
      e->key = then.data();
      e->length = static_cast<std::uint32_t>(then.size());
    }
    MultikeySort(a, n, 0, byText);
  };
  // Each run of equal rank is sorted on its own by key, then by second key, text and arrival.
  for (std::size_t first = 0; first < entries.size();) {
    std::size_t last = first + 1;
    while (last < entries.size() && entries[last].rank == entries[first].rank) ++last;
    MultikeySort(entries.data() + first, last - first, 0, byThen);
    first = last;
  }
  // Each item moves once, along the cycles of the permutation, in place: no second list.
  // entries[k].index names the item that goes to k; it is set to k once k holds it.
  for (std::uint32_t start = 0; start < entries.size(); ++start) {
    if (entries[start].index == start) continue;
    Item held = std::move(items_[start]);
    std::uint32_t k = start;
    while (true) {
      const std::uint32_t j = entries[k].index;
      entries[k].index = k;
      if (j == start) {
        items_[k] = std::move(held);
        break;
      }
      items_[k] = std::move(items_[j]);
      k = j;
    }
  }
  // The selected flags moved with their items, so the index list is rebuilt from them.
  RebuildSelection();
}

const ListBox::Item* ListBox::GetItem(int index) const {
  return index >= 0 && index < GetCount() ? &items_[index] : nullptr;
}

ListBox::Item* ListBox::GetItem(int index) {
  return index >= 0 && index < GetCount() ? &items_[index] : nullptr;
}

std::string ListBox::GetText(int index) const {
  const Item* item = GetItem(index);
  return item ? ItemText(*item) : std::string();
}

void ListBox::SetItemText(int index, std::string_view text) {
  if (Item* item = GetItem(index)) item->SetText(text);
}

// Linear search comparing each item's text, case ignored; the first match wins.
int ListBox::FindStringExact(std::string_view text) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (EqualsNoCase(ItemText(items_[i]), text)) return i;
  }
  return -1;
}

int ListBox::FindKey(std::string_view key) const {
  for (int i = 0; i < GetCount(); ++i) {
    const std::string_view k = ItemKey(items_[i]);
    if (k.size() == key.size() && EqualsNoCase(k, key)) return i;
  }
  return -1;
}

// equal_range needs the comparison in both argument orders. Inside the band of items that sort
// equal to `probe`, the key must match byte for byte, case included, unlike FindKey. The result is
// only meaningful while the list is in sorted order.
int ListBox::FindSorted(const SortFields& probe, std::string_view key) const {
  struct Less {
    const ListBox* list;
    bool operator()(const SortFields& f, const Item& i) const {
      return FieldsLess(f, list->FieldsOf(i));
    }
    bool operator()(const Item& i, const SortFields& f) const {
      return FieldsLess(list->FieldsOf(i), f);
    }
  };
  auto [first, last] = std::equal_range(items_.begin(), items_.end(), probe, Less{this});
  for (auto it = first; it != last; ++it) {
    if (ItemKey(*it) == key) return static_cast<int>(it - items_.begin());
  }
  return -1;
}

// Setting an item to the state it already has is a no-op. In single selection, choosing an item
// first clears the others. The insertion keeps `selected_` ascending.
void ListBox::SetSel(int index, bool selected) {
  Item* item = GetItem(index);
  if (item == nullptr || item->selected == selected) return;
  if (selected && !extended_) ClearSelection();
  item->selected = selected;
  if (selected) {
    selected_.insert(std::lower_bound(selected_.begin(), selected_.end(), index), index);
  } else {
    std::erase(selected_, index);
  }
}

void ListBox::ClearSelection() {
  for (int i : selected_) items_[i].selected = false;
  selected_.clear();
}

std::vector<int> ListBox::GetSelItems() const {
  return selected_;
}

int ListBox::GetSelCount() const {
  return static_cast<int>(GetSelItems().size());
}

// The lowest selected index.
int ListBox::GetCurSel() const {
  const auto sel = GetSelItems();
  return sel.empty() ? -1 : sel.front();
}

void ListBox::SetCheck(int index, bool checked) {
  if (Item* item = GetItem(index)) item->checked = checked;
}

bool ListBox::GetCheck(int index) const {
  const Item* item = GetItem(index);
  return item != nullptr && item->checked;
}

// Every index is checked before anything changes, so one bad index leaves the selection untouched.
// An empty vector clears the selection and still notifies, and a repeated index is absorbed by
// SetSel's no-op.
bool ListBox::SelectItems(const std::vector<int>& indexes) {
  if (!IsWindowVisible() || !IsWindowEnabled()) return false;
  if (indexes.size() > 1 && !extended_) return false;
  for (int index : indexes) {
    if (GetItem(index) == nullptr) return false;
  }
  ClearSelection();
  for (int index : indexes) SetSel(index, true);
  NotifyParent(kNotifySelChange);
  return true;
}

// Ticking reports the same kNotifySelChange code as selecting.
bool ListBox::ToggleCheck(int index) {
  Item* item = GetItem(index);
  if (item == nullptr || !IsWindowVisible() || !IsWindowEnabled()) return false;
  item->checked = !item->checked;
  NotifyParent(kNotifySelChange);
  return true;
}

std::string ListBox::StateText() const {
  std::string out = "{";
  for (int i = 0; i < GetCount(); ++i) {
    if (i > 0) out += ", ";
    if (kind() == ControlKind::kCheckListBox) out += items_[i].checked ? "[x] " : "[ ] ";
    if (items_[i].selected) out += "*";
    out += ItemText(items_[i]);
  }
  return out + "}";
}

// [SECTION] Sliders, spins, measurement fields, pictures

Slider::Slider(Window* parent, int id) : Window(ControlKind::kSlider, parent, id) {}

// A maximum below the minimum is raised to it, and the position is clamped again into the new
// range.
void Slider::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  SetPos(pos_);
}

void Slider::SetPos(int pos) {
  pos_ = std::clamp(pos, min_, max_);
}

// A position out of range is refused here, whereas SetPos clamps it.
bool Slider::Slide(int pos) {
  if (!IsWindowVisible() || !IsWindowEnabled() || pos < min_ || pos > max_) return false;
  pos_ = pos;
  NotifyParent(kNotifyScroll);
  return true;
}

std::string Slider::StateText() const {
  return "[" + std::to_string(min_) + " .. " + std::to_string(pos_) + " .. " +
         std::to_string(max_) + "]";
}

Spin::Spin(Window* parent, int id) : Window(ControlKind::kSpin, parent, id) {}

// Clamping the position here leaves the buddy's text as it was; only SetPos rewrites it.
void Spin::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  pos_ = std::clamp(pos_, min_, max_);
}

void Spin::SetPos(int pos) {
  pos_ = std::clamp(pos, min_, max_);
  if (buddy_ != nullptr) buddy_->SetText(std::to_string(pos_));
}

bool Spin::Spun(int pos) {
  if (!IsWindowVisible() || !IsWindowEnabled() || pos < min_ || pos > max_) return false;
  SetPos(pos);
  NotifyParent(kNotifyScroll);
  return true;
}

std::string Spin::StateText() const {
  return "[" + std::to_string(pos_) + " ^v]";
}

// Refreshing here gives the field its text from the start: 0 in inches.
MeasureField::MeasureField(Window* parent, int id) : Window(ControlKind::kMeasure, parent, id) {
  Refresh();
}

namespace {
// Hundredths of an inch per shown unit.
double PerUnit(MeasureField::Unit unit) {
  switch (unit) {
    case MeasureField::Unit::kPoints:
      return 100.0 / 72.0;
    case MeasureField::Unit::kInches:
      return 100.0;
    case MeasureField::Unit::kCentimeters:
      return 100.0 / 2.54;
  }
  return 100.0;
}
}  // namespace

const char* MeasureField::UnitSuffix(Unit unit) {
  switch (unit) {
    case Unit::kPoints:
      return "pt";
    case Unit::kInches:
      return "in";
    case Unit::kCentimeters:
      return "cm";
  }
  return "";
}

void MeasureField::SetUnit(Unit unit) {
  unit_ = unit;
  Refresh();
}

void MeasureField::SetHundredths(double value) {
  hundredths_ = value;
  Refresh();
}

// Typing 2.54 while in centimetres stores 100 hundredths. Refresh then rewrites the text in the
// field's own format, so the typed spelling is not kept.
bool MeasureField::Type(std::string_view text) {
  if (!IsWindowVisible() || !IsWindowEnabled()) return false;
  double v = 0;
  if (!ParseDouble(text, &v)) return false;
  hundredths_ = v * PerUnit(unit_);
  Refresh();
  NotifyParent(kNotifyEditChange);
  return true;
}

void MeasureField::Refresh() {
  // Points are shown whole, inches and centimetres with two decimals.
  SetText(FormatFixed(hundredths_ / PerUnit(unit_), unit_ == Unit::kPoints ? 0 : 2));
}

std::string MeasureField::StateText() const {
  return "[" + text() + " " + UnitSuffix(unit_) + "]";
}

Picture::Picture(Window* parent, int id) : Window(ControlKind::kPicture, parent, id) {}

std::string Picture::StateText() const {
  return "picture " + std::to_string(bitmap_);
}

}  // namespace kestgagv::ui

// [SECTION] Setting controls as a person does

namespace kestgagv::ui {

namespace {
// `error` may be null, in which case the reason is dropped.
bool Fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}
bool Usable(const Window& w, std::string* error) {
  if (!w.IsWindowVisible()) return Fail(error, "the control is hidden");
  if (!w.IsWindowEnabled()) return Fail(error, "the control is disabled");
  return true;
}
// Limits the value to what an int holds, except its lowest value.
bool ParseInt(std::string_view text, int* out) {
  long v = 0;
  if (!ParseLong(text, &v) || v < -2147483647L || v > 2147483647L) return false;
  *out = static_cast<int>(v);
  return true;
}
}  // namespace

// "on" or "1" and "off" or "0", case ignored. A check box is clicked only when its checked state
// differs from the request, so a box that already matches notifies nobody. A radio button takes
// only "on", because a person cannot clear one.
bool Button::UserSet(std::string_view value, std::string* error) {
  if (!Usable(*this, error)) return false;
  const bool on = EqualsNoCase(value, "on") || value == "1";
  const bool off = EqualsNoCase(value, "off") || value == "0";
  if (kind() == ControlKind::kCheckBox) {
    if (!on && !off) return Fail(error, "a check box takes on or off");
    if ((check_ == 1) != on) Click();
    return true;
  }
  if (IsRadio()) {
    if (!on) return Fail(error, "a radio button takes on");
    return Click();
  }
  return Fail(error, "a push button is clicked, not set");
}

// For a numeric field every failure is reported as a number refusal. Characters refused for the
// limit still leave the rest of the text stored.
bool Edit::UserSet(std::string_view value, std::string* error) {
  if (!Usable(*this, error)) return false;
  if (!Type(value)) {
    if (numeric_)
      return Fail(error,
                  positive_ ? "the field takes a positive number" : "the field takes a number");
    return Fail(error, "the field refused part of the text (limit " + std::to_string(limit_) +
                           " characters)");
  }
  return true;
}

// "#2" selects the third item, while "#" alone is looked up as text. Otherwise the exact text is
// tried first, then on each item in turn LabelMatches on its text or its non-empty key.
bool ComboBox::UserSet(std::string_view value, std::string* error) {
  if (!Usable(*this, error)) return false;
  int index = -1;
  if (value.size() > 1 && value.front() == '#') {
    if (!ParseInt(value.substr(1), &index) || index < 0 || index >= GetCount()) {
      return Fail(error, "no item " + std::string(value));
    }
  } else {
    index = FindStringExact(value);
    for (int i = 0; index < 0 && i < GetCount(); ++i) {
      if (LabelMatches(items_[i].text, value) ||
          (!items_[i].key.empty() && EqualsNoCase(items_[i].key, value))) {
        index = i;
      }
    }
    if (index < 0) return Fail(error, "no item \"" + std::string(value) + "\"");
  }
  return Select(index);
}

// A check list splits at the last '=', so an item's text may contain '='. Any value other than
// "on" clears the tick.
bool ListBox::UserSet(std::string_view value, std::string* error) {
  if (!Usable(*this, error)) return false;
  if (kind() == ControlKind::kCheckListBox) {
    const auto eq = value.rfind('=');
    if (eq == std::string_view::npos) return Fail(error, "a check list takes ITEM=on|off");
    const int index = FindStringExact(value.substr(0, eq));
    if (index < 0) return Fail(error, "no item \"" + std::string(value.substr(0, eq)) + "\"");
    const bool on = EqualsNoCase(value.substr(eq + 1), "on");
    if (GetCheck(index) != on) ToggleCheck(index);
    return true;
  }
  std::vector<int> indexes;
  std::size_t pos = 0;
  // `<=` keeps the text after the last comma, even when it is empty: "a," looks up "a" and "".
  // Every comma splits, so an item whose text holds a comma cannot be named this way.
  while (pos <= value.size()) {
    std::size_t end = value.find(',', pos);
    if (end == std::string_view::npos) end = value.size();
    const std::string_view text = value.substr(pos, end - pos);
    const int index = FindStringExact(text);
    if (index < 0) return Fail(error, "no item \"" + std::string(text) + "\"");
    indexes.push_back(index);
    pos = end + 1;
  }
  if (!SelectItems(indexes)) return Fail(error, "the list cannot select these items");
  return true;
}

bool Slider::UserSet(std::string_view value, std::string* error) {
  if (!Usable(*this, error)) return false;
  int pos = 0;
  if (!ParseInt(value, &pos) || !Slide(pos)) {
    return Fail(error, "a slider takes a whole number from " + std::to_string(min_) + " to " +
                           std::to_string(max_));
  }
  return true;
}

bool Spin::UserSet(std::string_view value, std::string* error) {
  if (!Usable(*this, error)) return false;
  int pos = 0;
  if (!ParseInt(value, &pos) || !Spun(pos)) {
    return Fail(error, "a spin takes a whole number from " + std::to_string(min_) + " to " +
                           std::to_string(max_));
  }
  return true;
}

bool MeasureField::UserSet(std::string_view value, std::string* error) {
  if (!Usable(*this, error)) return false;
  if (!Type(value)) return Fail(error, "a length takes a number");
  return true;
}

// [SECTION] Level control

bool KestUIUnitControl::Attach(Window* page, int editId, int spinId) {
  edit_ = page ? dynamic_cast<Edit*>(page->GetDlgItem(editId)) : nullptr;
  spin_ = page ? dynamic_cast<Spin*>(page->GetDlgItem(spinId)) : nullptr;
  if (edit_ != nullptr) edit_->SetNumeric(true);
  return edit_ != nullptr && spin_ != nullptr;
}

// The current value is applied again so that it is clamped into the new range.
void KestUIUnitControl::SetRange(int minimum, int maximum) {
  min_ = minimum;
  max_ = maximum;
  if (spin_ != nullptr) spin_->SetRange(minimum, maximum);
  SetValue(value_);
}

// 953 tenths give "95.3".
std::string KestUIUnitControl::Format(int tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// Clamps, then writes the value to both controls.
void KestUIUnitControl::SetValue(int tenths) {
  value_ = std::clamp(tenths, min_, max_);
  if (edit_ != nullptr) edit_->SetText(Format(value_));
  if (spin_ != nullptr) spin_->SetPos(value_);
}

// "95.26" becomes 952.6 tenths, rounds to 953 and is clamped to the range. The edit keeps the text
// as typed. Text that is no number leaves the value unchanged but still counts as handled.
bool KestUIUnitControl::OnNotify(Window& control, int code) {
  if (&control == edit_ && code == kNotifyEditChange) {
    double typed = 0;
    if (ParseDouble(edit_->text(), &typed)) {
      value_ = static_cast<int>(std::clamp<long>(std::lround(typed * 10), min_, max_));
      if (spin_ != nullptr) spin_->SetPos(value_);
    }
    return true;
  }
  // The spin's position is already in tenths, so it is clamped and written back to the edit with
  // one decimal.
  if (&control == spin_ && code == kNotifyScroll) {
    value_ = std::clamp(spin_->GetPos(), min_, max_);
    if (edit_ != nullptr) edit_->SetText(Format(value_));
    return true;
  }
  return false;
}

}  // namespace kestgagv::ui
