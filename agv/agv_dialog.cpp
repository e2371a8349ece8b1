/*
 * Lays a source list of variables beside three property pages (axis, cases, pie), each holding
 * drop targets bound to chart roles, and keeps them in step with one shared graph definition. A
 * drop, conversion or combined change on any target, when a graph is set, makes the page ask the
 * sheet to commit every created page and the source list; Update and PopulateAll read the
 * definition back the other way. The sheet owns the drag-drop handler, which it creates before any
 * page or zone that takes it. The axis page adds the coordinate combo, the cluster or stack choice
 * for colour and style, and an axis picture laid out by CtAxisGroup. The sheet's position is saved
 * to the registry on destroy and restored on create.
 */
#include "agv/agv_dialog.h"

#include "host/registry.h"
#include "host/services.h"
#include "host/strings.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/prompt.h"
#include "resources/pages.h"
#include "sheet/why_disabled.h"

namespace kestgagv {

// [SECTION] Index
//   Pages
//   Axis page
//   The sheet

using namespace res;

namespace {
// Item data of the coordinate combo entries; Populate finds the selection by these values through
// FindItemData, not by the entries' order.
constexpr long kItem2D = 0, kItem3D = 1, kItemEffect = 2;
// Item data of the colour and style mode combos; kCluster is written to the graph as a cluster
// flag of 1, kStack as 0.
constexpr long kStack = 0, kCluster = 1;
// Width of the source list in dialog units; OnInitDialog converts it to pixels and widens the
// sheet by that much.
constexpr int kSourceWidthDu = 100;
}  // namespace

// [SECTION] Pages

CtAGVPage::CtAGVPage(const ui::PageTemplate* pageTemplate, CtGraphData* graph, CtAGVDialog* sheet)
    : ui::PropertyPage(pageTemplate), graph_(graph), sheet_(sheet) {}

CtAGVPage::~CtAGVPage() = default;

// Called from a page's OnInitDialog before CtAGVPage::OnInitDialog, so the Populate that follows
// finds the zones; each zone sits at its placeholder control and shares the sheet's handler and
// graph.
void CtAGVPage::MakeTargets(std::initializer_list<Target> targets) {
  for (const Target& t : targets) {
    auto z = CtDropZone::AtPlaceholder(this, t.role, t.type, t.placeholder, t.id,
                                       sheet_->dragDropHandler(), graph_);
    // These roles take no built-in: a built-in dragged here is refused with the usual message.
    if (auto* w = z->GetTextWindow()) w->SetBuiltinMask(0);
    zones_.push_back(std::move(z));
  }
}

bool CtAGVPage::OnInitDialog() {
  Populate();
  return true;
}

void CtAGVPage::Populate() {
  for (auto& z : zones_) z->Populate(graph_);
}

// A list target always writes, even when empty; a single target writes when it holds a variable;
// an empty single target clears its role only when the definition still has one, so untouched
// empty roles cause no write.
void CtAGVPage::Commit() {
  if (graph_ == nullptr) return;
  for (auto& z : zones_) {
    if (z->IsList()) {
      z->Commit(graph_);
    } else if (z->GetVariableCount() > 0) {
      z->Commit(graph_);
    } else if (graph_->GetVariable(z->role()) != nullptr) {
      // An emptied target clears its role: the chart must not keep what the sheet no longer
      // shows.
      graph_->SetVariable(VarSpec(), z->role());
    }
  }
}

// The help context id is the page's template id; when DisplayHelpIDs is nonzero a message box
// showing that id and the path comes first, and the help call follows once it is dismissed.
void CtAGVPage::ShowHelp() {
  const std::string path =
      RegString(KestRegRef("kestwin"), "Directory", "").Get() + "\\kestnewg.hlp>Sub";
  const long id = templateId();
  if (RegLong(KestRegRef("kestwin"), "DisplayHelpIDs", 0, 0, 0, 0) != 0) {
    ui::MessageBox(this,
                   FormatMessage("Asking WinHelp for context id %ld from help file '%s'.",
                                 {id, std::string_view(path)}),
                   LoadStr(102), ui::kMbOk);
  }
  HostServices::Current().help().ShowHelp(&ui::Desktop::Current().mainWindow(), path, 1, id, id,
                                          109);
}

void CtAGVPage::OnControlNotify(ui::Window& control, int code) {
  if (control.id() == kIdcAgvHelp && code == ui::kNotifyClicked) {
    ShowHelp();
    return;
  }
  // Only these target notifications lead to a write; any other code, or a page with no graph, is
  // ignored.
  const bool fromTarget = code == ui::kNotifyDropped || code == kNotifyConverted ||
                          code == kNotifyCombinedChanged || code == kNotifyListConverted;
  if (!fromTarget || graph_ == nullptr) return;
  // The whole sheet commits here, not this page alone.
  sheet_->CommitAll();
  if (code == kNotifyCombinedChanged) {
    // This follows CommitAll, so it works on the definition just written; the drop targets are
    // then reinitialized.
    graph_->CommitCombinedChanges();
    sheet_->dragDropHandler()->ReinitializeDropTargets();
  }
}

// [SECTION] Axis page

CtAGVAxisPage::CtAGVAxisPage(CtGraphData* graph, CtAGVDialog* sheet)
    : CtAGVPage(&kAgvAxisPage, graph, sheet) {}

CtAGVAxisPage::~CtAGVAxisPage() = default;

// True only with a graph whose primary attribute is either of the two cast values; the click
// handler checks it too, so a hidden box never turns percent stacking on.
bool CtAGVAxisPage::StackedShown() const {
  return graph_ != nullptr && (graph_->IsPrimaryAttribute(static_cast<CtChartAttribute>(13)) ||
                               graph_->IsPrimaryAttribute(static_cast<CtChartAttribute>(20)));
}

bool CtAGVAxisPage::OnInitDialog() {
  auto* coord = Control<ui::ComboBox>(kIdcAgvCoordinate);
  coord->AddString(LoadStr(402), kItem2D, 0);
  coord->AddString(LoadStr(403), kItem3D, 1);
  coord->AddString(LoadStr(404), kItemEffect, 2);
  for (int id : {kIdcAgvColorMode, kIdcAgvStyleMode}) {
    auto* mode = Control<ui::ComboBox>(id);
    mode->AddString(LoadStr(401), kCluster, 0);
    mode->AddString(LoadStr(400), kStack, 1);
  }
  // Populate lays this group out, so it must exist before the Populate call below.
  axes_ = std::make_unique<CtAxisGroup>(0);
  MakeTargets({{kAttrColor, kVarAny, kIdcAgvColorPlaceholder, kIdcAgvColorTarget},
               {kAttrStyle, kVarCategorical, kIdcAgvStylePlaceholder, kIdcAgvStyleTarget},
               {kAttrSize, kVarAny, kIdcAgvSizePlaceholder, kIdcAgvSizeTarget},
               {kAttrPanel, kVarCategorical, kIdcAgvPanelPlaceholder, kIdcAgvPanelTarget}});
  Populate();
  return true;
}

void CtAGVAxisPage::Populate() {
  // Before the page window exists its controls do not; the sheet calls this again from its own
  // OnInitDialog once the source list exists.
  if (graph_ == nullptr || !IsCreated()) return;
  auto* color = Control<ui::ComboBox>(kIdcAgvColorMode);
  auto* style = Control<ui::ComboBox>(kIdcAgvStyleMode);
  color->SetCurSel(color->FindItemData(graph_->GetColorCluster() ? kCluster : kStack));
  style->SetCurSel(style->FindItemData(graph_->GetStyleCluster() ? kCluster : kStack));
  CtAGVPage::Populate();
  const int coordinate = graph_->GetCoordinateSystem();
  const int effect = graph_->GetEffect();
  // The picture is laid out again on each Populate from the stored coordinate system and effect;
  // the source list box is passed only if the sheet has made it, else null.
  axes_->Layout(coordinate, this, kIdcAxisFrame, sheet_->dragDropHandler(), graph_,
                sheet_->sourceZone() ? sheet_->sourceZone()->GetListBox() : nullptr, effect);
  for (CtChartAttribute role : {kAttrX1, kAttrY, kAttrX2}) {
    if (CtDropZone* z = axes_->GetZone(role)) z->Populate(graph_);
  }
  auto* coord = Control<ui::ComboBox>(kIdcAgvCoordinate);
  // kCoordThree with kEffectThree gives kItemEffect, kCoordThree with any other effect gives
  // kItem3D, and every other coordinate gives kItem2D whatever the effect.
  const long item = coordinate != kCoordThree ? kItem2D
                    : effect == kEffectThree  ? kItemEffect
                                              : kItem3D;
  coord->SetCurSel(coord->FindItemData(item));
  auto* stacked = Control<ui::Button>(kIdcAgvStacked100);
  stacked->Show(StackedShown());
  stacked->SetCheck(graph_->GetPercentStacked() ? 1 : 0);
  // Runs last, so enabling follows the variable types the zones have just read.
  UpdateModes();
}

void CtAGVAxisPage::UpdateModes() {
  // A scale colour variable has no stacking or clustering; the choice comes back with a
  // categorical one.
  for (const auto& [role, id] :
       {std::pair{kAttrColor, kIdcAgvColorMode}, std::pair{kAttrStyle, kIdcAgvStyleMode}}) {
    // The last zone with the role wins; with no zone or no text window the mode combo stays
    // enabled.
    CtDropZone* z = nullptr;
    for (auto& zone : zones_) {
      if (zone->role() == role) z = zone.get();
    }
    const bool scale = z && z->GetTextWindow() && z->GetTextWindow()->GetVarType() == kVarScale;
    GetDlgItem(id)->Enable(!scale, why::kNotForScale);
  }
}

void CtAGVAxisPage::Commit() {
  if (graph_ == nullptr) return;
  // The axis zones are stored first, then the page's own targets, and the modes follow the types
  // just committed.
  axes_->Store(graph_);
  CtAGVPage::Commit();
  UpdateModes();
}

void CtAGVAxisPage::SetCoordinateSystem(int coordinate, int effect) {
  if (graph_ == nullptr) return;
  // The host may call this through the sheet before the page is shown: then only the graph is
  // written, with no layout and no commit, since no zones exist yet.
  if (IsCreated()) {
    axes_->Layout(coordinate, this, kIdcAxisFrame, sheet_->dragDropHandler(), graph_,
                  sheet_->sourceZone() ? sheet_->sourceZone()->GetListBox() : nullptr, effect);
  }
  graph_->SetCoordinateSystem(coordinate);
  graph_->SetEffect(effect);
  if (IsCreated()) sheet_->CommitAll();
}

void CtAGVAxisPage::OnControlNotify(ui::Window& control, int code) {
  const int id = control.id();
  if (code == ui::kNotifySelChange && id == kIdcAgvCoordinate) {
    auto* coord = Control<ui::ComboBox>(kIdcAgvCoordinate);
    const long item = coord->GetItemData(coord->GetCurSel());
    // 2D gives kCoordVertical with kEffectNone, 3D gives kCoordThree with kEffectNone, and the
    // effect item gives kCoordThree with kEffectThree, undoing the mapping in Populate.
    SetCoordinateSystem(item == kItem2D ? kCoordVertical : kCoordThree,
                        item == kItemEffect ? kEffectThree : kEffectNone);
    return;
  }
  if (code == ui::kNotifySelChange && (id == kIdcAgvColorMode || id == kIdcAgvStyleMode)) {
    auto* mode = Control<ui::ComboBox>(id);
    // Written straight into the graph, with no CommitAll.
    const int cluster = mode->GetItemData(mode->GetCurSel()) == kCluster ? 1 : 0;
    if (id == kIdcAgvColorMode) {
      graph_->SetColorCluster(cluster);
    } else {
      graph_->SetStyleCluster(cluster);
    }
    return;
  }
  if (code == ui::kNotifyClicked && id == kIdcAgvStacked100) {
    graph_->SetPercentStacked(
        StackedShown() && Control<ui::Button>(kIdcAgvStacked100)->GetCheck() ? 1 : 0);
    return;
  }
  // The help button and target notifications fall through to the base page.
  CtAGVPage::OnControlNotify(control, code);
}

// [SECTION] The sheet

namespace {
// Four targets, of which only the weight demands a scale variable; the base OnInitDialog populates
// them after they are made.
class CtAGVCasesPage : public CtAGVPage {
 public:
  CtAGVCasesPage(CtGraphData* graph, CtAGVDialog* sheet)
      : CtAGVPage(&kAgvCasesPage, graph, sheet) {}
  bool OnInitDialog() override {
    MakeTargets({{kAttrPointLabel, kVarAny, kIdcAgvPointLabelPlaceholder, kIdcAgvPointLabelTarget},
                 {kAttrCaseLabel, kVarAny, kIdcAgvCaseLabelPlaceholder, kIdcAgvCaseLabelTarget},
                 {kAttrWeight, kVarScale, kIdcAgvWeightPlaceholder, kIdcAgvWeightTarget},
                 {kAttrFilter, kVarAny, kIdcAgvFilterPlaceholder, kIdcAgvFilterTarget}});
    return CtAGVPage::OnInitDialog();
  }
};

// A categorical cluster target and a scale summary target.
class CtAGVPiePage : public CtAGVPage {
 public:
  CtAGVPiePage(CtGraphData* graph, CtAGVDialog* sheet) : CtAGVPage(&kAgvPiePage, graph, sheet) {}
  bool OnInitDialog() override {
    MakeTargets({{kAttrCluster, kVarCategorical, kIdcAgvClusterPlaceholder, kIdcAgvClusterTarget},
                 {kAttrSummary, kVarScale, kIdcAgvSummaryPlaceholder, kIdcAgvSummaryTarget}});
    return CtAGVPage::OnInitDialog();
  }
};
}  // namespace

CtAGVDialog::CtAGVDialog(CtGraphData* graph, int showDetachWarning, int pivotData)
    : ui::PropertySheet(LoadStr(102)),
      graph_(graph),
      showDetachWarning_(showDetachWarning),
      pivotData_(pivotData) {}

CtAGVDialog::~CtAGVDialog() {
  DestroyWindow();
  // The pages' targets unregister from the handler, which goes with this object.
  DestroyPages();
}

// Returns 0 when the sheet window cannot be made and 1 otherwise; the handler must exist before
// the pages are added, since their zones take it.
int CtAGVDialog::Create(ui::Window* parent) {
  parent_ = parent;
  handler_ = std::make_unique<KestUIDragDropHandler>();
  handler_->Create();
  if (parent != nullptr) SetParent(parent);
  auto axis = std::make_unique<CtAGVAxisPage>(graph_, this);
  axis_ = axis.get();
  AddPage(std::move(axis));
  auto cases = std::make_unique<CtAGVCasesPage>(graph_, this);
  cases_ = cases.get();
  AddPage(std::move(cases));
  auto pie = std::make_unique<CtAGVPiePage>(graph_, this);
  pie_ = pie.get();
  AddPage(std::move(pie));
  if (!ui::PropertySheet::Create()) return 0;
  // The remembered position, when it lies on the desktop; else the default placement.
  const KestRegRef key(kPositionKey);
  const long left = RegLong(key, "Horizontal Pos", 0);
  const long top = RegLong(key, "Vertical Pos", 0);
  const ui::Rect desk = ui::Desktop::Current().mainWindow().rect();
  const ui::Rect inner{desk.left + 20, desk.top + 20, desk.right - 20, desk.bottom - 20};
  // The saved top-left must lie at least 20 pixels inside the main window, with the right and
  // bottom edges excluded: for a desk of 0,0,1000,800 the inner rect is 20,20,980,780, so (10,300)
  // keeps the default placement and (500,300) moves the sheet there at its own size.
  if (left >= inner.left && left < inner.right && top >= inner.top && top < inner.bottom) {
    const ui::Rect r = rect();
    MoveWindow(
        ui::Rect::FromSize(static_cast<int>(left), static_cast<int>(top), r.Width(), r.Height()));
  }
  return 1;
}

bool CtAGVDialog::OnInitDialog() {
  ui::PropertySheet::OnInitDialog();
  // No OK, Cancel or Help of the sheet: every change is written at once; the close box ends it.
  for (int id : {ui::kIdButtonOk, ui::kIdButtonCancel, ui::kIdButtonHelp}) {
    if (ui::Button* b = GetButton(id)) b->Show(false);
  }
  // The source list stands left of the tabs.
  const ui::Rect client = clientRect();
  const int width = ui::DialogUnitsToPixelsX(kSourceWidthDu);
  // The sheet grows by the list's pixel width and each page moves right by the same amount, so a
  // page at left 10 ends at 10 plus that width.
  SetClientSize(client.Width() + width, client.Height());
  for (int i = 0; i < GetPageCount(); ++i) {
    ui::PropertyPage* page = GetPage(i);
    const ui::Rect r = page->rect();
    page->MoveWindow(ui::Rect{r.left + width, r.top, r.right + width, r.bottom});
  }
  sourceArea_ = ui::Rect::FromSize(0, 0, width, client.Height());
  // The source zone has no role (kAttrNone) and accepts any variable type.
  source_ = std::make_unique<CtDropZone>(kAttrNone, kIdcAgvSourceList, handler_.get(), graph_,
                                         kVarAny, 0);
  source_->CreateWindow(this, kIdcAgvSourceList, sourceArea_);
  source_->GetWindow()->SetName("source");
  source_->Populate(graph_);
  if (pivotData_) {
    pivot_ = std::make_unique<ui::StaticText>(this, kIdcAgvPivot, LoadStr(10042));
    pivot_->SetName("pivot");
  }
  // Calls made before the sheet was open only stored the flag; it is applied here.
  ShowDetachWarning(showDetachWarning_);
  // The axis page reads the definition now that the source list exists.
  if (axis_ != nullptr) axis_->Populate();
  return true;
}

void CtAGVDialog::LayOutSource() {
  if (!source_) return;
  // With the warning shown and an area 400 high, the list takes the upper 200 and the warning the
  // lower 200; for a height of 401 the warning gets 201.
  ui::Rect area = sourceArea_;
  if (warning_ && warning_->visible()) {
    // The list shares its area with the warning: the upper half is the list's.
    const int half = area.Height() / 2;
    warning_->MoveWindow(ui::Rect{area.left, area.top + half, area.right, area.bottom});
    area.bottom = area.top + half;
  }
  source_->GetWindow()->MoveWindow(area);
}

void CtAGVDialog::ShowDetachWarning(int show) {
  // The flag is stored even while closed; the warning is made on the first call while open, and
  // the layout is redone so a hidden warning gives the list its full height back.
  showDetachWarning_ = show;
  if (!IsOpen()) return;
  if (!warning_) {
    warning_ = std::make_unique<ui::StaticText>(this, kIdcAgvWarning, LoadStr(108));
    warning_->SetName("detach-warning");
  }
  warning_->Show(show != 0);
  LayOutSource();
}

void CtAGVDialog::SetCoordinateSystem(int coordinate, int effect) {
  if (axis_ != nullptr) axis_->SetCoordinateSystem(coordinate, effect);
}

void CtAGVDialog::Update() {
  PopulateAll();
}

void CtAGVDialog::CommitAll() {
  if (graph_ == nullptr) return;
  // Pages not yet created are skipped, since their zones do not exist; the source list commits
  // last.
  for (CtAGVPage* page : {static_cast<CtAGVPage*>(axis_), cases_, pie_}) {
    if (page != nullptr && page->IsCreated()) page->Commit();
  }
  if (source_) source_->Commit(graph_);
}

void CtAGVDialog::PopulateAll() {
  // The source list is read first, so the axis page's layout gets a current list box.
  if (source_) source_->Populate(graph_);
  for (CtAGVPage* page : {static_cast<CtAGVPage*>(axis_), cases_, pie_}) {
    if (page != nullptr && page->IsCreated()) page->Populate();
  }
}

void CtAGVDialog::OnDestroy() {
  // The position is kept for the next time the sheet opens.
  const KestRegRef key(kPositionKey);
  // Read back by Create on the next opening.
  RegLong(key, "Horizontal Pos", 0) = rect().left;
  RegLong(key, "Vertical Pos", 0) = rect().top;
  // The host hears of it and deletes the sheet.
  if (parent_ != nullptr) {
    // The static_cast gives the parent the ui::Window base address of this sheet, which also
    // derives from DragDropSheet; nothing is sent when there is no parent.
    ui::Desktop::Current().SendMessage(*parent_, ui::kMsgParentNotify, ui::kParentNotifyDestroy,
                                       reinterpret_cast<long>(static_cast<ui::Window*>(this)));
  }
}

}  // namespace kestgagv
