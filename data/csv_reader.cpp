#include "data/csv_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "data/numbers.h"
#include "host/text.h"

namespace kestgagv::data {

namespace {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Walks the records of a CSV text. Cells are views into the text, or into the walker's own
// buffers for the few cells that must be rewritten (doubled quotes, a lone carriage return).
class Records {
 public:
  explicit Records(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  std::size_t Line() const { return line_; }

  // The next record; false when a quoted field is left open.
  bool Next(std::vector<std::string_view>& cells) {
    cells.clear();
    used_ = 0;
    while (true) {
      bool endOfRecord = false;
      std::string_view cell;
      if (!Cell(&cell, &endOfRecord)) return false;
      cells.push_back(cell);
      if (endOfRecord) return true;
    }
  }

 private:
  std::string& Scratch() {
    if (used_ == scratch_.size()) scratch_.emplace_back();
    std::string& s = scratch_[used_++];
    s.clear();
    return s;
  }

  // Ends a record at "\n", "\r\n" or the end of the text; a lone "\r" is dropped from the cell.
  bool Cell(std::string_view* out, bool* endOfRecord) {
    const char* data = text_.data();
    const std::size_t n = text_.size();
    std::size_t i = pos_;
    if (i < n && data[i] == '"') return Quoted(out, endOfRecord);
    const std::size_t start = i;
    while (i < n) {
      const char c = data[i];
      if (c == ',' || c == '\n' || c == '\r') break;
      ++i;
    }
    if (i < n && data[i] == '\r' && !(i + 1 < n && data[i + 1] == '\n')) {
      std::string& s = Scratch();
      s.assign(data + start, i - start);
      pos_ = i;
      return Rest(s, out, endOfRecord);
    }
    *out = std::string_view(data + start, i - start);
    pos_ = i;
    Finish(endOfRecord);
    return true;
  }

  bool Quoted(std::string_view* out, bool* endOfRecord) {
    const char* data = text_.data();
    const std::size_t n = text_.size();
    std::size_t i = pos_ + 1;
    const std::size_t start = i;
    std::string* s = nullptr;
    while (true) {
      const void* q = std::memchr(data + i, '"', n - i);
      if (q == nullptr) {
        for (; i < n; ++i) line_ += data[i] == '\n';
        pos_ = n;
        return false;
      }
      const std::size_t at = static_cast<const char*>(q) - data;
      for (std::size_t k = i; k < at; ++k) line_ += data[k] == '\n';
      if (at + 1 < n && data[at + 1] == '"') {
        if (s == nullptr) {
          s = &Scratch();
          s->assign(data + start, at + 1 - start);
        } else {
          s->append(data + i, at + 1 - i);
        }
        i = at + 2;
        continue;
      }
      if (s != nullptr) s->append(data + i, at - i);
      i = at + 1;
      break;
    }
    pos_ = i;
    // Text after the closing quote belongs to the cell, as it is read elsewhere.
    if (pos_ < n && data[pos_] != ',' && data[pos_] != '\n' &&
        !(data[pos_] == '\r' && pos_ + 1 < n && data[pos_ + 1] == '\n')) {
      if (s == nullptr) {
        s = &Scratch();
        s->assign(data + start, i - 1 - start);
      }
      return Rest(*s, out, endOfRecord);
    }
    *out = s != nullptr ? std::string_view(*s) : std::string_view(data + start, i - 1 - start);
    Finish(endOfRecord);
    return true;
  }

  // The slow end of a cell: characters up to the separator, carriage returns dropped.
  bool Rest(std::string& s, std::string_view* out, bool* endOfRecord) {
    const char* data = text_.data();
    const std::size_t n = text_.size();
    while (pos_ < n) {
      const char c = data[pos_];
      if (c == ',' || c == '\n') break;
      if (c != '\r') s += c;
      ++pos_;
    }
    *out = s;
    Finish(endOfRecord);
    return true;
  }

  void Finish(bool* endOfRecord) {
    const std::size_t n = text_.size();
    if (pos_ >= n) {
      *endOfRecord = true;
      return;
    }
    if (text_[pos_] == ',') {
      ++pos_;
      *endOfRecord = false;
      return;
    }
    if (text_[pos_] == '\r') ++pos_;
    ++pos_;  // "\n"
    ++line_;
    *endOfRecord = true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::vector<std::string> scratch_;
  std::size_t used_ = 0;
};

// One column as it fills: numbers while every cell is one, else codes into interned texts.
struct Filling {
  std::optional<Column::Kind> declared;
  bool text = false;
  std::size_t switchedAt = 0;  // the first row held as text, for a column that turned
  std::vector<double> values;
  std::vector<std::uint32_t> codes;
  std::vector<std::string> levels;
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> index;
  std::uint32_t lastCode = kMissingCode;

  std::uint32_t Intern(std::string_view cell) {
    if (lastCode != kMissingCode && levels[lastCode] == cell) return lastCode;
    auto it = index.find(cell);
    if (it == index.end()) {
      it = index.emplace(std::string(cell), static_cast<std::uint32_t>(levels.size())).first;
      levels.emplace_back(cell);
    }
    return lastCode = it->second;
  }
};

bool IsBlankRecord(const std::vector<std::string_view>& cells) {
  return cells.size() == 1 && cells[0].empty();
}

std::string LineText(std::size_t line) {
  return "line " + std::to_string(line) + ": ";
}

}  // namespace

CsvRead ReadCsv(std::string_view text, const CsvOptions& options) {
  CsvRead result;
  auto fail = [&](std::string what) {
    result.ok = false;
    result.error = std::move(what);
    result.store = CaseStore{};
    return std::move(result);
  };
  Records records(text);
  std::vector<std::string_view> cells;
  if (records.AtEnd() || !records.Next(cells)) return fail("line 1: no header row");
  const std::size_t columns = cells.size();
  std::vector<Filling> fill(columns);
  for (std::size_t c = 0; c < columns; ++c) {
    CsvColumn info;
    info.header = std::string(cells[c]);
    result.columns.push_back(std::move(info));
    if (c < options.kinds.size()) fill[c].declared = options.kinds[c];
    fill[c].text = fill[c].declared == Column::Kind::kCategorical;
  }
  const bool keep = options.keepCases;
  if (keep) {
    // Room for every line at once: the columns take what they hold, not twice as much.
    const std::size_t lines =
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (Filling& f : fill) {
      if (f.text) {
        f.codes.reserve(lines);
      } else {
        f.values.reserve(lines);
      }
    }
  }
  std::size_t rows = 0;
  bool anyTurned = false;
  while (!records.AtEnd()) {
    const std::size_t line = records.Line();
    if (!records.Next(cells)) return fail(LineText(line) + "a quoted field is not closed");
    if (IsBlankRecord(cells)) continue;  // a blank line holds no case
    if (cells.size() != columns) {
      return fail(LineText(line) + std::to_string(cells.size()) + " fields where the header has " +
                  std::to_string(columns));
    }
    for (std::size_t c = 0; c < columns; ++c) {
      const std::string_view cell = cells[c];
      CsvColumn& info = result.columns[c];
      Filling& f = fill[c];
      if (cell.size() > info.width) info.width = std::max(info.width, Utf8Length(cell));
      if (cell.empty()) {
        if (keep) {
          if (f.text) {
            f.codes.push_back(kMissingCode);
          } else {
            f.values.push_back(std::nan(""));
          }
        }
        continue;
      }
      double v = 0;
      const bool number = info.numeric
                              ? (cell.find(',') == std::string_view::npos && ParseNumber(cell, &v))
                              : false;
      if (number) {
        const int d = DecimalsOf(cell);
        if (d > info.decimals) info.decimals = std::min(d, 16);
      } else if (info.numeric) {
        info.numeric = false;
        if (f.declared == Column::Kind::kScale) {
          return fail(LineText(line) + "column \"" + info.header + "\" is scale but holds \"" +
                      std::string(cell) + "\"");
        }
        if (!f.text) {
          f.text = true;
          f.switchedAt = rows;
          anyTurned = true;
          if (keep) {
            const std::size_t room = f.values.capacity();
            f.values = std::vector<double>();
            f.codes.reserve(room);
            f.codes.assign(rows, kMissingCode);
          }
        }
      }
      if (!keep) continue;
      if (f.text) {
        f.codes.push_back(f.Intern(cell));
      } else {
        f.values.push_back(v);
      }
    }
    ++rows;
  }
  // Columns that turned out to hold text take their earlier cells from a second walk.
  if (keep && anyTurned) {
    Records again(text);
    again.Next(cells);
    std::size_t row = 0;
    while (!again.AtEnd()) {
      again.Next(cells);
      if (IsBlankRecord(cells)) continue;
      for (std::size_t c = 0; c < columns; ++c) {
        Filling& f = fill[c];
        if (f.text && row < f.switchedAt && !cells[c].empty()) f.codes[row] = f.Intern(cells[c]);
      }
      ++row;
    }
  }
  result.store.SetRows(rows);
  for (std::size_t c = 0; c < columns; ++c) {
    Column col;
    col.name = result.columns[c].header;
    Filling& f = fill[c];
    if (f.text) {
      col.kind = Column::Kind::kCategorical;
      col.codes = std::move(f.codes);
      col.levels = std::move(f.levels);
      col.labels.resize(col.levels.size());
    } else {
      col.values = std::move(f.values);
    }
    result.store.Add(std::move(col));
  }
  result.ok = true;
  return result;
}

}  // namespace kestgagv::data
