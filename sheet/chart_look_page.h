// The chart look page ("选项") every chart sheet ends with: axis lengths, the chart look file,
// category orders and scale ranges per variable.
#pragma once

#include <string>
#include <vector>

#include "core/create_data.h"
#include "graphcontrols/grui.h"
#include "sheet/category_order.h"
#include "sheet/create_page.h"

namespace kestgagv {

// The last page of every chart sheet; the host calls its overrides, and the accessors expose what
// it chose.
class CtCreateChartLookPage : public CtCreatePage {
 public:
  enum Length { kLengthY = 0, kLengthX1 = 1, kLengthX2 = 2 };
  // Also the data of each chart look list item, so a selected item's data becomes the mode.
  enum ChartLookMode { kLookNone = 0, kLookBrowsed = 1, kLookDirectory = 2 };
  enum Units { kUnitPoints = 0, kUnitInches = 1, kUnitCentimeters = 2 };
  // Lengths are kept in hundredths of the chosen unit, so these bounds are 1.00 and 10.00 units.
  static constexpr int kMinLength = 100;
  static constexpr int kMaxLength = 1000;

  explicit CtCreateChartLookPage(CtCreateData* data);

  bool OnInitDialog() override;
  bool OnKillActive() override;
  void OnControlNotify(ui::Window& control, int code) override;
  void Reset() override;
  void Sync() override;
  int Validate() override;
  int AppendSyntax(std::string& syntax) override;

  const std::vector<VarOrderRecord>& records() const { return records_; }
  int length(Length which) const { return lengths_[which]; }
  const std::string& chartLookPath() const { return chartLookPath_; }
  int chartLookMode() const { return chartLookMode_; }

 private:
  void ReadSettings();
  void RebuildRecords(bool readFile);
  void FillControls();
  void FillDirectories();
  bool ChooseDirectory(int index);
  void FillFiles();
  void ChooseFile(int index);
  void Browse();
  void ShowCategoryRecord();
  void ShowRangeRecord();
  void ShowSortBy(int sortBy);
  void LeaveCategoryRecord();
  bool LeaveRangeRecord();
  void WriteSettings();
  void AppendLength(std::string& syntax, const char* keyword, int hundredths) const;

  // Null is allowed: the page then keeps no records and writes no variable subcommands.
  CtCreateData* data_;  // not owned: the host's
  KestGRUISumFuncCombo picker_;
  KestGRUIIocvEditCtrl minimum_, maximum_;
  // Indexed by Length, in hundredths.
  int lengths_[3] = {300, 300, 300};
  int units_ = kUnitInches;
  int chartLookMode_ = kLookNone;
  std::string chartLookPath_;
  std::string currentDirectory_;
  std::string browsedDirectory_, browsedName_;
  std::vector<std::string> directories_;
  std::vector<VarOrderRecord> records_;
  // Both are record indexes and so positions in records_.
  std::int32_t currentCategory_ = 0;
  std::int32_t currentRange_ = 0;
};

}  // namespace kestgagv
