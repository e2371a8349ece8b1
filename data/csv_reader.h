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
  bool numeric = true;                  // every non-empty cell reads as a number
  int decimals = 0;                     // the most digits after the point seen
  std::size_t width = 1;                // the longest cell, in characters
  Temporal temporal = Temporal::kNone;  // a column of dates, read as seconds
  // Words a column of numbers writes for missing values ("NA", "."), each with its count.
  std::vector<std::pair<std::string, std::size_t>> missingWords;
  // The first cell of a column of numbers that no number stands for (inf, 1e400), as the
  // message that refuses the file where the column stays one of numbers.
  std::string refusal;
};

struct CsvRead {
  bool ok = false;
  std::string error;  // "line N: what"
  std::vector<CsvColumn> columns;
  CaseStore store;  // the columns read, named by their headers
  // What a person should know of the reading: texts that look like dates and stay texts.
  std::vector<std::string> notes;
};

// How a column's texts are taken for dates.
struct DateRule {
  // The kind a dictionary declares: every cell must then read as one; kNone: found from the
  // cells, when every one reads as a date of one form.
  Temporal declared = Temporal::kNone;
  DayOrder order = DayOrder::kUnknown;  // of numeric dates, where a dictionary gives it
  // A column declared categorical is looked at for dates too (texts of JSON records).
  bool inText = false;
};

struct CsvOptions {
  // The kind each column must have, by position; none: scale when every cell is a number.
  std::vector<std::optional<Column::Kind>> kinds;
  // The columns to read, by position; none: all. A column not read is neither kept nor judged
  // (its CsvColumn says nothing), which spares a chart's reading the columns it does not use.
  std::vector<bool> wanted;
  // By position; none: a column not declared categorical is a date column when its cells say so.
  std::vector<DateRule> dates;
  // ',' for CSV, '\t' for tab-separated files (quotes read alike).
  char separator = ',';
};

CsvRead ReadCsv(std::string_view text, const CsvOptions& options = {});

// The header row alone; false with "line 1: ..." in `error` when there is none.
bool ReadCsvHeader(std::string_view text, std::vector<std::string>* header, std::string* error,
                   char separator = ',');

}  // namespace kestgagv::data
