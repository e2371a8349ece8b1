// Context menus built from menu resources: items with radio marks, enabled and greyed states.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

namespace kestgagv::ui {

struct MenuItemTemplate {
  int id = 0;  // 0: separator
  std::string_view text;
};

// A menu resource: a name and its pop-up variants (a context menu shows one of them).
struct MenuResource {
  std::string_view name;
  std::span<const std::span<const MenuItemTemplate>> popups;
};

class Menu {
 public:
  struct Item {
    int id = 0;
    std::string text;
    bool enabled = true;
    bool grayed = false;
    bool checked = false;
    bool radio = false;
  };

  // Pop-up `variant` of the resource; an out-of-range variant gives an empty menu.
  Menu(const MenuResource& resource, int variant);
  Menu() = default;

  void Enable(int id, bool enabled);
  // Greyed items are shown but cannot be chosen.
  void Gray(int id, bool grayed);
  void Check(int id, bool checked);
  // Marks `id` as the radio item of the range first..last (ids in menu order).
  void CheckRadio(int first, int last, int id);
  void Remove(int id);
  const Item* Find(int id) const;
  const std::vector<Item>& items() const { return items_; }
  bool AnyChoosable() const;

  // Shows the menu through the responder; returns the chosen item id, or 0 when dismissed.
  int Track(Window* owner, std::string_view caption) const;

 private:
  Item* FindMutable(int id);
  std::vector<Item> items_;
};

}  // namespace kestgagv::ui
