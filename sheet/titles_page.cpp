#include "sheet/titles_page.h"

#include "core/graph_data.h"
#include "resources/pages.h"

namespace kestgagv {

namespace {
constexpr struct {
  int id;
  const char* value;
} kFields[] = {
    {res::kIdcTitle, "Title"}, {res::kIdcSubtitle, "Subtitle"}, {res::kIdcCaption, "Caption"}};
}  // namespace

CtCreateTitlesPage::CtCreateTitlesPage() : CtCreatePage(&res::kTitlesPage) {}

bool CtCreateTitlesPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  for (const auto& f : kFields) Control<ui::Edit>(f.id)->SetLimitText(kMaxChars);
  Reset();
  return true;
}

void CtCreateTitlesPage::Reset() {
  std::string* texts[] = {&title_, &subtitle_, &caption_};
  for (int i = 0; i < 3; ++i) {
    GetRegString(kFields[i].value, *texts[i], "");
    if (IsInitialised()) Control<ui::Edit>(kFields[i].id)->SetText(*texts[i]);
  }
}

void CtCreateTitlesPage::Sync() {
  std::string* texts[] = {&title_, &subtitle_, &caption_};
  for (int i = 0; i < 3; ++i) {
    if (IsInitialised()) {
      *texts[i] = Control<ui::Edit>(kFields[i].id)->text();
    } else {
      GetRegString(kFields[i].value, *texts[i], "");
    }
  }
  for (int i = 0; i < 3; ++i) SetRegString(kFields[i].value, *texts[i]);
}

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
