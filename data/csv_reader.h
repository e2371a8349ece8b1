// Reads a CSV file (RFC 4180) into a case store in one pass, and tells what each column holds,
// so that a dictionary can be derived from the same pass.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/case_store.h"

namespace kestgagv::data {

struct CsvColumn {
  std::string header;
  bool numeric = true;    // every non-empty cell reads as a number
  int decimals = 0;       // the most digits after the point seen
  std::size_t width = 1;  // the longest cell, in characters
};

struct CsvRead {
  bool ok = false;
  std::string error;  // "line N: what"
  std::vector<CsvColumn> columns;
  CaseStore store;  // the columns read, named by their headers
};

struct CsvOptions {
  // The kind each column must have, by position; none: scale when every cell is a number.
  std::vector<std::optional<Column::Kind>> kinds;
  // The columns to read, by position; none: all. A column not read is neither kept nor judged
  // (its CsvColumn says nothing), which spares a chart's reading the columns it does not use.
  std::vector<bool> wanted;
  // ',' for CSV, '\t' for tab-separated files (quotes read alike).
  char separator = ',';
};

CsvRead ReadCsv(std::string_view text, const CsvOptions& options = {});

// The header row alone; false with "line 1: ..." in `error` when there is none.
bool ReadCsvHeader(std::string_view text, std::vector<std::string>* header, std::string* error,
                   char separator = ',');

}  // namespace kestgagv::data
