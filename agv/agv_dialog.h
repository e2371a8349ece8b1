// The assign-graph-variables sheet: opened by the host beside a chart that exists, it moves the
// chart's variables between roles and writes every change at once into the host's definition.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/graph_data.h"
#include "platform/dragdrop.h"
#include "platform/driver.h"
#include "platform/sheet.h"
#include "varlists/axis_group.h"
#include "varlists/drop_zone.h"

namespace kestgagv {

class CtAGVDialog;

// A page of the sheet: its targets write into the definition as soon as they change.
class CtAGVPage : public ui::PropertyPage {
 public:
  CtAGVPage(const ui::PageTemplate* pageTemplate, CtGraphData* graph, CtAGVDialog* sheet);
  ~CtAGVPage() override;

  bool OnInitDialog() override;
  void OnControlNotify(ui::Window& control, int code) override;
  // Writes what every target shows into the definition; an emptied target clears its role.
  virtual void Commit();
  // Re-reads what the targets show from the definition.
  virtual void Populate();

 protected:
  // The page's one-variable and list targets: role, type, placeholder, window id.
  struct Target {
    CtChartAttribute role;
    VarType type;
    int placeholder;
    int id;
  };
  void MakeTargets(std::initializer_list<Target> targets);
  void ShowHelp();

  CtGraphData* graph_;  // not owned: the host's
  CtAGVDialog* sheet_;  // not owned
  std::vector<std::unique_ptr<CtDropZone>> zones_;
};

class CtAGVAxisPage : public CtAGVPage {
 public:
  CtAGVAxisPage(CtGraphData* graph, CtAGVDialog* sheet);
  ~CtAGVAxisPage() override;

  bool OnInitDialog() override;
  void OnControlNotify(ui::Window& control, int code) override;
  void Commit() override;
  void Populate() override;
  // Lays the axis picture out and writes the coordinate system (the host's call, too).
  void SetCoordinateSystem(int coordinate, int effect);

 private:
  void UpdateModes();
  bool StackedShown() const;

  std::unique_ptr<CtAxisGroup> axes_;
};

class CtAGVDialog : public ui::PropertySheet, public ui::DragDropSheet {
 public:
  CtAGVDialog(CtGraphData* graph, int showDetachWarning, int pivotData);
  ~CtAGVDialog() override;

  int Create(ui::Window* parent);
  void SetCoordinateSystem(int coordinate, int effect);
  void ShowDetachWarning(int show);
  // The host changed its chart: everything the sheet shows is read again.
  void Update();

  KestUIDragDropHandler* dragDropHandler() const override { return handler_.get(); }
  CtGraphData* graph() const { return graph_; }
  CtDropZone* sourceZone() const { return source_.get(); }
  // Writes the sheet's source list and every created page's targets into the definition.
  void CommitAll();
  void PopulateAll();
  static constexpr const char* kPositionKey = "kestwin\\Graphics\\AGV Windows Properties";

 protected:
  bool OnInitDialog() override;
  void OnDestroy() override;

 private:
  void LayOutSource();

  CtGraphData* graph_;  // not owned: the host's
  int showDetachWarning_;
  int pivotData_;
  ui::Window* parent_ = nullptr;  // not owned
  std::unique_ptr<KestUIDragDropHandler> handler_;
  std::unique_ptr<CtDropZone> source_;
  std::unique_ptr<ui::StaticText> warning_;
  std::unique_ptr<ui::StaticText> pivot_;
  CtAGVAxisPage* axis_ = nullptr;  // pages: owned by the sheet
  CtAGVPage* cases_ = nullptr;
  CtAGVPage* pie_ = nullptr;
  ui::Rect sourceArea_;
};

}  // namespace kestgagv
