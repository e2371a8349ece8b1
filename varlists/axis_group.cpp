/*
 * Lays out the axis picture of an assign page and the drop zones on it for each coordinate system.
 * Layout picks a constant table for the coordinate and effect, centres the matching bitmap in a
 * frame control, and creates, keeps or drops one zone per table row. Zones left out of a new
 * layout give their variable back to the source list and to the graph data. Reload and Store
 * connect this state to CtGraphData: Reload lays out from the data's coordinate system and fills
 * the zones, and Store writes the zones, coordinate and effect back.
 */
#include "varlists/axis_group.h"

#include "resources/pages.h"

namespace kestgagv {

namespace {

using res::kIdcAxisTargetX1;
using res::kIdcAxisTargetX2;
using res::kIdcAxisTargetY;
using res::kIdcAxisX1;
using res::kIdcAxisX2;
using res::kIdcAxisY;

// Each table holds a small and a large picture id, followed by one row per role; a row with create
// 0 gets no zone. The vertical and horizontal tables swap the positions of X1 and Y, (108,46)
// against (47,20), and only the three-coordinate table creates X2.
constexpr CtAxisGroup::LayoutTable kVertical{211,
                                             212,
                                             {{kAttrX1, 108, 46, 1, kIdcAxisX1, kIdcAxisTargetX1},
                                              {kAttrY, 47, 20, 1, kIdcAxisY, kIdcAxisTargetY},
                                              {kAttrX2, 0, 0, 0, kIdcAxisX2, kIdcAxisTargetX2}}};
constexpr CtAxisGroup::LayoutTable kThree{214,
                                          215,
                                          {{kAttrY, 47, 14, 1, kIdcAxisY, kIdcAxisTargetY},
                                           {kAttrX1, 108, 46, 1, kIdcAxisX1, kIdcAxisTargetX1},
                                           {kAttrX2, 87, 30, 1, kIdcAxisX2, kIdcAxisTargetX2}}};
constexpr CtAxisGroup::LayoutTable kHorizontal{211,
                                               212,
                                               {{kAttrX1, 47, 20, 1, kIdcAxisX1, kIdcAxisTargetX1},
                                                {kAttrY, 108, 46, 1, kIdcAxisY, kIdcAxisTargetY},
                                                {kAttrX2, 0, 0, 0, kIdcAxisX2, kIdcAxisTargetX2}}};
constexpr CtAxisGroup::LayoutTable kDepthEffect{
    2021,
    2022,
    {{kAttrX1, 108, 46, 1, kIdcAxisX1, kIdcAxisTargetX1},
     {kAttrY, 47, 20, 1, kIdcAxisY, kIdcAxisTargetY},
     {kAttrX2, 0, 0, 0, kIdcAxisX2, kIdcAxisTargetX2}}};

const CtAxisGroup::LayoutTable* ChooseTable(int coordinate, int effect) {
  // The depth table takes precedence over the plain three-coordinate table only when the effect
  // matches too.
  if (coordinate == kCoordThree && effect == kEffectThree) return &kDepthEffect;
  switch (coordinate) {
    case kCoordVertical:
      return &kVertical;
    case kCoordThree:
      return &kThree;
    case kCoordHorizontal:
      return &kHorizontal;
    default:
      return nullptr;
  }
}

}  // namespace

// The flag is passed on to every zone this group creates.
CtAxisGroup::CtAxisGroup(int noContextMenu) : noContextMenu_(noContextMenu) {}

CtAxisGroup::~CtAxisGroup() = default;

CtDropZone* CtAxisGroup::GetZone(CtChartAttribute role) const {
  const auto* zone = zones_.Find(role);
  return zone ? zone->get() : nullptr;
}

void CtAxisGroup::Layout(int coordinate, ui::Window* page, int frameControl,
                         KestUIDragDropHandler* handler, CtGraphData* data,
                         CtVariableDragDropListBox* sourceList, int effect) {
  // The null check comes before any member is written, so coordinate_ keeps its value, -1 if no
  // layout has succeeded yet.
  const LayoutTable* table = ChooseTable(coordinate, effect);
  // An unknown coordinate leaves the page and the group as they were.
  if (table == nullptr || page == nullptr) return;
  coordinate_ = coordinate;
  effect_ = effect;
  const ui::Rect target = ui::DialogUnitsToPixels({0, 0, kTargetWidthDu, kTargetHeightDu});
  // The large picture is used when the 15-dialog-unit target height converts to more than 25
  // pixels.
  const bool large = target.Height() > 25;

  secondPicture_ = nullptr;
  picture_ = ui::FindBitmap(large ? table->largePicture : table->smallPicture);
  const ui::Size size = picture_ ? picture_->size : ui::Size{};
  ui::Rect frame;
  if (ui::Window* f = page->GetDlgItem(frameControl)) {
    frame = f->rect();
    f->Show(false);
  }
  // The picture is centred in the frame; for example, a frame with left 10 and width 200 and a
  // picture 100 wide gives left 10 + (200 - 100) / 2 = 60. Without a frame control the frame stays
  // default-constructed.
  pictureRect_ = ui::Rect::FromSize(frame.left + (frame.Width() - size.cx) / 2,
                                    frame.top + (frame.Height() - size.cy) / 2, size.cx, size.cy);

  TCoMap<int, std::unique_ptr<CtDropZone>> fresh;
  for (const Row& row : table->rows) {
    if (ui::Window* placeholder = page->GetDlgItem(row.placeholder)) placeholder->Show(false);
    // An existing zone moves into the new map only if this layout still creates it; otherwise it
    // stays in zones_ and ends up among the leftovers after the swap.
    if (zones_.Contains(row.role)) {
      if (row.create != 0) fresh.Set(row.role, zones_.Take(row.role));
    } else if (row.create != 0) {
      auto zone = std::make_unique<CtDropZone>(row.role, 0, handler, data, kVarAny, noContextMenu_);
      zone->CreateAt(page, row.targetId, page, row.placeholder);
      // The Y zone gets a different built-in mask from the X zones.
      zone->SetBuiltinMask(row.role == kAttrY ? 6 : 1);
      fresh.Set(row.role, std::move(zone));
    }
    if (auto* zone = fresh.Find(row.role); zone != nullptr && (*zone)->GetWindow() != nullptr) {
      // The row gives the zone's centre; the window is then offset by half the target size, so a
      // target 134 pixels wide starts 67 pixels left of cx.
      const int cx = ui::DialogUnitsToPixelsX(row.x) + pictureRect_.left;
      const int cy = ui::DialogUnitsToPixelsY(row.y) + pictureRect_.top;
      ui::Window* w = (*zone)->GetWindow();
      w->MoveWindow(ui::Rect::FromSize(cx - target.Width() / 2, cy - target.Height() / 2,
                                       target.Width(), target.Height()));
      w->Show(true);
    }
  }

  if (caption_) {
    if (auto* y = fresh.Find(kAttrY); y != nullptr && (*y)->GetWindow() != nullptr) {
      const ui::Rect r = (*y)->GetWindow()->rect();
      // The caption sits to the left of the Y zone: it starts 44 pixels left and is 42 wide,
      // leaving a 2-pixel gap, and it is 5 pixels taller. It only moves if CreateCaption has
      // already run.
      caption_->MoveWindow(ui::Rect::FromSize(r.left - 44, r.top, 42, r.Height() + 5));
      caption_->Show(true);
    }
  }

  // After the swap, zones_ holds the new layout and fresh holds only the zones the new layout
  // dropped.
  std::swap(zones_, fresh);
  // What the new layout lacks gives its variable back to the source list.
  for (auto& [role, zone] : fresh) {
    CtVariableDragDropWnd* window = zone->GetTextWindow();
    if (window != nullptr && window->GetVarSpec() != nullptr) {
      const VarSpec var = *window->GetVarSpec();
      window->SetVariable(nullptr);
      if (data != nullptr) data->SetVariable(VarSpec(), static_cast<CtChartAttribute>(role));
      // The variable is cleared from the zone and from the data role, and is added back to the
      // source list only if no entry of that name is already there.
      if (sourceList != nullptr && sourceList->FindName(var.Name().str()) < 0) {
        sourceList->AddVariable(var);
      }
    }
  }
  // Dropped zones are released here, after their variables have been handed back.
  fresh.RemoveAll();
  Paint();
}

void CtAxisGroup::Reload(ui::Window* page, int frameControl, KestUIDragDropHandler* handler,
                         CtGraphData* data, CtVariableDragDropListBox* sourceList, int effect) {
  // Without data there is no coordinate system to lay out, so the group is left untouched.
  if (data == nullptr) return;
  Layout(data->GetCoordinateSystem(), page, frameControl, handler, data, sourceList, effect);
  // Zones are filled only after Layout, so they reflect the new coordinate's set of roles.
  for (auto& [role, zone] : zones_) zone->Populate(data);
}

void CtAxisGroup::Store(CtGraphData* data) {
  // A negative coordinate means no layout has succeeded yet, so nothing is written.
  if (data == nullptr || coordinate_ < 0) return;
  for (auto& [role, zone] : zones_) zone->Commit(data);
  data->SetCoordinateSystem(coordinate_);
  data->SetEffect(effect_);
}

void CtAxisGroup::Paint() {
  // Records the id of the current picture, or 0 when no bitmap was found.
  painted_ = pictureId();
}

void CtAxisGroup::CreateCaption(ui::Window* page, const std::string& text) {
  // Replaces any earlier caption; Layout positions it next to the Y zone.
  caption_ = std::make_unique<ui::StaticText>(page, res::kIdcAxisCaption, text);
  caption_->Show(true);
}

}  // namespace kestgagv
