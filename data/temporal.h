// Dates, date-times and times of day in data files: the forms people write them in, read as
// seconds since 1970-01-01 UTC (a time of day as seconds since midnight), and written back in
// ISO form. Definitions: docs/datasets.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestgagv::data {

enum class Temporal : std::uint8_t { kNone, kDate, kDateTime, kTime };

// How a numeric date ("01/02/2012") is read: month first, day first, or not yet known.
enum class DayOrder : std::uint8_t { kUnknown, kMonthFirst, kDayFirst };

// The families of written forms; a date column writes all its cells in one.
enum class DateForm : std::uint8_t {
  kNone,
  kIso,        // 2012-01-31, 2012-01-31T13:45:00Z, 2012-01-31 13:45
  kTimeOfDay,  // 13:45, 13:45:30.5
  kMonthName,  // Jan 31 2012, 31 Jan 2012, January 31, 2012, 31-Jan-2012
  kNumeric,    // 01/31/2012, 31.01.2012, 31-01-2012 (a time may follow)
  kYearFirst,  // 2012/01/31 (a time may follow)
};

// A cell's shape: its form and its parts as written, before the calendar is asked.
struct DateCell {
  DateForm form = DateForm::kNone;
  bool timePart = false;
  int year = 0;
  int first = 0, second = 0;  // kNumeric: the two parts in written order; else month, day
  double secondsOfDay = 0;
  int offsetMinutes = 0;  // east of UTC, subtracted to give UTC
};

// The cell's shape; false when it is none of the forms (blanks around it allowed).
bool ParseDateCell(std::string_view text, DateCell* out);

// Seconds since 1970-01-01 UTC; none for a date the calendar does not have (2023-02-29) or a
// numeric date whose order is unknown.
std::optional<double> DateSeconds(const DateCell& cell, DayOrder order = DayOrder::kUnknown);

// ISO text: "2012-01-31" (a date at midnight), "2012-01-31 13:45:00" (with up to six digits of
// fraction where there is one), "13:45:00" for a time of day.
std::string FormatTemporal(double seconds, Temporal kind);

// Reads ISO text back (a summary table's cells); none when it is not one.
std::optional<double> ParseIsoTemporal(std::string_view text, Temporal* kind = nullptr);

// What the distinct texts of a column make of it: a date column with each text's value, or
// text, with the reason where the texts looked like dates, or the text the calendar refuses.
struct TemporalColumn {
  Temporal kind = Temporal::kNone;
  std::vector<double> seconds;  // by text, for a date column
  std::string note;             // why texts that look like dates stay texts
  // A date column's text that cannot be one of its dates, and why ("is no date of the
  // calendar"): the column is refused, as a scale column that holds a word is.
  std::optional<std::size_t> refused;
  std::string refusal;
};

// `declared`: the kind a dictionary gives (every text must then read), or kNone to find out;
// `order` the dictionary's order of numeric dates.
TemporalColumn ReadTemporal(const std::vector<std::string>& texts,
                            Temporal declared = Temporal::kNone,
                            DayOrder order = DayOrder::kUnknown);

// Bins of dates on the calendar: a unit and how many of it a bin spans.
enum class CalendarUnit : std::uint8_t { kMinute, kHour, kDay, kWeek, kMonth, kQuarter, kYear };
struct CalendarStep {
  CalendarUnit unit = CalendarUnit::kDay;
  int count = 1;
};
// The unit that gives some ten to sixty bins over the span from `lo` to `hi` (seconds).
CalendarStep CalendarStepFor(double lo, double hi);
// Edges on the calendar from the bin holding `lo` to the one holding `hi` (weeks begin on
// Monday): every value lies at or after one edge and before the next.
std::vector<double> CalendarEdges(double lo, double hi, CalendarStep step);

// Days: durations of dates are given in days.
inline constexpr double kSecondsPerDay = 86400;

}  // namespace kestgagv::data
