#include "data/csv_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <new>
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

  // Why the text cannot be read as records (a stray quote), or "".
  const std::string& Fault() const { return fault_; }

  // The next record; false when a quoted field is left open, or at a fault.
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
    bool found = false;
    if constexpr (std::endian::native == std::endian::little) {
      // Eight bytes at a time: the lowest byte that is a separator or a line end.
      constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
      const std::uint64_t sep = kOnes * static_cast<unsigned char>(separator_);
      auto zero = [](std::uint64_t y) { return (y - kOnes) & ~y & kHigh; };
      while (i + 8 <= n) {
        std::uint64_t x = 0;
        std::memcpy(&x, data + i, 8);
        const std::uint64_t stop =
            zero(x ^ sep) | zero(x ^ (kOnes * '\n')) | zero(x ^ (kOnes * '\r'));
        if (stop != 0) {
          i += static_cast<std::size_t>(std::countr_zero(stop)) / 8;
          found = true;
          break;
        }
        i += 8;
      }
    }
    while (!found && i < n) {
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
    const std::size_t start = i, opened = line_;
    std::string* s = nullptr;
    while (true) {
      const void* q = std::memchr(data + i, '"', n - i);
      if (q == nullptr) {
        line_ += Breaks(i, n);
        pos_ = n;
        return false;
      }
      const std::size_t at = static_cast<const char*>(q) - data;
      line_ += Breaks(i, at);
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
    // Text after the closing quote belongs to the cell, as it is read elsewhere; but a quoted
    // field that ran over lines into text is a quote without its pair, which swallowed the
    // records between (refused, where it was read silently as fewer cases).
    if (pos_ < n && data[pos_] != separator_ && data[pos_] != '\n' && data[pos_] != '\r') {
      if (line_ != opened) {
        fault_ = "line " + std::to_string(opened) + ": a quote opens a field that runs to line " +
                 std::to_string(line_) + " and on into text there: a quote without its pair?";
        return false;
      }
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

  // The line ends among bytes [from, to) of a quoted field, as an editor counts them: "\n",
  // "\r\n" and a lone "\r" each end one line.
  std::size_t Breaks(std::size_t from, std::size_t to) const {
    const char* data = text_.data();
    std::size_t lines = 0;
    for (std::size_t k = from; k < to; ++k) {
      lines +=
          data[k] == '\n' || (data[k] == '\r' && (k + 1 >= text_.size() || data[k + 1] != '\n'));
    }
    return lines;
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
  std::string fault_;
};

// One column as it fills: numbers while every cell is one, else codes into interned texts.
struct Filling {
  std::optional<Column::Kind> declared;
  bool text = false;
  bool anyCell = false;  // a cell that is not empty has been read
  CaseDoubles values;
  CaseCodes codes;
  std::vector<std::string> levels;
  std::vector<std::uint64_t> heads;  // each level's Head()
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> index;
  std::uint32_t lastCode = kMissingCode;
  // Of a stretch's second half: each of its levels' code in the whole, found as its cases are
  // joined on (kMissingCode until then), so that the levels keep their order of appearance.
  std::vector<std::uint32_t> joined;

  // A text's length and first seven bytes in one word: texts of up to seven bytes are equal
  // when their heads are, longer ones are compared further only when their heads agree.
  static std::uint64_t Head(std::string_view text) {
    std::uint64_t head = 0;
    std::memcpy(&head, text.data(), std::min<std::size_t>(text.size(), 7));
    return head | std::uint64_t{std::min<std::size_t>(text.size(), 255)} << 56;
  }
  bool Is(std::uint32_t code, std::uint64_t head, std::string_view cell) const {
    return heads[code] == head && (cell.size() <= 7 || levels[code] == cell);
  }

  // A key of few values is found by its head in a small table of its own, without hashing
  // the text: code + 1 a slot, 0 where empty; used while the key has fewer than kFew values.
  static constexpr std::size_t kFew = 32;
  std::array<std::uint32_t, 2 * kFew> few{};
  static std::size_t Slot(std::uint64_t head) { return (head * 0x9E3779B97F4A7C15ull) >> 58; }

  std::uint32_t Intern(std::string_view cell) {
    const std::uint64_t head = Head(cell);
    if (lastCode != kMissingCode && Is(lastCode, head, cell)) return lastCode;
    if (levels.size() < kFew) {
      for (std::size_t s = Slot(head); few[s] != 0; s = (s + 1) % few.size()) {
        if (Is(few[s] - 1, head, cell)) return lastCode = few[s] - 1;
      }
    }
    auto it = index.find(cell);
    if (it == index.end()) {
      const auto code = static_cast<std::uint32_t>(levels.size());
      it = index.emplace(std::string(cell), code).first;
      levels.emplace_back(cell);
      heads.push_back(head);
      if (code < kFew) {
        std::size_t s = Slot(head);
        while (few[s] != 0) s = (s + 1) % few.size();
        few[s] = code + 1;
      }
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

// What a text with a byte that is not UTF-8 is told: the byte, where, and what to do.
std::string NotUtf8(std::string_view text, std::size_t at) {
  char byte[8];
  std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[at]));
  return " holds the byte " + std::string(byte) + " (at its byte " + std::to_string(at + 1) +
         "), which is not UTF-8: the file must be saved as UTF-8, or its encoding given "
         "(--encoding latin1, windows-1252 ...)";
}

// The cases read so far, or those of a stretch's second half.
struct Chunk {
  char separator = ',';
  bool keep = true;  // the cases are kept, not only judged
  std::vector<bool> wanted;
  std::vector<Filling> fill;
  std::vector<CsvColumn> info;  // numeric, decimals, width as seen
  std::size_t rows = 0;
  // Of the last stretch read: the bytes read as whole records and the line after them.
  std::size_t consumed = 0;
  std::size_t endLine = 0;
  // Columns read as numbers before a text came: their earlier cells must be read again.
  std::vector<std::size_t> turned;
  std::string error;  // "line N: what"
  std::vector<std::string_view> cells;
};

// About as many cases as `total` bytes hold, or more, from the length of the stretch's first
// records. Room reserved and never used costs address space only, no memory.
std::size_t RoomFor(std::string_view stretch, std::size_t total) {
  const std::string_view sample = stretch.substr(0, std::size_t{1} << 16);
  const std::size_t lines =
      static_cast<std::size_t>(std::count(sample.begin(), sample.end(), '\n'));
  if (lines == 0 || sample.size() >= total) return lines + 1;
  return total / (sample.size() / lines) * 5 / 4 + 64;
}

void Reserve(Chunk& chunk, std::size_t rows) {
  if (!chunk.keep) return;
  for (std::size_t c = 0; c < chunk.fill.size(); ++c) {
    if (!chunk.wanted[c]) continue;
    Filling& f = chunk.fill[c];
    if (f.text) {
      f.codes.reserve(rows);
    } else {
      f.values.reserve(rows);
    }
  }
}

// Reads the records of a stretch onto the chunk. `last`: the stretch ends the text, else a
// record left open at its end is left for the next stretch. `atStart`: the chunk holds every
// case before the stretch, so a column whose cells were all empty can turn to text in place.
void ParseChunk(std::string_view body, std::size_t firstLine, bool last, bool atStart,
                Chunk& chunk) {
  const std::size_t columns = chunk.fill.size();
  auto fail = [&](std::string what) { chunk.error = std::move(what); };
  Records records(body, firstLine, chunk.separator);
  std::vector<std::string_view>& cells = chunk.cells;
  bool keep = chunk.keep;
  while (!records.AtEnd()) {
    const std::size_t line = records.Line();
    const std::size_t start = records.Position();
    if (!records.Next(cells)) {
      if (!records.Fault().empty()) return fail(records.Fault());
      if (last) return fail(LineText(line) + "a quoted field is not closed");
      chunk.consumed = start;
      chunk.endLine = line;
      return;
    }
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
        if (!keep) continue;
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
      if (read == NumberRead::kNumber && f.declared != Column::Kind::kScale &&
          IsWideInteger(cell, v)) {
        read = NumberRead::kNotNumber;  // two ids must not become one number
        if (info.wideInteger.empty()) {
          info.wideInteger = std::string(cell);
          info.wideIntegerLine = line;
        }
      }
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
          const std::string refusal =
              "column " + ShownText(info.header) + " holds " + ShownText(cell) + ", " + why;
          if (f.declared == Column::Kind::kScale) return fail(LineText(line) + refusal);
          if (info.refusal.empty()) {
            info.refusal = refusal;
            info.refusalLine = line;
          }
        }
        f.anyCell = true;
        if (keep) f.values.push_back(std::nan(""));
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
          if (!atStart || f.anyCell) {
            // The texts of its earlier numbers are gone: the reading starts again with the
            // column as text, and what this stretch keeps no longer matters.
            chunk.turned.push_back(c);
            keep = false;
          } else if (keep) {
            const std::size_t held = f.values.capacity(), rows = f.values.size();
            f.values = CaseDoubles();
            f.codes.reserve(held);
            f.codes.assign(rows, kMissingCode);
          }
        }
      }
      f.anyCell = true;
      if (f.text) {
        const std::size_t known = f.levels.size();
        const std::uint32_t code = f.Intern(cell);
        // Each distinct text is looked at once, as it first comes: bytes that are not UTF-8
        // would be written into no chart, no cache and no page (they stopped the program).
        if (f.levels.size() != known) {
          if (const std::size_t bad = FirstNonUtf8(cell); bad != std::string_view::npos) {
            return fail(LineText(line) + "column " + ShownText(info.header) + NotUtf8(cell, bad));
          }
        }
        if (keep) f.codes.push_back(code);
      } else if (keep) {
        f.values.push_back(v);
      }
    }
    ++chunk.rows;
  }
  chunk.consumed = records.Position();
  chunk.endLine = records.Line();
}

// What a chunk held before a stretch, to go back to when the stretch is read again.
struct Mark {
  std::size_t rows = 0;
  std::vector<CsvColumn> info;
  std::vector<std::pair<bool, bool>> states;  // text, anyCell
};

Mark MarkOf(const Chunk& chunk) {
  Mark mark{chunk.rows, chunk.info, {}};
  for (const Filling& f : chunk.fill) mark.states.emplace_back(f.text, f.anyCell);
  return mark;
}

void Rollback(Chunk& chunk, const Mark& mark) {
  chunk.rows = mark.rows;
  chunk.info = mark.info;
  chunk.error.clear();
  chunk.turned.clear();
  for (std::size_t c = 0; c < chunk.fill.size(); ++c) {
    Filling& f = chunk.fill[c];
    std::tie(f.text, f.anyCell) = mark.states[c];
    if (!chunk.keep || !chunk.wanted[c]) continue;
    if (f.text) {
      f.codes.resize(std::min(f.codes.size(), mark.rows));
    } else {
      f.codes.clear();
      f.values.resize(std::min(f.values.size(), mark.rows));
    }
  }
}

// Readies the second half's chunk for a stretch: as the whole stands, without cases; its
// levels stay, with the codes they were joined under.
void Ready(Chunk& second, const Chunk& all) {
  second.rows = 0;
  second.error.clear();
  second.turned.clear();
  for (std::size_t c = 0; c < all.fill.size(); ++c) {
    Filling& f = second.fill[c];
    if (f.text != all.fill[c].text) {
      f = Filling{};
      f.declared = all.fill[c].declared;
      f.text = all.fill[c].text;
    }
    f.anyCell = true;
    f.values.clear();
    f.codes.clear();
    second.info[c] = CsvColumn{};
    second.info[c].header = all.info[c].header;
  }
}

// Joins the second half's cases onto the whole; its lines, counted from 0, follow `lines`.
void Append(Chunk& a, Chunk& b, std::size_t lines) {
  for (std::size_t c = 0; c < a.fill.size(); ++c) {
    if (!a.wanted[c]) continue;
    Filling& fa = a.fill[c];
    Filling& fb = b.fill[c];
    CsvColumn& ia = a.info[c];
    const CsvColumn& ib = b.info[c];
    ia.numeric = ia.numeric && ib.numeric;
    if (ia.refusal.empty() && !ib.refusal.empty()) {
      ia.refusal = ib.refusal;
      ia.refusalLine = ib.refusalLine + lines;
    }
    if (ia.wideInteger.empty() && !ib.wideInteger.empty()) {
      ia.wideInteger = ib.wideInteger;
      ia.wideIntegerLine = ib.wideIntegerLine + lines;
    }
    for (const auto& missing : b.info[c].missingWords) {
      auto it = std::find_if(a.info[c].missingWords.begin(), a.info[c].missingWords.end(),
                             [&](const auto& w) { return w.first == missing.first; });
      if (it == a.info[c].missingWords.end()) {
        a.info[c].missingWords.push_back(missing);
      } else {
        it->second += missing.second;
      }
    }
    a.info[c].decimals = std::max(a.info[c].decimals, b.info[c].decimals);
    a.info[c].width = std::max(a.info[c].width, b.info[c].width);
    if (!fa.text) {
      fa.values.insert(fa.values.end(), fb.values.begin(), fb.values.end());
      continue;
    }
    fb.joined.resize(fb.levels.size(), kMissingCode);
    if (!a.keep) {
      // No codes to follow: the distinct texts are what the reading keeps.
      for (std::size_t l = 0; l < fb.levels.size(); ++l) {
        if (fb.joined[l] == kMissingCode) fb.joined[l] = fa.Intern(fb.levels[l]);
      }
      continue;
    }
    for (std::uint32_t code : fb.codes) {
      if (code != kMissingCode) {
        std::uint32_t& to = fb.joined[code];
        if (to == kMissingCode) to = fa.Intern(fb.levels[code]);
        code = to;
      }
      fa.codes.push_back(code);
    }
  }
  a.rows += b.rows;
}

// Stretches smaller than this are read on one core: a thread would cost more than it saves.
constexpr std::size_t kParallelBytes = std::size_t{4} << 20;
// What a stretch holds: its two halves are read at once.
constexpr std::size_t kStretchBytes = std::size_t{8} << 20;
// The first stretch: small, so that the columns' kinds are known before the halves part.
constexpr std::size_t kFirstStretchBytes = std::size_t{64} << 10;

// Where the last whole line of `text` ends: its last "\n", or a lone "\r" (old spreadsheets'
// files have no other line end) whose next byte is known not to be "\n"; npos when none.
std::size_t LastLineEnd(std::string_view text) {
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == '\n') return i;
    if (text[i] == '\r' && i + 1 < text.size()) return i;
  }
  return std::string_view::npos;
}

// The bytes from `offset` that end where a record can end (after a line end); `last` when they
// run to the text's end. Grows `want` past a record longer than it.
bool NextStretch(CsvText& text, std::size_t offset, std::size_t& want, std::string_view* stretch,
                 bool* last, std::string* error) {
  while (true) {
    std::string_view got;
    if (!text.Read(offset, want, &got, error)) return false;
    *last = got.size() < want;
    if (got.size() > want) got = got.substr(0, want);  // a text in memory gives all it has
    const std::size_t cut = *last ? got.size() : LastLineEnd(got);
    if (cut != std::string_view::npos) {
      *stretch = got.substr(0, *last ? cut : cut + 1);
      return true;
    }
    want *= 2;  // one line longer than a stretch
  }
}

// The header: its cells, and the offset and line where the cases begin.
bool ReadHeaderAt(CsvText& text, char separator, std::vector<std::string>* header, std::size_t* end,
                  std::size_t* line, std::string* error) {
  for (std::size_t want = kFirstStretchBytes;; want *= 2) {
    std::string_view got;
    if (!text.Read(0, want, &got, error)) return false;
    const bool last = got.size() < want;
    Records records(got, separator);
    std::vector<std::string_view> cells;
    bool read = !records.AtEnd() && records.Next(cells);
    // Blank lines above the header (as some exports write them) hold nothing.
    while (read && IsBlankRecord(cells) && !records.AtEnd()) read = records.Next(cells);
    if (read && IsBlankRecord(cells)) read = false;
    // A record cut by the stretch's end might go on: it is whole once something follows it.
    if (read && (last || records.Position() < got.size())) {
      for (std::size_t c = 0; c < cells.size(); ++c) {
        if (const std::size_t bad = FirstNonUtf8(cells[c]); bad != std::string_view::npos) {
          *error = "line 1: the header's column " + std::to_string(c + 1) + NotUtf8(cells[c], bad);
          return false;
        }
      }
      header->assign(cells.begin(), cells.end());
      *end = records.Position();
      *line = records.Line();
      return true;
    }
    if (last) {
      *error = "line 1: no header row";
      return false;
    }
  }
}

// The line of the first record whose cell in `column` is `value`, for a message about it.
std::size_t LineOfCell(CsvText& text, std::size_t offset, std::size_t line, char separator,
                       std::size_t column, std::string_view value) {
  std::vector<std::string_view> cells;
  std::string error;
  for (std::size_t want = kStretchBytes;;) {
    std::string_view stretch;
    bool last = false;
    if (!NextStretch(text, offset, want, &stretch, &last, &error)) return line;
    Records records(stretch, line, separator);
    std::size_t consumed = 0, next = line;  // whole records read, and the line after them
    while (!records.AtEnd()) {
      const std::size_t at = records.Line();
      if (!records.Next(cells)) break;
      if (!IsBlankRecord(cells) && column < cells.size() && cells[column] == value) return at;
      consumed = records.Position();
      next = records.Line();
    }
    if (last) return line;
    if (consumed == 0) {
      want *= 2;
      continue;
    }
    line = next;
    offset += consumed;
    want = kStretchBytes;
  }
}

}  // namespace

bool ReadCsvHeader(CsvText& text, std::vector<std::string>* header, std::string* error,
                   char separator) {
  std::size_t end = 0, line = 0;
  return ReadHeaderAt(text, separator, header, &end, &line, error);
}

bool ReadCsvHeader(std::string_view text, std::vector<std::string>* header, std::string* error,
                   char separator) {
  CsvTextView view(text);
  return ReadCsvHeader(view, header, error, separator);
}

char SniffSeparator(std::string_view sample, char preferred) {
  // The records of its first 64 KB, a record cut by the end left out.
  if (sample.size() > (std::size_t{1} << 16)) {
    sample = sample.substr(0, std::size_t{1} << 16);
    if (const std::size_t end = sample.rfind('\n'); end != std::string_view::npos) {
      sample = sample.substr(0, end + 1);
    }
  }
  auto fields = [&](char separator) -> std::size_t {
    Records records(sample, separator);
    std::vector<std::string_view> cells;
    std::size_t count = 0, seen = 0;
    while (!records.AtEnd() && seen < 100) {
      if (!records.Next(cells)) break;
      if (IsBlankRecord(cells)) continue;
      if (seen++ == 0) {
        count = cells.size();
      } else if (cells.size() != count) {
        return 0;
      }
    }
    return seen > 0 && count > 1 ? count : 0;
  };
  if (fields(preferred) > 0) return preferred;
  char best = preferred;
  std::size_t most = 0;
  for (const char c : {',', ';', '\t', '|'}) {
    if (c == preferred) continue;
    const std::size_t n = fields(c);
    if (n > most) {
      most = n;
      best = c;
    }
  }
  return best;
}

CsvRead ReadCsv(std::string_view text, const CsvOptions& options) {
  CsvTextView view(text);
  return ReadCsv(view, options);
}

CsvRead ReadCsv(CsvText& text, const CsvOptions& options) {
  CsvRead result;
  auto fail = [&](std::string what) {
    result.ok = false;
    result.error = std::move(what);
    result.store = CaseStore{};
    return std::move(result);
  };
  std::vector<std::string> header;
  std::size_t bodyOffset = 0, bodyLine = 1;
  std::string error;
  if (!ReadHeaderAt(text, options.separator, &header, &bodyOffset, &bodyLine, &error))
    return fail(error);
  const std::size_t columns = header.size();
  std::vector<bool> wanted = options.wanted;
  wanted.resize(columns, options.wanted.empty());
  std::vector<bool> asText(columns, false);  // found to hold text after numbers
  auto fresh = [&] {
    Chunk chunk;
    chunk.separator = options.separator;
    chunk.keep = options.keepCases;
    chunk.wanted = wanted;
    chunk.fill.resize(columns);
    for (std::size_t c = 0; c < columns; ++c) {
      CsvColumn info;
      info.header = header[c];
      chunk.info.push_back(info);
      Filling& f = chunk.fill[c];
      if (c < options.kinds.size()) f.declared = options.kinds[c];
      // Dates are read as texts first: their distinct texts are then read once each.
      if (c < options.dates.size() && options.dates[c].declared != Temporal::kNone) {
        f.declared = Column::Kind::kCategorical;
      }
      f.text = f.declared == Column::Kind::kCategorical || asText[c];
    }
    return chunk;
  };
  Chunk all = fresh(), second = fresh();
  const bool twoCores = std::thread::hardware_concurrency() > 1;
  std::size_t offset = bodyOffset, line = bodyLine, want = kFirstStretchBytes;
  bool roomMade = false, secondRoomMade = false;
  while (true) {
    std::string_view stretch;
    bool last = false;
    if (!NextStretch(text, offset, want, &stretch, &last, &error)) return fail(error);
    if (stretch.empty()) break;
    if (!roomMade) {
      // Room for every case at once: the columns take what they hold, not twice as much.
      Reserve(all, RoomFor(stretch, text.Size() - std::min(bodyOffset, text.Size())));
      roomMade = true;
    }
    const bool atStart = offset == bodyOffset;
    bool done = false;
    // Two cores read two halves, split at a line end. The split is sound when the first half
    // ends outside any quoted field, as it then ends where a record ends; otherwise, or when
    // the second half finds a column of another kind, the stretch is read again on one core.
    const std::size_t split = stretch.size() >= kParallelBytes && twoCores
                                  ? stretch.find('\n', stretch.size() / 2)
                                  : std::string_view::npos;
    if (split != std::string_view::npos && split + 1 < stretch.size()) {
      const Mark mark = MarkOf(all);
      Ready(second, all);
      if (!secondRoomMade) {
        Reserve(second, RoomFor(stretch, stretch.size()) / 2 + 64);
        secondRoomMade = true;
      }
      const std::string_view tail = stretch.substr(split + 1);
      std::thread other([&] {
        // Memory that runs out on this thread is met again on the first, which says so.
        try {
          ParseChunk(tail, 0, last, false, second);
        } catch (const std::bad_alloc&) {
          second.error = "out of memory";
        }
      });
      ParseChunk(stretch.substr(0, split + 1), line, false, atStart, all);
      other.join();
      if (all.error.empty() && all.turned.empty() && all.consumed == split + 1 &&
          second.error.empty() && second.turned.empty()) {
        const std::size_t firstLines = all.endLine;
        Append(all, second, firstLines);
        all.consumed = split + 1 + second.consumed;
        all.endLine = firstLines + second.endLine;  // the second half counted from 0
        done = true;
      } else {
        Rollback(all, mark);
      }
    }
    if (!done) ParseChunk(stretch, line, last, atStart, all);
    if (!all.error.empty()) return fail(all.error);
    if (!all.turned.empty()) {
      for (std::size_t c : all.turned) asText[c] = true;
      all = fresh();
      second = fresh();
      roomMade = secondRoomMade = false;
      offset = bodyOffset;
      line = bodyLine;
      want = kFirstStretchBytes;
      continue;
    }
    if (last) break;
    if (all.consumed == 0) {
      want *= 2;  // a quoted field runs past the stretch
      continue;
    }
    offset += all.consumed;
    line = all.endLine;
    want = kStretchBytes;
  }
  result.columns = std::move(all.info);
  result.store.SetRows(all.rows);
  for (std::size_t c = 0; c < columns; ++c) {
    if (!all.wanted[c]) continue;
    Column col;
    col.name = result.columns[c].header;
    Filling& f = all.fill[c];
    if (!f.text && !result.columns[c].refusal.empty()) {
      return fail(LineText(result.columns[c].refusalLine) + result.columns[c].refusal);
    }
    if (!f.text && !result.columns[c].missingWords.empty()) {
      std::size_t count = 0;
      std::string words;
      for (const auto& [word, n] : result.columns[c].missingWords) {
        count += n;
        words += (words.empty() ? "" : ", ") + ShownText(word) + " " + std::to_string(n);
      }
      result.notes.push_back("column " + ShownText(result.columns[c].header) + " holds " +
                             std::to_string(count) + (count == 1 ? " cell" : " cells") +
                             " read as missing values (" + words + ")");
    }
    const DateRule rule = c < options.dates.size() ? options.dates[c] : DateRule{};
    const bool declaredText =
        c < options.kinds.size() && options.kinds[c] == Column::Kind::kCategorical && !rule.inText;
    if (f.text && !declaredText && !result.columns[c].wideInteger.empty()) {
      result.notes.push_back("column " + ShownText(result.columns[c].header) +
                             " holds integers beyond 2^53 (" + result.columns[c].wideInteger +
                             " at line " + std::to_string(result.columns[c].wideIntegerLine) +
                             "), which numbers cannot keep apart: it is read as text");
    }
    if (f.text && (rule.declared != Temporal::kNone || !declaredText)) {
      TemporalColumn dates = ReadTemporal(f.levels, rule.declared, rule.order);
      const std::string& name = result.columns[c].header;
      if (dates.refused) {
        const std::string& cell = f.levels[*dates.refused];
        return fail(LineText(LineOfCell(text, bodyOffset, bodyLine, options.separator, c, cell)) +
                    "column " + ShownText(name) + " holds " + ShownText(cell) + ", which " +
                    dates.refusal);
      }
      if (!dates.note.empty())
        result.notes.push_back("column " + ShownText(name) + " " + dates.note);
      if (dates.kind != Temporal::kNone) {
        f.text = false;
        f.values.resize(f.codes.size());
        for (std::size_t r = 0; r < f.codes.size(); ++r) {
          const std::uint32_t code = f.codes[r];
          f.values[r] = code == kMissingCode ? std::nan("") : dates.seconds[code];
        }
        f.codes = CaseCodes();
        col.temporal = dates.kind;
        result.columns[c].temporal = dates.kind;
        result.columns[c].numeric = true;
        // Fractions of a second, for the format: the digits after a time's point.
        int decimals = 0;
        for (const std::string& level : f.levels) {
          const std::size_t colon = level.rfind(':');
          if (colon != std::string::npos)
            decimals = std::max(decimals, DecimalsOf(level.substr(colon)));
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
