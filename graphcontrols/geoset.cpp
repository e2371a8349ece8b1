#include "graphcontrols/geoset.h"

#include <algorithm>

#include "host/services.h"
#include "host/syntax.h"

namespace kestgagv {

namespace {
constexpr const char* kNoGeoset = "无";
}  // namespace

ui::ComboBox* KestGRUIGeosetCombo::combo() const {
  return page_ ? dynamic_cast<ui::ComboBox*>(page_->GetDlgItem(comboId_)) : nullptr;
}

bool KestGRUIGeosetCombo::Attach(ui::Window* page, int comboId, const KestGRUISumFuncEntry*) {
  page_ = page;
  comboId_ = comboId;
  ui::ComboBox* c = combo();
  if (c == nullptr) return false;
  c->ResetContent();
  c->AddString(kNoGeoset, 0);
  long index = 1;
  for (const Geoset& g : HostServices::Current().geosets()) c->AddString(g.name, index++);
  c->SetCurSel(0);
  return true;
}

void KestGRUIGeosetCombo::SetCurrentSelection(int index) {
  if (ui::ComboBox* c = combo()) {
    if (!c->SetCurSel(index)) c->SetCurSel(0);
  }
}

int KestGRUIGeosetCombo::GetCurrentSelection() const {
  const ui::ComboBox* c = combo();
  return c != nullptr && c->GetCurSel() > 0 ? c->GetCurSel() : 0;
}

int KestGRUIGeosetCombo::GetSyntax(std::string& syntax) const {
  const int index = GetCurrentSelection();
  if (index < 1) return 0;
  syntax += " = ";
  syntax += KestSmartQuotedString(combo()->GetLBText(index)).str();
  return 1;
}

ui::ComboBox* KestGRUILayerCombo::combo() const {
  return page_ ? dynamic_cast<ui::ComboBox*>(page_->GetDlgItem(comboId_)) : nullptr;
}

bool KestGRUILayerCombo::Attach(ui::Window* page, int comboId, const KestGRUISumFuncEntry*) {
  page_ = page;
  comboId_ = comboId;
  return combo() != nullptr;
}

void KestGRUILayerCombo::LoadLayerData(const KestGRUISumFuncEntry*, int geoset) {
  ui::ComboBox* c = combo();
  if (c == nullptr) return;
  c->ResetContent();
  const GeosetCatalogue& catalogue = HostServices::Current().geosets();
  if (geoset < 1 || static_cast<std::size_t>(geoset) > catalogue.size()) return;
  long index = 0;
  for (const std::string& layer : catalogue[static_cast<std::size_t>(geoset) - 1].layers) {
    c->AddString(layer, index++);
  }
  c->SetCurSel(c->GetCount() > 0 ? 0 : -1);
}

std::string KestGRUILayerCombo::KnownLayer(int geoset, const std::string& layer) {
  const GeosetCatalogue& catalogue = HostServices::Current().geosets();
  if (geoset < 1 || static_cast<std::size_t>(geoset) > catalogue.size()) return layer;
  const std::vector<std::string>& layers = catalogue[static_cast<std::size_t>(geoset) - 1].layers;
  // "Default" names any geoset's default layer, listed or not.
  return std::find(layers.begin(), layers.end(), layer) != layers.end() ? layer
                                                                        : Geoset::kDefaultLayer;
}

void KestGRUILayerCombo::SelectLayer(const std::string& layer) {
  ui::ComboBox* c = combo();
  if (c == nullptr) return;
  int fallback = -1;
  for (int i = 0; i < c->GetCount(); ++i) {
    const std::string text = c->GetLBText(i);
    if (text == layer) {
      c->SetCurSel(i);
      return;
    }
    if (fallback < 0 && text == Geoset::kDefaultLayer) fallback = i;
  }
  c->SetCurSel(fallback >= 0 ? fallback : (c->GetCount() > 0 ? 0 : -1));
}

void KestGRUILayerCombo::Clear() {
  if (ui::ComboBox* c = combo()) c->ResetContent();
}

void KestGRUILayerCombo::SetCurrentSelection(int index) {
  if (ui::ComboBox* c = combo()) {
    if (!c->SetCurSel(index)) c->SetCurSel(c->GetCount() > 0 ? 0 : -1);
  }
}

int KestGRUILayerCombo::GetCurrentSelection() const {
  const ui::ComboBox* c = combo();
  return c != nullptr ? c->GetCurSel() : -1;
}

std::string KestGRUILayerCombo::GetText() const {
  const ui::ComboBox* c = combo();
  return c != nullptr && c->GetCurSel() >= 0 ? c->GetLBText(c->GetCurSel()) : std::string();
}

int KestGRUILayerCombo::GetSyntax(std::string& syntax) const {
  const std::string text = GetText();
  if (text.empty()) return 0;
  syntax += " = ";
  syntax += KestSmartQuotedString(text).str();
  return 1;
}

}  // namespace kestgagv
