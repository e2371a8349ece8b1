// Category orders and scale ranges per variable, and the temporary file "fclo.tmp" that keeps
// them from one dialog to the next while the host runs.
//
// File layout (little-endian): a double (1.0, skipped when read), the number of records, the
// current category-order record, the current scale-range record, then each record the user
// touched: name NUL, type, sortBy, sortByText NUL, summaryFunction, arg1, arg2, ofVariable,
// ofVariableName NUL, summarySyntax NUL, ascending, omitEmpty, autoRange, rangeMin, rangeMax,
// index (integers 4 bytes, doubles 8).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestgagv {

struct VarOrderRecord {
  std::int32_t index = 0;
  std::string name;
  std::string displayText;
  std::int32_t type = 0;    // 1 scale, 2 categorical, 3 built-in
  std::int32_t sortBy = 0;  // 0 values, 1 label, 2 occurrence, 3 counts, 4+ a summary function
  std::string sortByText = "Values";
  std::int32_t summaryFunction = 35;
  double arg1 = 0.0;
  double arg2 = 0.0;
  std::int32_t ofVariable = 0;
  std::string ofVariableName;
  std::string summarySyntax;
  std::int32_t ascending = 1;
  std::int32_t omitEmpty = 1;
  std::int32_t autoRange = 1;
  double rangeMin = 0.0;
  double rangeMax = 0.0;
  long formatCode = 0;
  std::int32_t untouched = 1;
};

struct CategoryOrderState {
  std::int32_t currentCategory = 0;
  std::int32_t currentRange = 0;
  std::vector<VarOrderRecord> stored;  // the intact records of the file, in file order
};

// The file's bytes for the records the user touched.
std::string EncodeCategoryOrder(const std::vector<VarOrderRecord>& records,
                                std::int32_t currentCategory, std::int32_t currentRange);
// What is intact of a file: a damaged or cut record ends the reading, nothing is sized from a
// count in the file, and nothing is read past its end.
CategoryOrderState DecodeCategoryOrder(std::string_view bytes);
// Copies each stored record onto the record at its index when index, name and type agree; the
// currents fall back to 0 where no record of their kind was restored.
void ApplyCategoryOrder(const CategoryOrderState& state, std::vector<VarOrderRecord>& records,
                        std::int32_t* currentCategory, std::int32_t* currentRange);

// "fclo.tmp" in the host's temporary directory.
std::string CategoryOrderPath();
bool WriteCategoryOrderFile(const std::string& bytes);
// Empty when the file is missing or unreadable; a file larger than any real one is ignored.
std::string ReadCategoryOrderFile();
void EmptyCategoryOrderFile();

}  // namespace kestgagv
