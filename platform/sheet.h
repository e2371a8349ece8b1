// Modeless property sheets and their pages. A page's controls come from its template table and
// exist only from the first time the page becomes active, when its dialog initialisation runs
// (once); OnSetActive runs every time it becomes active.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"
#include "platform/window.h"

namespace kestgagv::ui {

enum ControlStyle : unsigned {
  kStyleNone = 0,
  kStyleMultiLine = 1u << 0,  // edit: several lines, Enter starts a new one
  kStyleSorted = 1u << 1,     // list: kept sorted
  kStyleExtended = 1u << 2,   // list: several items can be selected
  kStyleHidden = 1u << 3,     // created invisible
  kStyleDisabled = 1u << 4,   // created disabled
};

// One control of a page: id, kind, label, enclosing group box (its id, 0 for none), place in
// dialog units, style, and a script name for controls without a label of their own.
struct ControlTemplate {
  int id = 0;
  ControlKind kind = ControlKind::kStatic;
  std::string_view label;
  int group = 0;
  Rect place;  // left, top, width, height in dialog units
  unsigned style = kStyleNone;
  std::string_view name;
};

struct PageTemplate {
  int id = 0;
  std::string_view title;
  int width = 0;   // dialog units
  int height = 0;  // dialog units
  std::span<const ControlTemplate> controls;
};

enum SheetButton : int { kIdButtonOk = 1, kIdButtonCancel = 2, kIdButtonHelp = 9 };

class PropertySheet;

class PropertyPage : public Window {
 public:
  explicit PropertyPage(const PageTemplate* pageTemplate);
  ~PropertyPage() override;

  const PageTemplate* pageTemplate() const { return template_; }
  int templateId() const { return template_ ? template_->id : 0; }
  const std::string& title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }
  PropertySheet* sheet() const;

  // True once the page's controls exist.
  bool IsCreated() const { return created_; }
  // Creates the controls from the template and runs OnInitDialog, the first time only.
  bool EnsureCreated();
  // Destroys the controls (the sheet window is going away).
  void DestroyControls();

  // The control with that id cast to its kind, or null.
  template <class T>
  T* Control(int id) const {
    return dynamic_cast<T*>(GetDlgItem(id));
  }
  // Hands a control of the page to the caller (a control that another replaces).
  std::unique_ptr<Window> TakeControl(int id);
  // Takes ownership of a control made in code.
  template <class T>
  T* Adopt(std::unique_ptr<T> control) {
    T* raw = control.get();
    owned_.push_back(std::move(control));
    return raw;
  }

  virtual bool OnInitDialog() { return true; }
  virtual bool OnSetActive() { return true; }
  // False keeps the page active.
  virtual bool OnKillActive() { return true; }

 private:
  const PageTemplate* template_;  // not owned: constant data
  std::string title_;
  bool created_ = false;
  std::vector<std::unique_ptr<Window>> owned_;
};

class PropertySheet : public Window {
 public:
  explicit PropertySheet(std::string caption, Window* parent = nullptr);
  ~PropertySheet() override;

  const std::string& caption() const { return text(); }

  // Adds a page at the end of the tab order; the sheet owns it.
  PropertyPage* AddPage(std::unique_ptr<PropertyPage> page);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  PropertyPage* GetPage(int index) const;
  int GetPageIndex(const PropertyPage* page) const;
  int GetActiveIndex() const { return active_; }
  PropertyPage* GetActivePage() const { return GetPage(active_); }
  // Makes the page active (creating its controls the first time); false when it cannot.
  bool SetActivePage(int index);
  bool SetActivePage(const PropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

  // Opens the sheet modeless: its window, buttons, OnInitDialog, then the first page.
  bool Create();
  bool IsOpen() const { return open_; }
  // Closes the window: OnDestroy, then every control and page window goes.
  void DestroyWindow();

  // A button of the sheet's own row; the sheet owns it.
  Button* AddButton(int id, std::string_view label);
  Button* GetButton(int id) const;
  // Client area; the sheet grows when room for more buttons is needed.
  Rect clientRect() const { return Rect{0, 0, rect().Width(), rect().Height()}; }
  void SetClientSize(int cx, int cy);
  void CenterWindow();

  // A person presses one of the sheet's buttons or closes the window.
  bool PressButton(int id);
  void Close() { OnClose(); }

  void OnControlNotify(Window& control, int code) override;

 protected:
  virtual bool OnInitDialog() { return true; }
  virtual void OnCommand(int id);
  virtual void OnOK() { DestroyWindow(); }
  virtual void OnCancel() { DestroyWindow(); }
  virtual void OnHelp() {}
  virtual void OnClose() { OnCancel(); }
  virtual void OnDestroy() {}
  // Destroys the pages now (a derived sheet whose pages lean on its members calls this first).
  void DestroyPages();

 private:
  void Teardown();

  std::vector<std::unique_ptr<PropertyPage>> pages_;
  std::vector<std::unique_ptr<Button>> buttons_;
  int active_ = -1;
  bool open_ = false;
};

// Builds one control of a template (used by pages and by the library's own modal dialogs).
std::unique_ptr<Window> CreateControl(const ControlTemplate& t, Window* parent);

}  // namespace kestgagv::ui
