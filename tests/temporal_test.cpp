// Dates as people write them: each form read to the second it names (worked by hand from the
// calendar), or refused; columns that mix forms or cannot tell day from month stay texts with
// the reason; the calendar's bins.
#include "data/temporal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "data/csv_reader.h"
#include "sources/dataset.h"

namespace kestgagv::data {
namespace {

// Seconds in a day. Dates count seconds from 1970-01-01, and times alone count them from midnight.
constexpr double kDay = 86400;
// 2012-01-31 is day 15370 since 1970-01-01 (42 years with 10 leap days, then 30 days).
constexpr double k20120131 = 15370 * kDay;

TEST(Temporal, EachWrittenFormReadsToItsSecond) {
  const struct {
    const char* text;
    DayOrder order;
    double seconds;
  } kCells[] = {
      {"2012-01-31", DayOrder::kUnknown, k20120131},
      {" 2012-1-31 ", DayOrder::kUnknown, k20120131},
      {"2012-01", DayOrder::kUnknown, k20120131 - 30 * kDay},
      {"2012-01-31T13:45:00", DayOrder::kUnknown, k20120131 + 13 * 3600 + 45 * 60},
      {"2012-01-31 13:45", DayOrder::kUnknown, k20120131 + 13 * 3600 + 45 * 60},
      {"2012-01-31T13:45:30.25Z", DayOrder::kUnknown, k20120131 + 49530.25},
      {"2012-01-31T13:45:00+02:00", DayOrder::kUnknown, k20120131 + 11 * 3600 + 45 * 60},
      {"2012-01-31T00:30:00-0100", DayOrder::kUnknown, k20120131 + 5400},
      {"13:45", DayOrder::kUnknown, 49500},
      {"13:45:30.5", DayOrder::kUnknown, 49530.5},
      {"1:45 PM", DayOrder::kUnknown, 49500},
      {"12:05 am", DayOrder::kUnknown, 300},
      {"Jan 31 2012", DayOrder::kUnknown, k20120131},
      {"31 Jan 2012", DayOrder::kUnknown, k20120131},
      {"January 31, 2012", DayOrder::kUnknown, k20120131},
      {"31-Jan-2012", DayOrder::kUnknown, k20120131},
      {"Sept 1 2012", DayOrder::kUnknown, k20120131 + 214 * kDay},
      {"01/31/2012", DayOrder::kMonthFirst, k20120131},
      {"31.01.2012", DayOrder::kDayFirst, k20120131},
      {"31-01-2012 06:00", DayOrder::kDayFirst, k20120131 + 6 * 3600},
      {"2012/01/31 01:00:00", DayOrder::kUnknown, k20120131 + 3600},
      {"2012-02-29", DayOrder::kUnknown, k20120131 + 29 * kDay},  // 2012 is a leap year
      {"2000-02-29", DayOrder::kUnknown, 11016 * kDay},           // so is 2000 (by 400)
      {"1969-12-31", DayOrder::kUnknown, -kDay},
  };
  // "2012-01" reads as the month's first day, 30 days before the 31st. An offset is taken off the
  // clock, so 13:45 at +02:00 is 11:45 and 00:30 at -0100 is 01:30, or 5400 s. 12:05 am is hour
  // zero, 300 s. Sept 1 lies 214 days after Jan 31 in a leap year.
  for (const auto& c : kCells) {
    DateCell cell;
    ASSERT_TRUE(ParseDateCell(c.text, &cell)) << c.text;
    // Only the all-number forms with day and month need the order; the year-first and month-name
    // forms read the same under kUnknown.
    const std::optional<double> s = DateSeconds(cell, c.order);
    ASSERT_TRUE(s) << c.text;
    EXPECT_DOUBLE_EQ(*s, c.seconds) << c.text;
  }
}

// ParseDateCell accepts these shapes, and DateSeconds is what checks the calendar. 2023 is no leap
// year, 1900 is a century not divisible by 400, and April has 30 days.
TEST(Temporal, ImpossibleDatesHaveTheShapeButNoDay) {
  // Shaped as dates, refused by the calendar.
  for (const char* text : {"2023-02-29", "1900-02-29", "2012-04-31", "Feb 30 2012"}) {
    DateCell cell;
    ASSERT_TRUE(ParseDateCell(text, &cell)) << text;
    EXPECT_FALSE(DateSeconds(cell)) << text;
  }
  // Not dates at all: codes, numbers, hours past the day, words.
  for (const char* text : {"12-34-5678", "2012-13-01", "25:00", "13:60", "Mon 2012", "2012", "1/2",
                           "x2012-01-31", "2012-01-31 13:45 tomorrow", "13:45 PM"}) {
    DateCell cell;
    // The refused texts include a month past 12, hours past 23, minutes past 59, a year alone, a
    // date with no year, text before or after the date, and PM on an hour past 12.
    EXPECT_FALSE(ParseDateCell(text, &cell)) << text;
  }
  // A numeric date with no order has no day either.
  DateCell cell;
  ASSERT_TRUE(ParseDateCell("01/02/2012", &cell));
  // Both numbers are 12 or under, so with no order nothing tells day from month and no seconds
  // come back.
  EXPECT_FALSE(DateSeconds(cell, DayOrder::kUnknown));
}

TEST(Temporal, IsoTextReadsBackWhatItWrites) {
  const struct {
    double seconds;
    Temporal kind;
    const char* text;
  } kTexts[] = {
      {k20120131, Temporal::kDate, "2012-01-31"},
      {k20120131 + 43200, Temporal::kDate, "2012-01-31 12:00:00"},  // a mean between days
      {k20120131 + 49530.25, Temporal::kDateTime, "2012-01-31 13:45:30.25"},
      {-kDay, Temporal::kDateTime, "1969-12-31 00:00:00"},
      {49530.5, Temporal::kTime, "13:45:30.5"},
  };
  for (const auto& t : kTexts) {
    // A kDate falling between midnights is written with its time, as a mean of dates can.
    // Fractions of a second get only the digits they need, and each text parses back to the same
    // seconds.
    EXPECT_EQ(FormatTemporal(t.seconds, t.kind), t.text);
    EXPECT_DOUBLE_EQ(*ParseIsoTemporal(t.text), t.seconds) << t.text;
  }
}

TEST(Temporal, AColumnIsDatesWhenEveryTextReadsInOneForm) {
  const struct {
    std::vector<std::string> texts;
    Temporal kind;
    const char* note;  // the start of the note where the texts stay texts
  } kColumns[] = {
      {{"2012-01-31", "2012-02-01 10:00"}, Temporal::kDateTime, ""},
      {{"13:45", "08:00:01"}, Temporal::kTime, ""},
      {{"31/01/2012", "01/02/2012"}, Temporal::kDate, ""},  // a day above 12 settles it
      {{"01/31/2012", "02/01/2012"}, Temporal::kDate, ""},
      {{"2012-01-31", "Jan 31 2012"}, Temporal::kNone, "reads as text: its dates are written in"},
      {{"01/02/2012", "03/04/2012"}, Temporal::kNone, "reads as text: \"01/02/2012\" could be"},
      {{"13/01/2012", "01/13/2012"}, Temporal::kNone, "reads as text: its dates put the day"},
      {{"red", "green"}, Temporal::kNone, ""},
  };
  for (const auto& c : kColumns) {
    // ReadTemporal settles one kind for the whole column. A date beside a date-time makes
    // date-times, and one day above 12 fixes the order for every cell. Mixed forms, an order no
    // cell decides, or cells deciding it opposite ways leave text with a note; plain words leave
    // text with an empty note.
    const TemporalColumn t = ReadTemporal(c.texts);
    EXPECT_EQ(t.kind, c.kind) << c.texts[0];
    // Only the note's start is compared, as many characters as the expected text holds.
    EXPECT_EQ(t.note.substr(0, std::string(c.note).size()), c.note) << c.texts[0];
    EXPECT_FALSE(t.refused);
  }
  // Dates with a word among them: the word is named, for it makes them texts.
  std::vector<std::string> days;
  // Days 1 to 9 are written with a single digit and still read as dates.
  for (int d = 1; d <= 12; ++d) days.push_back("2012-01-" + std::to_string(d));
  days.push_back("n/a");
  EXPECT_EQ(ReadTemporal(days).note,
            "reads as text: \"n/a\" is no date (an empty cell is a missing date)");
  // The order a dictionary gives reads what the cells cannot tell.
  EXPECT_EQ(ReadTemporal({"01/02/2012"}, Temporal::kNone, DayOrder::kDayFirst).seconds[0],
            k20120131 + kDay);
}

TEST(Temporal, AnImpossibleDateRefusesTheFileAtItsLineAndCell) {
  const CsvRead r = ReadCsv("id,day\n1,2023-02-27\n2,2023-02-28\n\n3,2023-02-29\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error,
            "line 5: column \"day\" holds \"2023-02-29\", which is no date of the calendar");
  CsvOptions declared;
  // The second column is declared a date, so a word in it refuses the file with a "not a date"
  // error.
  declared.dates = {{}, {Temporal::kDate, DayOrder::kUnknown, false}};
  EXPECT_EQ(ReadCsv("id,day\n1,2012-01-31\n2,soon\n", declared).error,
            "line 3: column \"day\" holds \"soon\", which is not a date");
}

TEST(Temporal, ADatasetsDatesAreScaleVariablesWithDateFormats) {
  const sources::DatasetResult r = sources::ParseCsvDataset(
      "day,at,clock,code\n2012-01-31,2012-01-31 13:45:30.5,13:45,01/02/2012\n"
      ",2012-02-01T00:00:00Z,08:00,03/04/2012\n",
      "d.csv");
  ASSERT_TRUE(r.ok) << r.error;
  const auto& v = r.dataset.variables;
  // Widths are 10 for the date, 21 with one decimal for the date-time with half seconds, and 8 for
  // the clock time. Only the code column, whose day order no cell settles, stays categorical and
  // gives a note, and that note starts with the file name.
  EXPECT_EQ(v[0].type, kVarScale);
  EXPECT_EQ(v[0].format, (VarFormat{10, VarFormat::kDate, 0}));
  EXPECT_EQ(v[1].format, (VarFormat{21, VarFormat::kDateTime, 1}));
  EXPECT_EQ(v[2].format, (VarFormat{8, VarFormat::kTime, 0}));
  EXPECT_EQ(v[3].type, kVarCategorical);
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_EQ(r.notes[0].substr(0, 30), "d.csv: column \"code\" reads as ");
  const Column* day = r.dataset.cases->Find("day");
  EXPECT_EQ(day->temporal, Temporal::kDate);
  EXPECT_DOUBLE_EQ(day->values[0], k20120131);
  // The empty cell reads as NaN, a missing date.
  EXPECT_TRUE(std::isnan(day->values[1]));
  // JSON records' texts are dates as a CSV file's are.
  const sources::DatasetResult j = sources::ParseJsonRecords(
      R"([{"d": "Jan 31 2012", "n": 1}, {"d": "Feb 1 2012", "n": 2}])", "d.json", false);
  ASSERT_TRUE(j.ok) << j.error;
  EXPECT_EQ(j.dataset.cases->Find("d")->temporal, Temporal::kDate);
}

TEST(Temporal, ADictionaryDeclaresDatesAndTheirOrder) {
  // The cases file is written where the dictionary's path points, and the dictionary names it
  // there. DMY then reads 01/02/2012 as 1 February.
  const std::string dir = ::testing::TempDir();
  { std::ofstream(dir + "/dates.csv") << "d,n\n01/02/2012,1\n03/04/2012,2\n"; }
  const std::string dict =
      R"({"variables": [{"name": "d", "format": "DATE10", "order": "DMY"}, {"name": "n"}],
          "cases": "dates.csv"})";
  const sources::DatasetResult r = sources::ParseJsonDataset(dict, dir + "/dates.json");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.dataset.variables[0].format, (VarFormat{10, VarFormat::kDate, 0}));
  EXPECT_DOUBLE_EQ(r.dataset.cases->Find("d")->values[0], k20120131 + kDay);
  const struct {
    const char* variable;
    const char* error;
  } kFaults[] = {
      {R"({"name": "d", "format": "DATE6"})", "\"format\" is Fw.d, PCTw.d, Aw, DATEw"},
      {R"({"name": "d", "format": "DATE10", "level": "categorical"})", "a date, date-time"},
      {R"({"name": "d", "format": "DATE10", "order": "YMD"})", "\"order\" is \"MDY\" or \"DMY\""},
      {R"({"name": "d", "format": "TIME8", "order": "DMY"})", "\"order\" belongs to a DATE"},
  };
  for (const auto& f : kFaults) {
    // Each faulty variable refuses the dictionary, and its error must contain the expected
    // fragment.
    const sources::DatasetResult bad =
        sources::ParseJsonDataset(std::string(R"({"variables": [)") + f.variable + "]}", "x.json");
    EXPECT_FALSE(bad.ok) << f.variable;
    EXPECT_NE(bad.error.find(f.error), std::string::npos) << bad.error;
  }
}

TEST(Temporal, CalendarBinsFollowTheCalendar) {
  // Four years of days bin by month: 28, 29, 30 and 31 days long, each from the 1st.
  const double lo = k20120131 - 30 * kDay, hi = lo + 1460 * kDay;
  // lo is 2012-01-01 and hi is 1460 days on, 2015-12-31, because 2012 has 366 days. The month
  // edges run from 2012-01-01 to 2016-01-01: 48 months, so 49 edges.
  const CalendarStep step = CalendarStepFor(lo, hi);
  EXPECT_EQ(step.unit, CalendarUnit::kMonth);
  const std::vector<double> edges = CalendarEdges(lo, hi, step);
  ASSERT_EQ(edges.size(), 49u);
  EXPECT_EQ(FormatTemporal(edges[0], Temporal::kDate), "2012-01-01");
  EXPECT_EQ(FormatTemporal(edges[2], Temporal::kDate), "2012-03-01");
  EXPECT_EQ(edges[2] - edges[1], 29 * kDay);
  EXPECT_EQ(FormatTemporal(edges.back(), Temporal::kDate), "2016-01-01");
  // Weeks begin on Monday; years over long spans come several at once.
  const std::vector<double> weeks =
      CalendarEdges(k20120131, k20120131 + 100 * kDay, {CalendarUnit::kWeek, 1});
  // 2012-01-31 was a Tuesday, so the first edge is the Monday before it.
  EXPECT_EQ(FormatTemporal(weeks[0], Temporal::kDate), "2012-01-30");
  EXPECT_EQ(CalendarStepFor(0, 200 * 365.25 * kDay).count, 4);
  // The span lies in March 2012, so the two edges are the starts of the first and second quarters.
  const std::vector<double> quarters =
      CalendarEdges(k20120131 + 40 * kDay, k20120131 + 41 * kDay, {CalendarUnit::kQuarter, 1});
  EXPECT_EQ(FormatTemporal(quarters[0], Temporal::kDate), "2012-01-01");
  EXPECT_EQ(FormatTemporal(quarters[1], Temporal::kDate), "2012-04-01");
}

}  // namespace
}  // namespace kestgagv::data
