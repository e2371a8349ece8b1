// Standard controls of the headless layer. Programmatic setters (SetCheck, SetCurSel, SetPos ...)
// change state silently, as a toolkit's do; the user operations (Click, Select, Type, Slide ...)
// change state as a person would and notify the parent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

namespace kestgagv::ui {

class StaticText : public Window {
 public:
  StaticText(Window* parent, int id, std::string_view text);
};

class GroupBox : public Window {
 public:
  GroupBox(Window* parent, int id, std::string_view text);
};

// Picture resource shown by picture controls and buttons: ids of its small and large forms.
struct PictureRef {
  int small = 0;
  int large = 0;
};

// Push button, check box, radio button and their picture forms.
class Button : public Window {
 public:
  Button(ControlKind kind, Window* parent, int id, std::string_view text);

  // 0 cleared, 1 checked, 2 indeterminate; push buttons keep 0.
  int GetCheck() const { return check_; }
  void SetCheck(int check);
  // Radio buttons with the same group number on one parent exclude each other.
  int radioGroup() const { return radioGroup_; }
  void SetRadioGroup(int group) { radioGroup_ = group; }
  const PictureRef& picture() const { return picture_; }
  void SetPicture(PictureRef picture) { picture_ = picture; }

  bool IsRadio() const {
    return kind() == ControlKind::kRadioButton || kind() == ControlKind::kPictureRadio;
  }
  // A person's click: toggles a check box, selects a radio button; then notifies the parent.
  // False when the button is hidden or disabled.
  bool Click();
  std::string StateText() const override;
  bool UserSet(std::string_view value, std::string* error) override;

 private:
  int check_ = 0;
  int radioGroup_ = 0;
  PictureRef picture_;
};

class Edit : public Window {
 public:
  Edit(Window* parent, int id, bool multiLine);

  bool multiLine() const { return multiLine_; }
  // A numeric field refuses typed text that is no number (an empty field is allowed), and a
  // positive one a number that is not above 0.
  void SetNumeric(bool numeric, bool positive = false) {
    numeric_ = numeric;
    positive_ = positive;
  }
  bool numeric() const { return numeric_; }
  // A field that takes only a whole number from `min` to `max` (or nothing), read from its
  // leading digits; `refusal` is what it says of anything else. A front end refuses as typed.
  void SetWholeRange(long min, long max, std::string refusal) {
    wholeMin_ = min;
    wholeMax_ = max;
    refusal_ = std::move(refusal);
  }
  bool ranged() const { return wholeMin_ <= wholeMax_; }
  long wholeMin() const { return wholeMin_; }
  long wholeMax() const { return wholeMax_; }
  const std::string& refusal() const { return refusal_; }
  // The whole number the field holds within its range, else 0.
  long WholeValue() const;
  // Most characters a person can type; 0 means no limit.
  void SetLimitText(std::size_t chars) { limit_ = chars; }
  std::size_t limitText() const { return limit_; }
  // A person types into the emptied field: characters beyond the limit are refused (a line
  // break is Enter: CR LF in a multi-line field, ignored in a single-line one). Returns false
  // when anything was refused. Notifies the parent once.
  bool Type(std::string_view text);
  std::string StateText() const override;
  bool UserSet(std::string_view value, std::string* error) override;

 private:
  bool multiLine_;
  bool numeric_ = false;
  bool positive_ = false;
  std::size_t limit_ = 0;
  long wholeMin_ = 1, wholeMax_ = 0;  // none
  std::string refusal_;
};

// Combo boxes, drop-down lists and picture drop-downs: items with data and an optional picture.
class ComboBox : public Window {
 public:
  struct Item {
    std::string text;
    long data = 0;
    int image = 0;
    std::string key;  // another name a script may choose the item by (a keyword, a variable)
  };

  ComboBox(ControlKind kind, Window* parent, int id);

  int AddString(std::string_view text, long data = 0, int image = 0);
  int InsertString(int index, std::string_view text, long data = 0, int image = 0);
  bool DeleteString(int index);
  void ResetContent();
  int GetCount() const { return static_cast<int>(items_.size()); }
  // Index of the item with exactly that text (ASCII case ignored), or -1.
  int FindStringExact(std::string_view text) const;
  int FindItemData(long data) const;
  const Item* GetItem(int index) const;
  std::string GetLBText(int index) const;
  long GetItemData(int index) const;
  void SetItemData(int index, long data);
  void SetItemKey(int index, std::string_view key);
  int GetCurSel() const { return cur_; }
  // Selects silently; -1 clears. False for an index out of range.
  bool SetCurSel(int index);
  // A person's choice: selects and notifies kNotifySelChange.
  bool Select(int index);
  std::string StateText() const override;
  // An item's text, or "#N" for the N-th item (0-based).
  bool UserSet(std::string_view value, std::string* error) override;

 private:
  std::vector<Item> items_;
  int cur_ = -1;
};

// Per-item data a list owns and deletes with the item.
class ListItemData {
 public:
  virtual ~ListItemData() = default;
  // A payload that tells its item's text and key: a wide list then keeps no copies of them.
  virtual bool TellsText() const { return false; }
  virtual std::string Text() const { return {}; }
  virtual std::string_view Key() const { return {}; }
  // What a sorted list orders the item by after its rank, ASCII case ignored: the key, then a
  // second key for items whose keys are equal. Views of the payload's own data, so that a wide
  // list keeps no copies of its keys.
  struct SortKeys {
    std::string_view key, then;
  };
  virtual SortKeys GetSortKeys() const { return {}; }
};

// List box: single or extended selection, sorted or not, items carrying data; check lists too.
class ListBox : public Window {
 public:
  struct Item {
    long data = 0;
    std::unique_ptr<ListItemData> payload;
    // The text, and another name the item is found by (the variable a drag-and-drop item stands
    // for); kept apart and only for items whose payload does not tell them (ItemText, ItemKey),
    // so that a wide list's items stay small.
    struct Words {
      std::string text;
      std::string key;
    };
    std::unique_ptr<Words> words;
    // What a sorted list orders by first; the payload's sort keys (GetSortKeys) come next.
    std::uint64_t rank = 0;
    bool selected = false;
    bool checked = false;

    void SetText(std::string_view text) { Own().text = text; }
    void SetKey(std::string_view key) { Own().key = key; }
    Words& Own() {
      if (words == nullptr) words = std::make_unique<Words>();
      return *words;
    }
  };
  // What a sorted list orders an item by: for searching and for adding.
  struct SortFields {
    std::uint64_t rank = 0;
    std::string_view key;
    std::string_view then;
    std::string_view text;
    const Item* item = nullptr;  // whose text stands for `text`, told only when keys tie
  };

  ListBox(ControlKind kind, Window* parent, int id, bool sorted, bool extendedSelection);

  bool sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  bool extendedSelection() const { return extended_; }

  // Adds an item (at its sorted place in a sorted list, else at the end); returns its index.
  int AddItem(std::string text, long data = 0, std::unique_ptr<ListItemData> payload = {});
  // Adds a whole item (with its rank and payload), at its sorted place in a sorted list.
  int AddItem(Item item);
  int InsertItem(int index, std::string_view text, long data = 0,
                 std::unique_ptr<ListItemData> payload = {});
  bool DeleteItem(int index);
  // Removes every item the predicate picks, keeping the order of the rest, in one pass.
  template <class Pred>
  void RemoveItemsIf(Pred pred) {
    std::erase_if(items_, [&](const Item& item) { return pred(item); });
    RebuildSelection();
  }
  void ResetContent();
  // While an update is open, adds append and the sort runs once when it closes.
  void BeginUpdate() { ++updating_; }
  // Room for that many items.
  void Reserve(std::size_t count) { items_.reserve(count); }
  void EndUpdate();
  // Sorts again (after a rank or what the payloads' sort keys tell changed).
  void ReSort();

  int GetCount() const { return static_cast<int>(items_.size()); }
  const Item* GetItem(int index) const;
  Item* GetItem(int index);
  std::string GetText(int index) const;
  // The item's text and key, its own or told by its payload.
  static std::string ItemText(const Item& item);
  static std::string_view ItemKey(const Item& item);
  void SetItemText(int index, std::string_view text);
  int FindStringExact(std::string_view text) const;
  // Index of the item whose key is exactly that text (ASCII case ignored), or -1.
  int FindKey(std::string_view key) const;
  // In a sorted list: index of an item that sorts equal to `probe` and whose key is `key`, by
  // binary search; -1 when there is none.
  int FindSorted(const SortFields& probe, std::string_view key) const;

  void SetSel(int index, bool selected);
  void ClearSelection();
  std::vector<int> GetSelItems() const;
  int GetSelCount() const;
  int GetCurSel() const;
  void SetCheck(int index, bool checked);
  bool GetCheck(int index) const;
  // A person selects exactly these items and the parent hears kNotifySelChange.
  bool SelectItems(const std::vector<int>& indexes);
  // A person ticks or clears an item of a check list.
  bool ToggleCheck(int index);
  std::string StateText() const override;
  // Item texts joined by commas select them; in a check list "TEXT=on|off" ticks or clears.
  bool UserSet(std::string_view value, std::string* error) override;

 protected:
  // Order of a sorted list: rank, then the sort keys and the texts, ASCII case ignored.
  static bool FieldsLess(const SortFields& a, const SortFields& b);
  static std::string TextOf(const SortFields& f);
  // The keys the item's payload tells (none without a payload).
  static ListItemData::SortKeys SortKeysOf(const Item& item);
  SortFields FieldsOf(const Item& item) const;

 private:
  int SortedPosition(const SortFields& fields) const;
  void RebuildSelection();

  std::vector<Item> items_;
  // Indexes of the selected items, ascending, so that wide lists never scan for them.
  std::vector<int> selected_;
  bool sorted_;
  bool extended_;
  int updating_ = 0;
};

class Slider : public Window {
 public:
  Slider(Window* parent, int id);
  void SetRange(int min, int max);
  int rangeMin() const { return min_; }
  int rangeMax() const { return max_; }
  void SetTicFreq(int step) { tick_ = step; }
  int ticFreq() const { return tick_; }
  int GetPos() const { return pos_; }
  // Clamps to the range; silent.
  void SetPos(int pos);
  // What a position stands for, for its readout: the position over this (10: tenths, a level of
  // 95.0 at 950).
  void SetReadoutDivisor(int divisor) { divisor_ = divisor > 0 ? divisor : 1; }
  int readoutDivisor() const { return divisor_; }
  // A person moves the thumb; notifies kNotifyScroll.
  bool Slide(int pos);
  std::string StateText() const override;
  bool UserSet(std::string_view value, std::string* error) override;

 private:
  int min_ = 0, max_ = 100, tick_ = 1, pos_ = 0, divisor_ = 1;
};

// Spin button bound to an edit field: its position is written into the buddy's text.
class Spin : public Window {
 public:
  Spin(Window* parent, int id);
  void SetBuddy(Edit* buddy) { buddy_ = buddy; }
  Edit* buddy() const { return buddy_; }
  void SetRange(int min, int max);
  int rangeMin() const { return min_; }
  int rangeMax() const { return max_; }
  int GetPos() const { return pos_; }
  void SetPos(int pos);
  bool Spun(int pos);
  std::string StateText() const override;
  bool UserSet(std::string_view value, std::string* error) override;

 private:
  Edit* buddy_ = nullptr;  // not owned
  int min_ = 0, max_ = 100, pos_ = 0;
};

// A level in tenths (950 is 95.0) shown with one decimal in an edit field and stepped by a spin
// button; typed text that is no number is refused, a typed number is kept inside the range.
class KestUIUnitControl {
 public:
  bool Attach(Window* page, int editId, int spinId);
  void SetRange(int minimum, int maximum);
  void SetValue(int tenths);
  int GetValue() const { return value_; }
  // The page forwards its edit's and spin's notifications here; true when one was ours.
  bool OnNotify(Window& control, int code);
  Edit* edit() const { return edit_; }
  Spin* spin() const { return spin_; }
  static std::string Format(int tenths);

 private:
  Edit* edit_ = nullptr;  // not owned: the page's
  Spin* spin_ = nullptr;  // not owned: the page's
  int min_ = 0, max_ = 1000, value_ = 0;
};

// Length field with a unit: the value is kept in hundredths of an inch and shown in the unit.
class MeasureField : public Window {
 public:
  enum class Unit { kPoints = 0, kInches = 1, kCentimeters = 2 };

  MeasureField(Window* parent, int id);
  void SetUnit(Unit unit);
  Unit unit() const { return unit_; }
  double hundredths() const { return hundredths_; }
  void SetHundredths(double value);
  // A person types a number in the shown unit; false (and nothing changes) if it is no number.
  bool Type(std::string_view text);
  static const char* UnitSuffix(Unit unit);
  std::string StateText() const override;
  bool UserSet(std::string_view value, std::string* error) override;

 private:
  void Refresh();
  Unit unit_ = Unit::kInches;
  double hundredths_ = 0.0;
};

// Static picture (a bitmap resource shown on a page).
class Picture : public Window {
 public:
  Picture(Window* parent, int id);
  int bitmap() const { return bitmap_; }
  void SetBitmap(int id) { bitmap_ = id; }
  std::string StateText() const override;

 private:
  int bitmap_ = 0;
};

}  // namespace kestgagv::ui
