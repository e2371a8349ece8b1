#include "data/csv_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <thread>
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
  explicit Records(std::string_view text, char separator = ',')
      : text_(text), separator_(separator) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }
  // A stretch of a text that begins at a record's start on line `line`.
  Records(std::string_view text, std::size_t line, char separator)
      : text_(text), separator_(separator), line_(line) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  std::size_t Position() const { return pos_; }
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

  // Ends a record at "\n", "\r\n", a lone "\r" (old Mac files) or the end of the text.
  bool Cell(std::string_view* out, bool* endOfRecord) {
    const char* data = text_.data();
    const std::size_t n = text_.size();
    std::size_t i = pos_;
    if (i < n && data[i] == '"') return Quoted(out, endOfRecord);
    const std::size_t start = i;
    while (i < n) {
      const char c = data[i];
      if (c == separator_ || c == '\n' || c == '\r') break;
      ++i;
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
    if (pos_ < n && data[pos_] != separator_ && data[pos_] != '\n' && data[pos_] != '\r') {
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

  // The slow end of a cell: characters up to the separator or the line's end.
  bool Rest(std::string& s, std::string_view* out, bool* endOfRecord) {
    const char* data = text_.data();
    const std::size_t n = text_.size();
    while (pos_ < n) {
      const char c = data[pos_];
      if (c == separator_ || c == '\n' || c == '\r') break;
      s += c;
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
    if (text_[pos_] == separator_) {
      ++pos_;
      *endOfRecord = false;
      return;
    }
    // "\n", "\r\n" or "\r".
    if (text_[pos_] == '\r' && pos_ + 1 < n && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
    *endOfRecord = true;
  }

  std::string_view text_;
  char separator_ = ',';
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  // A deque: cells already given out look into its strings, which must not move.
  std::deque<std::string> scratch_;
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
    // A key of a few values is found faster by looking at each than by hashing.
    if (levels.size() <= 16) {
      for (std::size_t l = 0; l < levels.size(); ++l) {
        if (levels[l] == cell) return lastCode = static_cast<std::uint32_t>(l);
      }
    }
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

// The cases of one stretch of records, which begins at a record's start.
struct Chunk {
  char separator = ',';
  std::vector<bool> wanted;
  std::vector<Filling> fill;
  std::vector<CsvColumn> info;  // numeric, decimals, width as seen in this stretch
  std::size_t rows = 0;
  std::string error;  // "line N: what", the line counted from `firstLine`
};

// About as many cases as the stretch holds, or more: from the length of its first records.
// Room reserved and never used costs address space only, no memory.
std::size_t RoomFor(std::string_view body) {
  const std::string_view sample = body.substr(0, std::size_t{1} << 16);
  const std::size_t lines =
      static_cast<std::size_t>(std::count(sample.begin(), sample.end(), '\n'));
  if (lines == 0 || sample.size() == body.size()) return lines + 1;
  return body.size() / (sample.size() / lines) * 5 / 4 + 64;
}

// `room`: the cases to make room for at once, or 0 to estimate it from this stretch.
void ParseChunk(std::string_view body, std::size_t firstLine, std::size_t room, Chunk& chunk) {
  const std::size_t columns = chunk.fill.size();
  auto fail = [&](std::string what) { chunk.error = std::move(what); };
  Records records(body, firstLine, chunk.separator);
  std::vector<std::string_view> cells;
  {
    // Room for every line at once: the columns take what they hold, not twice as much.
    const std::size_t lines = room > 0 ? room : RoomFor(body);
    for (std::size_t c = 0; c < columns; ++c) {
      Filling& f = chunk.fill[c];
      if (!chunk.wanted[c]) continue;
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
      if (!chunk.wanted[c]) continue;
      const std::string_view cell = cells[c];
      CsvColumn& info = chunk.info[c];
      Filling& f = chunk.fill[c];
      if (cell.size() > info.width) info.width = std::max(info.width, Utf8Length(cell));
      if (cell.empty()) {
        if (f.text) {
          f.codes.push_back(kMissingCode);
        } else {
          f.values.push_back(std::nan(""));
        }
        continue;
      }
      double v = 0;
      NumberRead read = NumberRead::kNotNumber;
      if (info.numeric && cell.find(',') == std::string_view::npos) read = ReadNumber(cell, &v);
      if (!f.text && read != NumberRead::kNumber && read != NumberRead::kNotNumber) {
        // A word for a missing value, or a number no statistic can take: the column stays
        // one of numbers, the first kept for a note, the second for a refusal.
        if (read == NumberRead::kMissing) {
          auto word = std::find_if(info.missingWords.begin(), info.missingWords.end(),
                                   [&](const auto& w) { return w.first == cell; });
          if (word == info.missingWords.end()) {
            info.missingWords.emplace_back(std::string(cell), 0);
            word = info.missingWords.end() - 1;
          }
          ++word->second;
        } else {
          const std::string why = read == NumberRead::kInfinite ? "which is no finite number"
                                                                : "which is too large for a number";
          const std::string refusal = LineText(line) + "column " + ShownText(info.header) +
                                      " holds " + ShownText(cell) + ", " + why;
          if (f.declared == Column::Kind::kScale) return fail(refusal);
          if (info.refusal.empty()) info.refusal = refusal;
        }
        f.values.push_back(std::nan(""));
        continue;
      }
      const bool number = read == NumberRead::kNumber;
      if (number) {
        const int d = DecimalsOf(cell);
        if (d > info.decimals) info.decimals = std::min(d, 16);
      } else if (info.numeric) {
        info.numeric = false;
        if (f.declared == Column::Kind::kScale) {
          return fail(LineText(line) + "column " + ShownText(info.header) + " is scale but holds " +
                      ShownText(cell));
        }
        if (!f.text) {
          f.text = true;
          f.switchedAt = rows;
          anyTurned = true;
          const std::size_t held = f.values.capacity();
          f.values = std::vector<double>();
          f.codes.reserve(held);
          f.codes.assign(rows, kMissingCode);
        }
      }
      if (f.text) {
        f.codes.push_back(f.Intern(cell));
      } else {
        f.values.push_back(v);
      }
    }
    ++rows;
  }
  // Columns that turned out to hold text take their earlier cells from a second walk.
  if (anyTurned) {
    Records again(body, firstLine, chunk.separator);
    std::size_t row = 0;
    while (!again.AtEnd()) {
      again.Next(cells);
      if (IsBlankRecord(cells)) continue;
      for (std::size_t c = 0; c < columns; ++c) {
        Filling& f = chunk.fill[c];
        if (chunk.wanted[c] && f.text && row < f.switchedAt && !cells[c].empty())
          f.codes[row] = f.Intern(cells[c]);
      }
      ++row;
    }
  }
  chunk.rows = rows;
}

// Joins the second stretch onto the first; false when a column holds numbers in one and text
// in the other, whose numbers' texts are gone.
bool Join(Chunk& a, Chunk& b) {
  for (std::size_t c = 0; c < a.fill.size(); ++c) {
    if (!a.wanted[c]) continue;
    Filling& fa = a.fill[c];
    Filling& fb = b.fill[c];
    if (fa.text != fb.text) return false;
    a.info[c].numeric = a.info[c].numeric && b.info[c].numeric;
    if (a.info[c].refusal.empty()) a.info[c].refusal = b.info[c].refusal;
    for (const auto& [word, count] : b.info[c].missingWords) {
      auto it = std::find_if(a.info[c].missingWords.begin(), a.info[c].missingWords.end(),
                             [&](const auto& w) { return w.first == word; });
      if (it == a.info[c].missingWords.end()) {
        a.info[c].missingWords.emplace_back(word, count);
      } else {
        it->second += count;
      }
    }
    a.info[c].decimals = std::max(a.info[c].decimals, b.info[c].decimals);
    a.info[c].width = std::max(a.info[c].width, b.info[c].width);
    if (!fa.text) {
      fa.values.insert(fa.values.end(), fb.values.begin(), fb.values.end());
      continue;
    }
    std::vector<std::uint32_t> remap(fb.levels.size());
    for (std::size_t l = 0; l < fb.levels.size(); ++l) remap[l] = fa.Intern(fb.levels[l]);
    fa.codes.reserve(fa.codes.size() + fb.codes.size());
    for (std::uint32_t code : fb.codes) {
      fa.codes.push_back(code == kMissingCode ? kMissingCode : remap[code]);
    }
  }
  a.rows += b.rows;
  return true;
}

// The line a case's record begins on, for a message about one of its cells.
std::size_t LineOfRow(std::string_view body, std::size_t firstLine, char separator,
                      std::size_t row) {
  Records records(body, firstLine, separator);
  std::vector<std::string_view> cells;
  for (std::size_t r = 0; !records.AtEnd();) {
    const std::size_t line = records.Line();
    if (!records.Next(cells)) break;
    if (IsBlankRecord(cells)) continue;
    if (r++ == row) return line;
  }
  return firstLine;
}

// Stretches smaller than this are read on one core: a thread would cost more than it saves.
constexpr std::size_t kParallelBytes = std::size_t{4} << 20;

}  // namespace

bool ReadCsvHeader(std::string_view text, std::vector<std::string>* header, std::string* error,
                   char separator) {
  Records records(text, separator);
  std::vector<std::string_view> cells;
  if (records.AtEnd() || !records.Next(cells)) {
    *error = "line 1: no header row";
    return false;
  }
  header->assign(cells.begin(), cells.end());
  return true;
}

CsvRead ReadCsv(std::string_view text, const CsvOptions& options) {
  CsvRead result;
  auto fail = [&](std::string what) {
    result.ok = false;
    result.error = std::move(what);
    result.store = CaseStore{};
    return std::move(result);
  };
  Records records(text, options.separator);
  std::vector<std::string_view> cells;
  if (records.AtEnd() || !records.Next(cells)) return fail("line 1: no header row");
  const std::size_t columns = cells.size();
  Chunk first;
  first.separator = options.separator;
  first.fill.resize(columns);
  first.wanted = options.wanted;
  first.wanted.resize(columns, options.wanted.empty());
  for (std::size_t c = 0; c < columns; ++c) {
    CsvColumn info;
    info.header = std::string(cells[c]);
    first.info.push_back(info);
    if (c < options.kinds.size()) first.fill[c].declared = options.kinds[c];
    // Dates are read as texts first: their distinct texts are then read once each.
    if (c < options.dates.size() && options.dates[c].declared != Temporal::kNone) {
      first.fill[c].declared = Column::Kind::kCategorical;
    }
    first.fill[c].text = first.fill[c].declared == Column::Kind::kCategorical;
  }
  const std::string_view body = text.substr(records.Position());
  const std::size_t bodyLine = records.Line();
  bool done = false;
  // Two cores read two halves, split at a line end. The split is sound when the first half
  // ends outside any quoted field, as it then ends where a record ends; otherwise, or when the
  // halves disagree about a column, the text is read again on one core.
  if (body.size() >= kParallelBytes && std::thread::hardware_concurrency() > 1) {
    const std::size_t split = body.find('\n', body.size() / 2);
    if (split != std::string_view::npos && split + 1 < body.size()) {
      Chunk second;
      second.separator = options.separator;
      second.wanted = first.wanted;
      second.fill.resize(columns);
      second.info = first.info;
      for (std::size_t c = 0; c < columns; ++c) {
        second.fill[c].declared = first.fill[c].declared;
        second.fill[c].text = first.fill[c].text;
      }
      Chunk firstCopy = first;
      // The first half makes room for all, so that the second joins it without a copy of both.
      const std::size_t all = RoomFor(body);
      std::thread other([&] { ParseChunk(body.substr(split + 1), 0, 0, second); });
      ParseChunk(body.substr(0, split + 1), bodyLine, all, firstCopy);
      other.join();
      if (firstCopy.error.empty() && second.error.empty() && Join(firstCopy, second)) {
        first = std::move(firstCopy);
        done = true;
      }
    }
  }
  if (!done) {
    ParseChunk(body, bodyLine, 0, first);
    if (!first.error.empty()) return fail(first.error);
  }
  result.columns = std::move(first.info);
  result.store.SetRows(first.rows);
  for (std::size_t c = 0; c < columns; ++c) {
    if (!first.wanted[c]) continue;
    Column col;
    col.name = result.columns[c].header;
    Filling& f = first.fill[c];
    if (!f.text && !result.columns[c].refusal.empty()) return fail(result.columns[c].refusal);
    if (!f.text && !result.columns[c].missingWords.empty()) {
      std::size_t all = 0;
      std::string words;
      for (const auto& [word, count] : result.columns[c].missingWords) {
        all += count;
        words += (words.empty() ? "" : ", ") + ShownText(word) + " " + std::to_string(count);
      }
      result.notes.push_back("column " + ShownText(result.columns[c].header) + " holds " +
                             std::to_string(all) + (all == 1 ? " cell" : " cells") +
                             " read as missing values (" + words + ")");
    }
    const DateRule rule = c < options.dates.size() ? options.dates[c] : DateRule{};
    const bool declaredText =
        c < options.kinds.size() && options.kinds[c] == Column::Kind::kCategorical && !rule.inText;
    if (f.text && (rule.declared != Temporal::kNone || !declaredText)) {
      TemporalColumn dates = ReadTemporal(f.levels, rule.declared, rule.order);
      const std::string& header = result.columns[c].header;
      if (dates.refused) {
        const auto at = std::find(f.codes.begin(), f.codes.end(), *dates.refused);
        return fail(LineText(LineOfRow(body, bodyLine, options.separator,
                                       static_cast<std::size_t>(at - f.codes.begin()))) +
                    "column " + ShownText(header) + " holds " +
                    ShownText(f.levels[*dates.refused]) + ", which " + dates.refusal);
      }
      if (!dates.note.empty())
        result.notes.push_back("column " + ShownText(header) + " " + dates.note);
      if (dates.kind != Temporal::kNone) {
        f.text = false;
        f.values.resize(f.codes.size());
        for (std::size_t r = 0; r < f.codes.size(); ++r) {
          const std::uint32_t code = f.codes[r];
          f.values[r] = code == kMissingCode ? std::nan("") : dates.seconds[code];
        }
        f.codes = std::vector<std::uint32_t>();
        col.temporal = dates.kind;
        result.columns[c].temporal = dates.kind;
        result.columns[c].numeric = true;
        // Fractions of a second, for the format: the digits after a time's point.
        int decimals = 0;
        for (const std::string& text : f.levels) {
          const std::size_t colon = text.rfind(':');
          if (colon != std::string::npos)
            decimals = std::max(decimals, DecimalsOf(text.substr(colon)));
        }
        result.columns[c].decimals = std::min(decimals, 6);
      }
    }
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
