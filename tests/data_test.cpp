// The case store and the CSV reader.
#include <gtest/gtest.h>

#include <cmath>

#include "data/case_store.h"
#include "data/csv_reader.h"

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
  EXPECT_EQ(r.store.Find("id")->values, (std::vector<double>{1001, 6037}));
  EXPECT_EQ(r.store.Find("rate")->values, (std::vector<double>{0.097, 0.1}));
  EXPECT_EQ(Texts(*r.store.Find("name")), (std::vector<std::string>{"Autauga, AL", "a\tb"}));
}

TEST(CsvReader, ManyRewrittenCellsInOneRecordKeepTheirText) {
  // Each cell with a doubled quote or a lone carriage return is rewritten aside; the earlier
  // ones must survive the later ones (found by fuzzing).
  std::string header, row;
  for (int i = 0; i < 40; ++i) {
    header += (i ? "," : "") + std::string("c") + std::to_string(i);
    row += (i ? "," : "") + std::string("\"q") + std::to_string(i) + "\"\"\"";
  }
  const CsvRead r = ReadCsv(header + "\n" + row + "\nx\rb" + std::string(39, ',') + "\n");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(Texts(*r.store.Find("c0")), (std::vector<std::string>{"q0\"", "xb"}));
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
  };
  for (const auto& c : kCases) {
    const CsvRead r = ReadCsv(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
  }
  CsvOptions declared;
  declared.kinds = {Column::Kind::kScale, Column::Kind::kCategorical};
  const CsvRead scale = ReadCsv("a,b\n1,2\n\n3,x\nn/a,y\n", declared);
  EXPECT_EQ(scale.error, "line 5: column \"a\" is scale but holds \"n/a\"");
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
  EXPECT_EQ(CaseWeights(s), (std::vector<double>{2, 0, 0, 0, 0}));
  // A scale column seen as categories: codes in the order of the values.
  Column x;
  x.values = {3, NAN, 1, 3};
  const Categories c = AsCategories(x);
  EXPECT_EQ(c.levels, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(c.codes, (std::vector<std::uint32_t>{1, kMissingCode, 0, 1}));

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
