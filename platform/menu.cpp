/*
 * Menu copies the items of one pop-up variant from a resource; items with id 0 are separators, and
 * no lookup by id ever finds them. Enable, Gray, Check and CheckRadio set flags on the items, then
 * Track shows them as a kMenu prompt to the current responder and maps the chosen index back to an
 * item id.
 */
#include "platform/menu.h"

#include "platform/desktop.h"

namespace kestgagv::ui {

Menu::Menu(const MenuResource& resource, int variant) {
  if (variant < 0 || static_cast<std::size_t>(variant) >= resource.popups.size()) return;
  for (const MenuItemTemplate& t : resource.popups[variant]) {
    items_.push_back(Item{t.id, std::string(t.text)});
  }
}

Menu::Item* Menu::FindMutable(int id) {
  for (Item& item : items_) {
    // Requiring id != 0 keeps separators from being changed or removed by id.
    if (item.id == id && id != 0) return &item;
  }
  return nullptr;
}

const Menu::Item* Menu::Find(int id) const {
  return const_cast<Menu*>(this)->FindMutable(id);
}

void Menu::Enable(int id, bool enabled) {
  if (Item* item = FindMutable(id)) item->enabled = enabled;
}

void Menu::Gray(int id, bool grayed) {
  if (Item* item = FindMutable(id)) item->grayed = grayed;
}

void Menu::Check(int id, bool checked) {
  if (Item* item = FindMutable(id)) item->checked = checked;
}

// The range is by menu position, from the item with id first through the item with id last; if
// first is absent nothing changes.
void Menu::CheckRadio(int first, int last, int id) {
  bool inRange = false;
  for (Item& item : items_) {
    if (item.id == first) inRange = true;
    if (inRange && item.id != 0) {
      item.radio = item.id == id;
      item.checked = item.id == id;
    }
    if (item.id == last) inRange = false;
  }
}

void Menu::Remove(int id) {
  std::erase_if(items_, [id](const Item& item) { return item.id == id && id != 0; });
}

bool Menu::AnyChoosable() const {
  for (const Item& item : items_) {
    if (item.id != 0 && item.enabled && !item.grayed) return true;
  }
  return false;
}

int Menu::Track(Window*, std::string_view caption) const {
  Prompt prompt;
  prompt.kind = PromptKind::kMenu;
  prompt.caption = caption;
  // With no default button, a dismissed menu falls to the index check below and gives 0.
  prompt.defaultButton = -1;
  for (const Item& item : items_) {
    // Separators become empty labels so that prompt indices line up with items_.
    prompt.buttons.push_back(item.id == 0 ? std::string() : item.text);
    prompt.enabled.push_back(item.id != 0 && item.enabled && !item.grayed);
  }
  const int index = Desktop::Current().responder().Answer(prompt);
  if (index < 0 || index >= static_cast<int>(items_.size())) return 0;
  // An index naming a separator, a disabled item or a greyed item gives 0, as if dismissed.
  if (!prompt.enabled[index]) return 0;
  return items_[index].id;
}

}  // namespace kestgagv::ui
