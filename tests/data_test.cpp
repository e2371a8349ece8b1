// The case store and the CSV reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <random>

#include "data/case_store.h"
#include "data/csv_reader.h"
#include "data/numbers.h"
#include "host/text.h"

namespace kestgagv::data {
namespace {

std::vector<std::string> Texts(const Column& c) {
  std::vector<std::string> out;
  for (std::uint32_t code : c.codes)
    out.push_back(code == kMissingCode ? "<missing>" : c.levels[code]);
  return out;
}

TEST(CsvReader, QuotesLineBreaksBomAndCrlf) {
  const CsvRead r = ReadCsv(
      "\xEF\xBB\xBF"
      "name,amount,note\r\n"
      "\"Smith, J\",1.5,\"said \"\"hi\"\"\"\r\n"
      "Lee,,\"two\nlines\"\r\n"
      "\r\n"
      "Kim,-2e3,plain");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.store.Rows(), 3u);
  EXPECT_EQ(r.columns[0].header, "name");  // the byte-order mark is no part of it
  EXPECT_EQ(Texts(*r.store.Find("name")), (std::vector<std::string>{"Smith, J", "Lee", "Kim"}));
  const Column& amount = *r.store.Find("AMOUNT");
  ASSERT_TRUE(amount.IsScale());
  EXPECT_EQ(amount.values[0], 1.5);
  EXPECT_TRUE(std::isnan(amount.values[1]));  // an empty cell is missing
  EXPECT_EQ(amount.values[2], -2000);
  EXPECT_EQ(r.columns[1].decimals, 1);
  EXPECT_EQ(Texts(*r.store.Find("note")),
            (std::vector<std::string>{"said \"hi\"", "two\nlines", "plain"}));
}

// Tab-separated: a comma is text, a quoted tab stays in its cell, and codes stay numbers.
TEST(CsvReader, TabSeparatedCellsAreReadLikeCommaSeparatedOnes) {
  CsvOptions tabs;
  tabs.separator = '\t';
  const CsvRead r = ReadCsv("id\trate\tname\n1001\t.097\tAutauga, AL\n06037\t.1\t\"a\tb\"\n", tabs);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.columns.size(), 3u);
  EXPECT_EQ(r.store.Find("id")->values, (data::CaseDoubles{1001, 6037}));
  EXPECT_EQ(r.store.Find("rate")->values, (data::CaseDoubles{0.097, 0.1}));
  EXPECT_EQ(Texts(*r.store.Find("name")), (std::vector<std::string>{"Autauga, AL", "a\tb"}));
}

TEST(CsvReader, ManyRewrittenCellsInOneRecordKeepTheirText) {
  // Each cell with a doubled quote is rewritten aside; the earlier ones must survive the later
  // ones (found by fuzzing).
  std::string header, row;
  for (int i = 0; i < 40; ++i) {
    header += (i ? "," : "") + std::string("c") + std::to_string(i);
    row += (i ? "," : "") + std::string("\"q") + std::to_string(i) + "\"\"\"";
  }
  const CsvRead r = ReadCsv(header + "\n" + row + "\n\"x\"\"b\"" + std::string(39, ',') + "\n");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(Texts(*r.store.Find("c0")), (std::vector<std::string>{"q0\"", "x\"b"}));
  EXPECT_EQ(Texts(*r.store.Find("c39")), (std::vector<std::string>{"q39\"", "<missing>"}));
}

TEST(CsvReader, AColumnThatTurnsToTextKeepsItsEarlierCells) {
  const CsvRead r = ReadCsv("code\n1\n2\n\n1\nB7\n2\n");
  ASSERT_TRUE(r.ok);
  const Column& c = *r.store.Find("code");
  EXPECT_FALSE(c.IsScale());
  EXPECT_FALSE(r.columns[0].numeric);
  EXPECT_EQ(Texts(c), (std::vector<std::string>{"1", "2", "1", "B7", "2"}));
  EXPECT_EQ(c.levels.size(), 3u);  // one code a distinct value
}

TEST(CsvReader, RefusesWithTheLineOfTheFault) {
  const struct {
    const char* text;
    const char* error;
  } kCases[] = {
      {"", "line 1: no header row"},
      {"a,b\n1,2\n3\n", "line 3: 1 fields where the header has 2"},
      {"a,b\n\"x\ny\",2,3\n", "line 2: 3 fields where the header has 2"},
      {"a,b\n1,2\n\"open,2\n", "line 3: a quoted field is not closed"},
      // A stray quote that meets another swallowed the records between: 3 cases of 5, exit 0.
      {"a,b\n1,1\n2,\"never closed,2\n3,3\n4,\"4\"\n",
       "line 3: a quote opens a field that runs to line 5 and on into text there: a quote without "
       "its pair?"},
      // Bytes that are not UTF-8 (a Latin-1 file) are refused where they stand; they stopped
      // the program before, in the first JSON written of them.
      {"Gr\xf6\xdf"
       "e,b\n1,2\n",
       "line 1: the header's column 1 holds the byte 0xF6 (at its byte 3), which is not UTF-8: "
       "the file must be saved as UTF-8, or its encoding given (--encoding latin1, windows-1252 "
       "...)"},
      {"a,b\n1,x\n2,Gr\xf6\xdf"
       "e\n",
       "line 3: column \"b\" holds the byte 0xF6 (at its byte 3), which is not UTF-8: the file "
       "must be saved as UTF-8, or its encoding given (--encoding latin1, windows-1252 ...)"},
  };
  for (const auto& c : kCases) {
    const CsvRead r = ReadCsv(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
  }
  CsvOptions declared;
  declared.kinds = {Column::Kind::kScale, Column::Kind::kCategorical};
  const CsvRead scale = ReadCsv("a,b\n1,2\n\n3,x\nnone,y\n", declared);
  EXPECT_EQ(scale.error, "line 5: column \"a\" is scale but holds \"none\"");
  // A refused cell of a megabyte is shown by its start and its length, on one line.
  const CsvRead huge = ReadCsv("a,b\n\"x\ny" + std::string(1 << 20, 'z') + "\",1\n", declared);
  EXPECT_EQ(huge.error, "line 2: column \"a\" is scale but holds \"x\\ny" + std::string(77, 'z') +
                            "...\" (1048579 characters)");
}

// Well-formed UTF-8 only: the forms RFC 3629 forbids are found at their first byte.
TEST(Text, FirstByteThatIsNotUtf8) {
  const struct {
    std::string_view text;
    std::size_t at;
  } kCases[] = {
      {"plain", std::string_view::npos},
      {"Gr\xc3\xb6\xc3\x9f"
       "e \xe6\x94\xb6\xe5\x85\xa5 \xf0\x9f\x98\x80",
       std::string_view::npos},
      {"a\xc0\x80", 1},         // an overlong NUL
      {"\xe0\x80\xaf", 0},      // an overlong slash
      {"ab\xed\xa0\x80", 2},    // a surrogate
      {"\xf4\x90\x80\x80", 0},  // beyond U+10FFFF
      {"x\xe6\x94", 1},         // cut short
      {"\x80", 0},              // a lone continuation byte
  };
  for (const auto& c : kCases) EXPECT_EQ(FirstNonUtf8(c.text), c.at) << c.text;
}

// Numbers as data files write them: too small is 0, words for missing values are missing (and
// counted in a note), what no number stands for refuses the file at its cell, and "+-5" is
// no number at all.
TEST(CsvReader, NumbersMissingWordsAndWhatNoNumberStandsFor) {
  const CsvRead r = ReadCsv("x,y\n1e-400,+-5\n-4.9e-324,1\nNA,2\n.,3\nn/a,4\nNaN,5\nnull,6\n2,7\n");
  ASSERT_TRUE(r.ok) << r.error;
  const Column& x = *r.store.Find("x");
  ASSERT_TRUE(x.IsScale());
  EXPECT_EQ(x.values[0], 0.0);
  EXPECT_EQ(x.values[1], -4.9e-324);
  EXPECT_EQ(std::count_if(x.values.begin(), x.values.end(), [](double v) { return std::isnan(v); }),
            5);
  EXPECT_FALSE(r.store.Find("y")->IsScale());
  EXPECT_EQ(r.notes, (std::vector<std::string>{
                         "column \"x\" holds 5 cells read as missing values (\"NA\" 1, \".\" 1, "
                         "\"n/a\" 1, \"NaN\" 1, \"null\" 1)"}));
  const struct {
    const char* text;
    const char* error;
  } kRefused[] = {
      {"x\n1\ninf\n", "line 3: column \"x\" holds \"inf\", which is no finite number"},
      {"x\n-Infinity\n2\n", "line 2: column \"x\" holds \"-Infinity\", which is no finite number"},
      {"x\n1\n2\n1e400\n", "line 4: column \"x\" holds \"1e400\", which is too large for a number"},
  };
  for (const auto& c : kRefused) EXPECT_EQ(ReadCsv(c.text).error, c.error) << c.text;
  // Among words the same cells are texts like the others.
  EXPECT_TRUE(ReadCsv("x\ninf\nred\n").ok);
}

// A text that notes the most it was asked for at once.
class Counted : public data::CsvText {
 public:
  explicit Counted(std::string_view text) : text_(text) {}
  bool Read(std::size_t offset, std::size_t want, std::string_view* bytes, std::string*) override {
    most = std::max(most, want);
    *bytes = text_.substr(std::min(offset, text_.size()), want);
    return true;
  }
  std::size_t Size() const override { return text_.size(); }
  std::size_t most = 0;

 private:
  std::string_view text_;
};

// A file whose lines end in a lone CR is read in stretches as one of LF is, never whole.
TEST(CsvReader, LoneCarriageReturnsAreReadAStretchAtATime) {
  std::string csv = "id,x\r";
  for (int i = 0; i < 1500000; ++i) csv += std::to_string(i) + "," + std::to_string(i % 7) + "\r";
  ASSERT_GT(csv.size(), std::size_t{12} << 20);
  Counted text(csv);
  const CsvRead r = ReadCsv(text);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.store.Rows(), 1500000u);
  EXPECT_EQ(r.store.Find("id")->values.back(), 1499999);
  EXPECT_LE(text.most, std::size_t{8} << 20);
}

// Ids beyond 2^53 are read as text, so that two of them never become one number; within it, or
// written with a point, or declared scale, numbers stay numbers.
TEST(CsvReader, IntegersBeyondTwoToThe53StayApart) {
  const CsvRead r = ReadCsv(
      "order,amount\n9007199254740993,1\n9007199254740992,2\n-12345678901234567890123,3\n"
      "9007199254740993,4\n");
  ASSERT_TRUE(r.ok) << r.error;
  const Column& order = *r.store.Find("order");
  EXPECT_FALSE(order.IsScale());
  EXPECT_EQ(order.levels, (std::vector<std::string>{"9007199254740993", "9007199254740992",
                                                    "-12345678901234567890123"}));
  EXPECT_EQ(order.codes[3], order.codes[0]);
  EXPECT_EQ(r.notes, (std::vector<std::string>{
                         "column \"order\" holds integers beyond 2^53 (9007199254740993 at line "
                         "2), which numbers cannot keep apart: it is read as text"}));
  const CsvRead within = ReadCsv("id\n9007199254740992\n-9007199254740991\n1234567890123456.5\n");
  ASSERT_TRUE(within.ok) << within.error;
  EXPECT_TRUE(within.store.Find("id")->IsScale());
  EXPECT_TRUE(within.notes.empty());
  CsvOptions scale;
  scale.kinds = {Column::Kind::kScale};
  const CsvRead declared = ReadCsv("amount\n9007199254740993\n", scale);
  ASSERT_TRUE(declared.ok) << declared.error;
  EXPECT_TRUE(declared.store.Find("amount")->IsScale());
}

// A cell's line is the line an editor shows, in whichever half of a stretch the cell lies.
TEST(CsvReader, TheLineOfACellInEitherHalfOfAStretch) {
  for (const int at : {10, 600000, 900000}) {
    std::string refused = "id,x\n", wide = "id,x\n";
    for (int i = 0; i < 1000000; ++i) {
      refused += std::to_string(i) + "," + (i == at ? "inf" : "1.5") + "\n";
      wide += (i == at ? std::string("90071992547409931") : std::to_string(i)) + ",1\n";
    }
    const std::string line = std::to_string(at + 2);
    EXPECT_EQ(ReadCsv(refused).error,
              "line " + line + ": column \"x\" holds \"inf\", which is no finite number");
    const CsvRead ids = ReadCsv(wide);
    ASSERT_TRUE(ids.ok) << ids.error;
    ASSERT_EQ(ids.notes.size(), 1u);
    EXPECT_NE(ids.notes[0].find("(90071992547409931 at line " + line + ")"), std::string::npos)
        << ids.notes[0];
  }
}

// Plain decimals take a shorter way than from_chars; they must come out bit for bit the same.
TEST(Numbers, PlainDecimalsReadAsTheStandardReaderReadsThem) {
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "007",
                                    "1.",
                                    ".5",
                                    "-.5",
                                    "0.1",
                                    "0.3",
                                    "2.675",
                                    "1e5",
                                    "-",
                                    "1.2.3",
                                    "123456789012345",
                                    "1234567890123456",
                                    "9007199254740993",
                                    "0.000000000000001",
                                    "99999.999999999",
                                    "4.35",
                                    "-1.15"};
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const std::string whole = std::to_string(rng() % 1000000000);
    std::string fraction = std::to_string(rng());
    fraction.resize(rng() % 9);
    texts.push_back((rng() % 2 ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction));
  }
  for (const std::string& t : texts) {
    double expected = 0;
    const auto res = std::from_chars(t.data(), t.data() + t.size(), expected);
    const bool number = res.ec == std::errc() && res.ptr == t.data() + t.size();
    double got = 0;
    ASSERT_EQ(ReadNumber(t, &got) == NumberRead::kNumber, number) << t;
    if (number) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected)) << t;
    }
  }
}

// Line ends of every kind: LF, CRLF and the lone CR of old files, in one reader.
TEST(CsvReader, EveryKindOfLineEnd) {
  for (const char* text : {"a,b\n1,x\n2,y\n", "a,b\r\n1,x\r\n2,y\r\n", "a,b\r1,x\r2,y\r",
                           "\xEF\xBB\xBF"
                           "a,b\r1,\"x\"\r2,y"}) {
    const CsvRead r = ReadCsv(text);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.store.Rows(), 2u) << text;
    EXPECT_EQ(r.store.Find("a")->values, (data::CaseDoubles{1, 2})) << text;
    EXPECT_EQ(Texts(*r.store.Find("b")), (std::vector<std::string>{"x", "y"})) << text;
  }
  // A fault's line counts the line ends inside quoted cells too, of every kind.
  for (const char* end : {"\n", "\r\n", "\r"}) {
    const std::string e = end;
    const std::string text = "a,b" + e + "1,\"x" + e + "y\"" + e + "2,z" + e + "3,w,extra" + e;
    EXPECT_EQ(ReadCsv(text).error, "line 5: 3 fields where the header has 2") << text;
  }
}

TEST(CsvReader, DeclaredCategoriesKeepNumbersAsTheirText) {
  CsvOptions declared;
  declared.kinds = {Column::Kind::kCategorical};
  const CsvRead r = ReadCsv("g\n2\n10\n2\n", declared);
  ASSERT_TRUE(r.ok);
  const Categories cats = AsCategories(*r.store.Find("g"));
  EXPECT_EQ(cats.levels, (std::vector<std::string>{"2", "10"}));
  EXPECT_EQ(cats.numeric, (std::vector<double>{2, 10}));
  EXPECT_EQ(&cats.Codes(), &r.store.Find("g")->codes);  // borrowed, not copied
}

// A text of many stretches, read on two cores: quoted line breaks, a column that turns to text
// far into the file, another whose first cells are empty, and a fault on the last line.
TEST(CsvReader, ATextOfManyStretchesReadsAsOne) {
  constexpr int kRows = 1000000;
  std::string csv = "id,note,late,blank\n";
  std::size_t line = 2;  // the line the next record starts on
  for (int i = 0; i < kRows; ++i) {
    csv += std::to_string(i) + ",";
    if (i % 997 == 0) {
      csv += "\"a \"\"q\"\"\nb" + std::to_string(i) + "\"";
      ++line;
    } else {
      csv += "n" + std::to_string(i % 50);
    }
    csv += "," + (i == 800000 ? std::string("x") : std::to_string(i % 7) + ".50");
    csv += i < 10 ? ",\n" : ",t\n";
    ++line;
  }
  ASSERT_GT(csv.size(), std::size_t{16} << 20);
  const CsvRead r = ReadCsv(csv);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.store.Rows(), std::size_t{kRows});
  const Column& id = *r.store.Find("id");
  const std::vector<std::string> notes = Texts(*r.store.Find("note"));
  const std::vector<std::string> late = Texts(*r.store.Find("late"));
  const std::vector<std::string> blank = Texts(*r.store.Find("blank"));
  for (int i : {0, 1, 996, 997, 123456, 262143, 262144, 799999, 800000, kRows - 1}) {
    EXPECT_EQ(id.values[i], i);
    EXPECT_EQ(notes[i],
              i % 997 == 0 ? "a \"q\"\nb" + std::to_string(i) : "n" + std::to_string(i % 50));
    // The numbers before the text keep the text they were written in.
    EXPECT_EQ(late[i], i == 800000 ? "x" : std::to_string(i % 7) + ".50");
    EXPECT_EQ(blank[i], i < 10 ? "<missing>" : "t");
  }
  EXPECT_EQ(r.store.Find("late")->levels, (std::vector<std::string>{"0.50", "1.50", "2.50", "3.50",
                                                                    "4.50", "5.50", "6.50", "x"}));
  EXPECT_FALSE(r.columns[2].numeric);

  // The dictionary's pass judges the columns alike and keeps no case.
  CsvOptions judgeOnly;
  judgeOnly.keepCases = false;
  const CsvRead judged = ReadCsv(csv, judgeOnly);
  ASSERT_TRUE(judged.ok) << judged.error;
  EXPECT_EQ(judged.store.Rows(), std::size_t{kRows});
  for (std::size_t c = 0; c < 4; ++c) {
    EXPECT_EQ(judged.columns[c].numeric, r.columns[c].numeric) << c;
    EXPECT_EQ(judged.columns[c].width, r.columns[c].width) << c;
    EXPECT_EQ(judged.columns[c].decimals, r.columns[c].decimals) << c;
    EXPECT_EQ(judged.store.Columns()[c].Size(), 0u);
  }
  EXPECT_LT(judged.store.Bytes(), std::size_t{1} << 20);

  // A fault past every stretch names its line, quoted line breaks counted.
  const CsvRead faulty = ReadCsv(csv + "1,2,3,4,5\n");
  EXPECT_EQ(faulty.error, "line " + std::to_string(line) + ": 5 fields where the header has 4");
}

// A column's vectors: from a huge page's size on, their blocks start on a huge page's bound (or
// no page of them could be huge) and keep their values through growth and copies.
TEST(CaseStore, ColumnSizedVectorsStartOnAHugePage) {
  CaseDoubles v;
  for (int i = 0; i < (1 << 20); ++i) v.push_back(i);  // 8 MB, grown through several blocks
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % kHugeBlock, 0u);
  EXPECT_EQ(v[123457], 123457);
  EXPECT_EQ(v.back(), (1 << 20) - 1);
  const CaseDoubles copy = v;
  EXPECT_EQ(copy, v);
  const CaseCodes small(10, 7u);
  EXPECT_EQ(small[9], 7u);
}

// A scale column's values taken as categories are written as docs/statistics.md says: no
// exponent from 0.00001 to 10^16 ("1e+05" and "2e-05" before).
TEST(CaseStore, NumericCategoriesAreWrittenWithoutAnExponent) {
  Column x;
  x.name = "id";
  x.values = {100000, 0.00002, 1e20, 123456789, -0.5};
  EXPECT_EQ(AsCategories(x).levels,
            (std::vector<std::string>{"-0.5", "0.00002", "100000", "123456789", "1e+20"}));
}

TEST(CaseStore, WeightsAfterFilterAndAboutOneCellAValue) {
  CaseStore s;
  s.SetRows(5);
  Column w;
  w.name = "wt";
  w.values = {2, 0, -1, NAN, 1.5};
  Column f;
  f.name = "keep";
  f.values = {1, 1, 1, 1, 0};
  s.Add(std::move(w));
  s.Add(std::move(f));
  s.weight = "wt";
  s.filter = "keep";
  EXPECT_EQ(CaseWeights(s), (CaseDoubles{2, 0, 0, 0, 0}));
  // A scale column seen as categories: codes in the order of the values.
  Column x;
  x.values = {3, NAN, 1, 3};
  const Categories c = AsCategories(x);
  EXPECT_EQ(c.levels, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(c.codes, (data::CaseCodes{1, kMissingCode, 0, 1}));

  std::string csv = "k,v\n";
  for (int i = 0; i < 100000; ++i)
    csv += "k" + std::to_string(i % 12) + "," + std::to_string(i) + ".5\n";
  const CsvRead big = ReadCsv(csv);
  ASSERT_TRUE(big.ok);
  // A code and a double a case, plus the 12 distinct values.
  EXPECT_LE(big.store.Bytes(), 100000 * (4 + 8) * 11 / 10 + 12 * 64);
}

}  // namespace
}  // namespace kestgagv::data
