// Reads a CSV file (RFC 4180) into a case store in one pass, and tells what each column holds,
// so that a dictionary can be derived from the same pass.
#pragma once

#include <algorithm>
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
  // message that refuses the file where the column stays one of numbers (after "line N: ").
  std::string refusal;
  std::size_t refusalLine = 0;
  // The first integer too long for a number to keep exactly (beyond 2^53), and its line: such a
  // column is read as text, so that ids stay apart.
  std::string wideInteger;
  std::size_t wideIntegerLine = 0;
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
  // False: the cases are counted and judged but not kept (a dictionary's pass), so that the
  // reading holds the distinct texts only.
  bool keepCases = true;
};

// The bytes of a CSV text, given a stretch at a time, from any offset: a reader holds a few
// megabytes of a file, never the whole of it.
class CsvText {
 public:
  virtual ~CsvText() = default;
  // The bytes from `offset` on: at least `want` of them unless the text ends first, then all
  // that are left. The view holds until the next call. False with `error` on a read error.
  virtual bool Read(std::size_t offset, std::size_t want, std::string_view* bytes,
                    std::string* error) = 0;
  // The text's size in bytes, or about it: room is made for the cases it holds.
  virtual std::size_t Size() const = 0;
};

// A text in memory.
class CsvTextView : public CsvText {
 public:
  explicit CsvTextView(std::string_view text) : text_(text) {}
  bool Read(std::size_t offset, std::size_t, std::string_view* bytes, std::string*) override {
    *bytes = text_.substr(std::min(offset, text_.size()));
    return true;
  }
  std::size_t Size() const override { return text_.size(); }

 private:
  std::string_view text_;
};

// Reads the text in stretches of a few megabytes, each on both cores, keeping only the columns
// wanted: the memory is the columns read and their distinct texts, whatever the text's size.
CsvRead ReadCsv(CsvText& text, const CsvOptions& options = {});
CsvRead ReadCsv(std::string_view text, const CsvOptions& options = {});

// The header row alone; false with "line 1: ..." in `error` when there is none.
bool ReadCsvHeader(CsvText& text, std::vector<std::string>* header, std::string* error,
                   char separator = ',');
bool ReadCsvHeader(std::string_view text, std::vector<std::string>* header, std::string* error,
                   char separator = ',');

// What parts the cells of the text that `sample` begins: `preferred` where its first records
// have the same number of fields, more than one; else the one of comma, semicolon, tab and pipe
// that gives them the same number, the most; else `preferred`.
char SniffSeparator(std::string_view sample, char preferred);

}  // namespace kestgagv::data
