/*
 * Implements the titles page, which remembers its title, subtitle and caption through one table
 * bound to edit fields. Reset loads the values from settings and, once the window exists, shows
 * them. AppendSyntax syncs first, so a page never shown still contributes its remembered text.
 */
#include "sheet/titles_page.h"

#include "core/graph_data.h"
#include "resources/pages.h"

namespace kestgagv {

// clang-format off
const Remembered<CtCreateTitlesPage> CtCreateTitlesPage::kRemembered[] = {
    RememberText("Title", &CtCreateTitlesPage::title_, "").Edit(res::kIdcTitle),
    RememberText("Subtitle", &CtCreateTitlesPage::subtitle_, "").Edit(res::kIdcSubtitle),
    RememberText("Caption", &CtCreateTitlesPage::caption_, "").Edit(res::kIdcCaption),
};
// clang-format on

CtCreateTitlesPage::CtCreateTitlesPage() : CtCreatePage(&res::kTitlesPage) {}

bool CtCreateTitlesPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  // Every row of the table has an edit field, so each field is limited to 255 characters.
  for (const auto& r : kRemembered) Control<ui::Edit>(r.edit)->SetLimitText(kMaxChars);
  // Runs after the base call sets the flag, so Reset also fills the fields.
  Reset();
  return true;
}

void CtCreateTitlesPage::Reset() {
  ReadRemembered<CtCreateTitlesPage>(kRemembered);
  if (IsInitialised()) ShowRemembered<CtCreateTitlesPage>(kRemembered);
}

void CtCreateTitlesPage::Sync() {
  SyncRemembered<CtCreateTitlesPage>(kRemembered);
}

// For a title of "Sales" with the other two empty, only " /TITLE=" and that text's syntax are
// appended.
int CtCreateTitlesPage::AppendSyntax(std::string& syntax) {
  Sync();
  if (!title_.empty()) {
    syntax += " /TITLE=";
    AppendSyntaxText(syntax, title_);
  }
  if (!subtitle_.empty()) {
    syntax += " /SUBTITLE=";
    AppendSyntaxText(syntax, subtitle_);
  }
  if (!caption_.empty()) {
    syntax += " /CAPTION=";
    AppendSyntaxText(syntax, caption_);
  }
  return 1;
}

}  // namespace kestgagv
