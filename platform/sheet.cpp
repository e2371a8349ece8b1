/*
 * Builds property sheets and their pages from constant template tables. A sheet owns its pages and
 * its own row of buttons. Create sizes the window from the largest page template, registers it
 * with the desktop, adds the OK, Cancel and Help buttons, runs OnInitDialog and then activates
 * page 0. A page's controls are built the first time SetActivePage reaches it, and Teardown
 * destroys them again, so a sheet that is created again rebuilds them and reruns each page's
 * OnInitDialog. Clicks on the sheet's buttons reach OnCommand through OnControlNotify.
 */
#include "platform/sheet.h"

#include <algorithm>

#include "platform/desktop.h"
#include "platform/prompt.h"

namespace kestgagv::ui {

namespace {
// The tab height and margin are pixels; the button size is in dialog units, so a button is 75 by
// 21 pixels.
constexpr int kTabHeight = 24;
constexpr int kMargin = 7;
constexpr int kButtonWidthDu = 50;
constexpr int kButtonHeightDu = 14;
}  // namespace

std::unique_ptr<Window> CreateControl(const ControlTemplate& t, Window* parent) {
  std::unique_ptr<Window> w;
  switch (t.kind) {
    case ControlKind::kStatic:
      w = std::make_unique<StaticText>(parent, t.id, t.label);
      break;
    case ControlKind::kGroupBox:
      w = std::make_unique<GroupBox>(parent, t.id, t.label);
      break;
    case ControlKind::kPushButton:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
    case ControlKind::kPictureButton:
    case ControlKind::kPictureRadio: {
      auto b = std::make_unique<Button>(t.kind, parent, t.id, t.label);
      b->SetRadioGroup(t.group);
      w = std::move(b);
      break;
    }
    case ControlKind::kPicture:
      w = std::make_unique<Picture>(parent, t.id);
      break;
    case ControlKind::kEdit:
      w = std::make_unique<Edit>(parent, t.id, (t.style & kStyleMultiLine) != 0);
      break;
    case ControlKind::kComboBox:
    case ControlKind::kDropDownList:
    case ControlKind::kImageDropDown:
      w = std::make_unique<ComboBox>(t.kind, parent, t.id);
      break;
    case ControlKind::kListBox:
    case ControlKind::kCheckListBox:
      w = std::make_unique<ListBox>(t.kind, parent, t.id, (t.style & kStyleSorted) != 0,
                                    (t.style & kStyleExtended) != 0);
      break;
    case ControlKind::kSlider:
      w = std::make_unique<Slider>(parent, t.id);
      break;
    case ControlKind::kSpin:
      w = std::make_unique<Spin>(parent, t.id);
      break;
    case ControlKind::kMeasure:
      w = std::make_unique<MeasureField>(parent, t.id);
      break;
    // Kinds without a class of their own become a plain Window that still carries its kind.
    default:
      w = std::make_unique<Window>(t.kind, parent, t.id);
      break;
  }
  // Pictures and edits never show the label as their text; other controls take it only when their
  // constructor left the text empty.
  if (t.kind != ControlKind::kPicture && t.kind != ControlKind::kEdit && w->text().empty()) {
    w->SetText(t.label);
  }
  // The template holds a width and height, so FromSize first turns them into corners;
  // {10,20,50,14} becomes {10,20,60,34} and then {15,30,90,51} pixels.
  w->MoveWindow(DialogUnitsToPixels(
      Rect::FromSize(t.place.left, t.place.top, t.place.right, t.place.bottom)));
  w->Show((t.style & kStyleHidden) == 0);
  w->Enable((t.style & kStyleDisabled) == 0);
  w->SetName(std::string(t.name));
  return w;
}

// [SECTION] Pages

PropertyPage::PropertyPage(const PageTemplate* pageTemplate)
    : Window(ControlKind::kPage, nullptr, pageTemplate ? pageTemplate->id : 0),
      template_(pageTemplate),
      title_(pageTemplate ? std::string(pageTemplate->title) : std::string()) {
  // A page stays hidden until SetActivePage shows it.
  Show(false);
}

PropertyPage::~PropertyPage() {
  DestroyControls();
}

PropertySheet* PropertyPage::sheet() const {
  // Null until AddPage places the page under a sheet.
  return dynamic_cast<PropertySheet*>(parent());
}

bool PropertyPage::EnsureCreated() {
  if (created_) return true;
  if (template_ != nullptr) {
    MoveWindow(DialogUnitsToPixels(Rect{0, 0, template_->width, template_->height}));
    for (const ControlTemplate& t : template_->controls) {
      // The group loop below indexes the template by the position in owned_, so it relies on
      // owned_ matching the template's controls one to one here.
      owned_.push_back(CreateControl(t, this));
    }
    for (std::size_t i = 0; i < owned_.size(); ++i) {
      // A nonzero group is the id of the enclosing group box, whose label becomes the control's
      // group; when several group boxes share that id, the last one wins.
      const int group = template_->controls[i].group;
      if (group == 0) continue;
      for (const ControlTemplate& g : template_->controls) {
        if (g.id == group && g.kind == ControlKind::kGroupBox)
          owned_[i]->SetGroup(std::string(g.label));
      }
    }
  }
  // Set before OnInitDialog, so a nested EnsureCreated call returns at once and the initialisation
  // runs only once per creation.
  created_ = true;
  OnInitDialog();
  return true;
}

// Only the first control with that id is handed over; it stays in the page's children until its
// new owner reparents or destroys it, so GetDlgItem still finds it.
std::unique_ptr<Window> PropertyPage::TakeControl(int id) {
  for (auto it = owned_.begin(); it != owned_.end(); ++it) {
    if ((*it)->id() == id) {
      std::unique_ptr<Window> out = std::move(*it);
      owned_.erase(it);
      return out;
    }
  }
  return nullptr;
}

void PropertyPage::DestroyControls() {
  // Latest first: controls made in code may look at template controls while they go.
  while (!owned_.empty()) owned_.pop_back();
  // The next EnsureCreated builds the controls again and reruns OnInitDialog.
  created_ = false;
}

// [SECTION] Sheets

PropertySheet::PropertySheet(std::string caption, Window* parent)
    : Window(ControlKind::kSheet, parent ? parent : &Desktop::Current().mainWindow(), 0) {
  // The caption is the window text; the sheet stays hidden until Create.
  SetText(caption);
  Show(false);
}

PropertySheet::~PropertySheet() {
  Teardown();
}

PropertyPage* PropertySheet::AddPage(std::unique_ptr<PropertyPage> page) {
  // Reparenting lets page->sheet() find this sheet; the page's controls are still built only when
  // it first becomes active.
  page->SetParent(this);
  pages_.push_back(std::move(page));
  return pages_.back().get();
}

PropertyPage* PropertySheet::GetPage(int index) const {
  // An active_ of -1 yields null here, so GetActivePage is null while no page is active.
  if (index < 0 || index >= GetPageCount()) return nullptr;
  return pages_[index].get();
}

int PropertySheet::GetPageIndex(const PropertyPage* page) const {
  for (int i = 0; i < GetPageCount(); ++i) {
    if (pages_[i].get() == page) return i;
  }
  return -1;
}

// Fails when the sheet is closed or the index is out of range, and OnKillActive can veto the
// change, leaving the old page shown and active. The new index is stored before EnsureCreated, so
// the page's OnInitDialog and OnSetActive already see it as active.
bool PropertySheet::SetActivePage(int index) {
  if (!open_ || index < 0 || index >= GetPageCount()) return false;
  if (index == active_) return true;
  if (PropertyPage* old = GetActivePage()) {
    if (!old->OnKillActive()) return false;
    old->Show(false);
  }
  PropertyPage* page = pages_[index].get();
  active_ = index;
  page->MoveWindow(
      Rect::FromSize(kMargin, kTabHeight, page->rect().Width(), page->rect().Height()));
  page->EnsureCreated();
  page->Show(true);
  page->OnSetActive();
  return true;
}

// With a 200 by 150 unit page the width is max(300+14, 3*75+28) = 314 and the buttons start at
// 24+225+7 = 256, so the height is 284; with no templates the width is the 253 pixels the buttons
// need.
bool PropertySheet::Create() {
  if (open_) return false;
  int width = 0, height = 0;
  for (const auto& page : pages_) {
    if (const PageTemplate* t = page->pageTemplate()) {
      width = std::max(width, DialogUnitsToPixelsX(t->width));
      height = std::max(height, DialogUnitsToPixelsY(t->height));
    }
  }
  const int buttonW = DialogUnitsToPixelsX(kButtonWidthDu);
  const int buttonH = DialogUnitsToPixelsY(kButtonHeightDu);
  width = std::max(width + 2 * kMargin, 3 * buttonW + 4 * kMargin);
  const int buttonTop = kTabHeight + height + kMargin;
  MoveWindow(Rect::FromSize(0, 0, width, buttonTop + buttonH + kMargin));
  open_ = true;
  Show(true);
  // Teardown removes the sheet from the desktop again, but only while it is open.
  Desktop::Current().AddSheet(this);
  const struct {
    int id;
    const char* label;
  } kButtons[] = {{kIdButtonOk, "确定"}, {kIdButtonCancel, "取消"}, {kIdButtonHelp, "帮助"}};
  // The buttons are right-aligned: in a 253-pixel sheet they start at 7, 89 and 171, leaving a
  // 7-pixel margin after the last one.
  int x = width - 3 * (buttonW + kMargin);
  for (const auto& b : kButtons) {
    AddButton(b.id, b.label)->MoveWindow(Rect::FromSize(x, buttonTop, buttonW, buttonH));
    x += buttonW + kMargin;
  }
  OnInitDialog();
  CenterWindow();
  // With no pages, nothing is active and active_ stays -1.
  if (GetPageCount() > 0) SetActivePage(0);
  return true;
}

void PropertySheet::Teardown() {
  // open_ is cleared before the pages go, so SetActivePage fails from here on; the pages
  // themselves survive and only lose their controls.
  if (open_) Desktop::Current().RemoveSheet(this);
  open_ = false;
  for (auto& page : pages_) {
    page->DestroyControls();
    page->Show(false);
  }
  active_ = -1;
  buttons_.clear();
  Show(false);
}

void PropertySheet::DestroyPages() {
  // Pages are destroyed last first, while the derived sheet's members still exist.
  Teardown();
  while (!pages_.empty()) pages_.pop_back();
}

void PropertySheet::DestroyWindow() {
  // Returns early when closed, so OnDestroy runs once per opening; the default OnOK and OnCancel
  // both end here.
  if (!open_) return;
  OnDestroy();
  Teardown();
}

Button* PropertySheet::AddButton(int id, std::string_view label) {
  // As a child of the sheet, the button's notifications reach OnControlNotify.
  buttons_.push_back(std::make_unique<Button>(ControlKind::kPushButton, this, id, label));
  return buttons_.back().get();
}

Button* PropertySheet::GetButton(int id) const {
  for (const auto& b : buttons_) {
    if (b->id() == id) return b.get();
  }
  return nullptr;
}

void PropertySheet::SetClientSize(int cx, int cy) {
  // Keeps the top-left corner and sets the size in pixels.
  MoveWindow(Rect::FromSize(rect().left, rect().top, cx, cy));
}

void PropertySheet::CenterWindow() {
  const Rect desk = Desktop::Current().mainWindow().rect();
  // Centres over the main window; with an 800-pixel desk and a 253-pixel sheet, x is 547/2 = 273.
  const int x = desk.left + (desk.Width() - rect().Width()) / 2;
  const int y = desk.top + (desk.Height() - rect().Height()) / 2;
  MoveWindow(Rect::FromSize(x, y, rect().Width(), rect().Height()));
}

bool PropertySheet::PressButton(int id) {
  Button* button = GetButton(id);
  // False when the sheet is closed, no button has that id, or the click is refused.
  return open_ && button != nullptr && button->Click();
}

void PropertySheet::OnControlNotify(Window& control, int code) {
  // Only clicks from direct children, such as the sheet's own buttons, count; the controls of a
  // page notify the page instead.
  if (code == kNotifyClicked && control.parent() == this) OnCommand(control.id());
}

void PropertySheet::OnCommand(int id) {
  switch (id) {
    case kIdButtonOk:
      OnOK();
      break;
    case kIdButtonCancel:
      OnCancel();
      break;
    case kIdButtonHelp:
      OnHelp();
      break;
    // Other ids are ignored here; derived sheets override OnCommand to handle them.
    default:
      break;
  }
}

}  // namespace kestgagv::ui
