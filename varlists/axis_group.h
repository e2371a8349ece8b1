// CtAxisGroup: the axis picture of an assign page with the X1, Y and (in three dimensions) X2
// targets laid out on it. Switching the coordinate system swaps the picture and moves, creates
// or removes targets; a target that goes hands its variable back to the source list.
#pragma once

#include <memory>
#include <string>

#include "core/graph_data.h"
#include "host/collections.h"
#include "platform/bitmap.h"
#include "platform/controls.h"
#include "varlists/drop_zone.h"

namespace kestgagv {

class CtAxisGroup {
 public:
  struct Row {
    CtChartAttribute role;
    int x, y;  // centre in dialog units from the picture's corner
    int create;
    int placeholder;
    int targetId;
  };
  struct LayoutTable {
    int smallPicture, largePicture;
    Row rows[3];
  };
  static constexpr int kTargetWidthDu = 89;
  static constexpr int kTargetHeightDu = 15;
  static constexpr unsigned kBackground = 0xFFFFFF;

  explicit CtAxisGroup(int noContextMenu);
  virtual ~CtAxisGroup();
  CtAxisGroup(const CtAxisGroup&) = delete;
  CtAxisGroup& operator=(const CtAxisGroup&) = delete;

  // The zone of a role, or null when the layout has none.
  CtDropZone* GetZone(CtChartAttribute role) const;
  void Layout(int coordinate, ui::Window* page, int frameControl, KestUIDragDropHandler* handler,
              CtGraphData* data, CtVariableDragDropListBox* sourceList, int effect);
  void Reload(ui::Window* page, int frameControl, KestUIDragDropHandler* handler, CtGraphData* data,
              CtVariableDragDropListBox* sourceList, int effect);
  void Store(CtGraphData* data);
  // Paints the picture into its rectangle (headless: remembers which picture shows).
  void Paint();
  void CreateCaption(ui::Window* page, const std::string& text);

  int coordinate() const { return coordinate_; }
  int effect() const { return effect_; }
  int pictureId() const { return picture_ ? picture_->id : 0; }
  int paintedPicture() const { return painted_; }
  const ui::Rect& pictureRect() const { return pictureRect_; }
  // Colour the picture is painted transparent against.
  unsigned background() const { return background_; }
  ui::StaticText* caption() const { return caption_.get(); }

 private:
  const ui::BitmapInfo* picture_ = nullptr;  // constant resource data
  const ui::BitmapInfo* secondPicture_ = nullptr;
  ui::Rect pictureRect_;
  std::unique_ptr<ui::StaticText> caption_;
  TCoMap<int, std::unique_ptr<CtDropZone>> zones_;
  int coordinate_ = -1;
  unsigned background_ = kBackground;
  int effect_ = 0;
  int noContextMenu_;
  int painted_ = 0;
};

}  // namespace kestgagv
