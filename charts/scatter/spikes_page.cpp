/*
 * Builds the scatter chart's spikes page: a checked list of references, each mirrored by a long
 * member that kRemembered stores. Seven items are always listed. The X2 item appears only for a 3D
 * chart and the fit-line item only when the fit page has a method, tracked by x2Present_ and
 * fitPresent_. Items are found by their text, not their position. Sync reads the checks back into
 * the members, and AppendSyntax writes a /SPIKE subcommand for each checked reference plus one
 * shared format subcommand.
 */
#include "charts/scatter/spikes_page.h"

#include "charts/scatter/scatter_dialog.h"
#include "host/strings.h"
#include "platform/controls.h"
#include "resources/pages.h"

namespace kestgagv {

using namespace res;

// clang-format off
const Remembered<CtScatterSpikesPage> CtScatterSpikesPage::kRemembered[] = {
    RememberLong("SpikeToOrigin", &CtScatterSpikesPage::toOrigin_, 0),
    RememberLong("SpikeToCorner", &CtScatterSpikesPage::toCorner_, 0),
    RememberLong("SpikeToTotalCentroid", &CtScatterSpikesPage::toTotalCentroid_, 0),
    RememberLong("SpikeToSubgroupCentroid", &CtScatterSpikesPage::toSubgroupCentroid_, 0),
    RememberLong("SpikeToAxisX1", &CtScatterSpikesPage::toX1_, 0),
    RememberLong("SpikeToAxisX2", &CtScatterSpikesPage::toX2_, 0),
    RememberLong("SpikeToAxisY", &CtScatterSpikesPage::toY_, 0),
    RememberLong("SpikeToFloor", &CtScatterSpikesPage::toFloor_, 0),
    RememberLong("SpikeToFitLine", &CtScatterSpikesPage::toFitLine_, 0),
    RememberLong("SpikesUseLegendColors", &CtScatterSpikesPage::legendColors_, 0).Check(kIdcSpikesLegendColors),
    RememberLong("SpikesUseLegendStyles", &CtScatterSpikesPage::legendStyles_, 0).Check(kIdcSpikesLegendStyles),
};
// clang-format on

namespace {
using P = CtScatterSpikesPage;
}  // namespace

CtScatterSpikesPage::CtScatterSpikesPage(CtScatterCreateDialog* sheet)
    : CtCreatePage(&kScatterSpikesPage), sheet_(sheet) {}

bool CtScatterSpikesPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  Reset();
  return true;
}

// Rebuilding the list drops the optional items, so both present flags are cleared; SetThreeD and
// SetHasFit put those items back.
void CtScatterSpikesPage::Reset() {
  ReadRemembered<CtScatterSpikesPage>(kRemembered);
  if (!IsInitialised()) return;
  auto* list = Control<ui::ListBox>(kIdcSpikesList);
  list->ResetContent();
  x2Present_ = 0;
  fitPresent_ = 0;
  // Each item's text id paired with the member its check mirrors; 245 and 248 are absent because
  // ShowItem adds them.
  const std::pair<int, long P::*> kAlways[] = {{240, &P::toOrigin_},
                                               {241, &P::toCorner_},
                                               {242, &P::toTotalCentroid_},
                                               {243, &P::toSubgroupCentroid_},
                                               {244, &P::toX1_},
                                               {246, &P::toY_},
                                               {247, &P::toFloor_}};
  for (const auto& [text, flag] : kAlways) {
    const int index = list->AddItem(LoadStrById(text));
    list->SetCheck(index, this->*flag != 0);
  }
  ShowRemembered<CtScatterSpikesPage>(kRemembered);
}

bool CtScatterSpikesPage::OnSetActive() {
  // Asked on every activation, since the assign and fit pages can change while this page is
  // hidden.
  SetThreeD(sheet_->IsThreeD() ? 1 : 0);
  SetHasFit(sheet_->FitHasMethod() ? 1 : 0);
  return true;
}

void CtScatterSpikesPage::ShowItem(int textId, int afterTextId, long flag, bool shown,
                                   long* present) {
  // Does nothing before the dialog exists or when the item is already in the wanted state, so
  // repeated calls add no duplicates.
  if (!IsInitialised() || (*present != 0) == shown) return;
  auto* list = Control<ui::ListBox>(kIdcSpikesList);
  if (!shown) {
    const int index = list->FindStringExact(LoadStrById(textId));
    if (index >= 0) list->DeleteItem(index);
    *present = 0;
    return;
  }
  const int after = list->FindStringExact(LoadStrById(afterTextId));
  // Inserted just after its neighbour item, which is found by text.
  const int index = list->InsertItem(after + 1, LoadStrById(textId));
  list->SetCheck(index, flag != 0);
  *present = 1;
}

void CtScatterSpikesPage::SetThreeD(int threeD) {
  threeD_ = threeD;
  // Leaving 3D clears the X2 spike, so a later return to 3D shows it unchecked.
  if (threeD == 0) toX2_ = 0;
  ShowItem(245, 244, toX2_, threeD != 0, &x2Present_);
}

void CtScatterSpikesPage::SetHasFit(int hasFit) {
  hasFit_ = hasFit;
  // Losing the fit method clears the fit-line spike the same way.
  if (hasFit == 0) toFitLine_ = 0;
  ShowItem(248, 247, toFitLine_, hasFit != 0, &fitPresent_);
}

void CtScatterSpikesPage::Sync() {
  if (!IsInitialised()) {
    ReadRemembered<CtScatterSpikesPage>(kRemembered);
    return;
  }
  auto* list = Control<ui::ListBox>(kIdcSpikesList);
  auto read = [&](int text, long* flag) {
    const int index = list->FindStringExact(LoadStrById(text));
    if (index >= 0) *flag = list->GetCheck(index) ? 1 : 0;
  };
  read(240, &toOrigin_);
  read(241, &toCorner_);
  read(242, &toTotalCentroid_);
  read(243, &toSubgroupCentroid_);
  read(244, &toX1_);
  // Optional items are read only while listed; otherwise the member keeps the value SetThreeD or
  // SetHasFit left.
  if (x2Present_) read(245, &toX2_);
  read(246, &toY_);
  read(247, &toFloor_);
  if (fitPresent_) read(248, &toFitLine_);
  TakeRemembered<CtScatterSpikesPage>(kRemembered);
  WriteRemembered<CtScatterSpikesPage>(kRemembered);
}

int CtScatterSpikesPage::AppendSyntax(std::string& s) {
  Sync();
  // X2 counts only in 3D, even when its member is set.
  const bool threeD = sheet_->IsThreeD();
  const struct {
    long value;
    const char* keyword;
  } kReferences[] = {{toOrigin_, "ORIGIN"},
                     {toCorner_, "CORNER"},
                     {toTotalCentroid_, "CENTROID TOTAL"},
                     {toSubgroupCentroid_, "CENTROID MEFFECT"},
                     {toX1_, "X1"},
                     {threeD ? toX2_ : 0, "X2"},
                     {toY_, "Y"},
                     {toFloor_, "FLOOR"}};
  bool any = false;
  for (const auto& r : kReferences) {
    if (!r.value) continue;
    s += " /SPIKE ";
    s += r.keyword;
    any = true;
  }
  // The format subcommand follows when at least one spike is written, or when the fit-line spike
  // is on with a fit method, which the fit page writes as SPIKE=ON.
  if (any || (toFitLine_ && sheet_->FitHasMethod())) {
    s += " /FORMAT SPIKE COLOR=";
    s += legendColors_ ? "ON" : "OFF";
    s += " STYLE=";
    s += legendStyles_ ? "ON" : "OFF";
  }
  return 1;
}

}  // namespace kestgagv
