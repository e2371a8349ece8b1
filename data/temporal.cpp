/*
 * Turns dates and times written in cells into seconds since 1970-01-01 UTC, formats such seconds
 * back as text, and cuts a span of them into calendar bins. ParseDateCell finds the form of one
 * cell and fills a DateCell with the year and two parts whose order may be undecided. DateSeconds
 * turns that into seconds once the day order is known. ReadTemporal runs ParseDateCell over a
 * column's texts, gives up with a note on mixed or ambiguous forms, settles the day order from
 * parts above 12, and only then calls DateSeconds. CalendarStepFor picks a bin unit for a range,
 * and CalendarEdges lays out edges aligned to that unit.
 */
#include "data/temporal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

#include "data/numbers.h"
#include "host/text.h"

namespace kestgagv::data {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A cursor over a cell's text.
struct Scan {
  std::string_view s;
  std::size_t i = 0;

  bool End() const { return i >= s.size(); }
  // Past the end this gives '\0', so tests such as Take or IsDigit(Peek()) fail there without a
  // separate bounds check.
  char Peek() const { return End() ? '\0' : s[i]; }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++i;
    return true;
  }
  // Between `least` and `most` digits, as a number.
  bool Digits(int least, int most, int* out) {
    // Takes at most `most` digits even when more follow, so a fifth digit is left for the next
    // step. On failure `i` has already moved, so callers give up on the cell rather than retry.
    int n = 0, v = 0;
    while (n < most && IsDigit(Peek())) {
      v = v * 10 + (s[i++] - '0');
      ++n;
    }
    if (n < least) return false;
    *out = v;
    return true;
  }
  // The count lets ParseTimeTail demand at least one blank before a time.
  std::size_t Blanks() {
    const std::size_t from = i;
    while (!End() && IsCellBlank(s[i])) ++i;
    return i - from;
  }
};

// hh:mm[:ss[.fff]] with an optional AM or PM; hours 0-23 (1-12 with AM or PM).
bool ParseTime(Scan& in, double* seconds) {
  int h = 0, m = 0, sec = 0;
  // Hours take one or two digits and minutes exactly two: "9:05" reads, "9:5" does not.
  if (!in.Digits(1, 2, &h) || !in.Take(':') || !in.Digits(2, 2, &m)) return false;
  double fraction = 0;
  if (in.Take(':')) {
    if (!in.Digits(2, 2, &sec)) return false;
    // A comma is taken as the decimal mark as well as a point.
    if (in.Peek() == '.' || in.Peek() == ',') {
      ++in.i;
      double scale = 0.1;
      int digits = 0;
      while (IsDigit(in.Peek())) {
        fraction += (in.s[in.i++] - '0') * scale;
        scale /= 10;
        ++digits;
      }
      if (digits == 0) return false;
    }
  }
  // Kept so that blanks with no AM or PM after them are given back, not consumed.
  const std::size_t before = in.i;
  in.Blanks();
  const char a = LowerAscii(in.Peek());
  if ((a == 'a' || a == 'p') && in.i + 1 < in.s.size() && LowerAscii(in.s[in.i + 1]) == 'm') {
    if (h < 1 || h > 12) return false;
    // 12 AM gives 0, 12 PM gives 12, 3 PM gives 15.
    h = h % 12 + (a == 'p' ? 12 : 0);
    in.i += 2;
  } else {
    in.i = before;
  }
  if (h > 23 || m > 59 || sec > 59) return false;
  *seconds = h * 3600.0 + m * 60.0 + sec + fraction;
  return true;
}

// Z, or +hh, +hhmm, +hh:mm (and minus): minutes east of UTC.
bool ParseOffset(Scan& in, int* minutes) {
  if (in.Take('Z') || in.Take('z')) {
    *minutes = 0;
    return true;
  }
  const char sign = in.Peek();
  if (sign != '+' && sign != '-') return false;
  ++in.i;
  int h = 0, m = 0;
  if (!in.Digits(2, 2, &h)) return false;
  if (in.Take(':')) {
    if (!in.Digits(2, 2, &m)) return false;
  } else if (IsDigit(in.Peek()) && !in.Digits(2, 2, &m)) {
    return false;
  }
  if (h > 18 || m > 59) return false;
  *minutes = (sign == '-' ? -1 : 1) * (h * 60 + m);
  return true;
}

// A time after a date: a blank (or T for ISO), the time, and for ISO an optional offset.
bool ParseTimeTail(Scan& in, DateCell* out, bool iso) {
  // A date with nothing after it is whole, with no time part.
  if (in.End()) return true;
  if (iso && (in.Peek() == 'T' || in.Peek() == 't')) {
    ++in.i;
  } else if (in.Blanks() == 0) {
    return false;
  }
  if (!ParseTime(in, &out->secondsOfDay)) return false;
  out->timePart = true;
  // Only ISO dates take an offset; any leftover text on other forms fails the End check below.
  if (iso && !in.End()) {
    in.Blanks();
    if (!ParseOffset(in, &out->offsetMinutes)) return false;
  }
  // Anything left over refuses the whole cell.
  return in.End();
}

// A month and a day a calendar could have in some year: what is not is no date at all (a
// code, a phone number); Feb 30 looks like a date and is refused as one.
bool Plausible(int month, int day) {
  // Month lengths are not checked here; DateSeconds refuses Feb 30 later.
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

int MonthOf(std::string_view word) {
  static constexpr const char* kNames[] = {"january",   "february", "march",    "april",
                                           "may",       "june",     "july",     "august",
                                           "september", "october",  "november", "december"};
  if (word.size() < 3) return 0;
  for (int m = 0; m < 12; ++m) {
    const std::string_view name = kNames[m];
    // Matches the full name or its first three letters, ignoring case, plus "sept" for September
    // (index 8).
    if (EqualsNoCase(word, name) || EqualsNoCase(word, name.substr(0, 3)) ||
        (m == 8 && EqualsNoCase(word, "sept"))) {
      return m + 1;
    }
  }
  return 0;
}

// Jan 31 2012, Jan 31, 2012, January 31 2012, 31 Jan 2012, 31-Jan-2012, Jan 2012.
bool ParseMonthName(std::string_view s, DateCell* out) {
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    // Runs of separators collapse, so "31-Jan-2012" and "Jan 31, 2012" split into the same words.
    if (c == ' ' || c == ',' || c == '-' || c == '.' || c == '/') {
      ++i;
      continue;
    }
    const std::size_t from = i;
    const bool digit = IsDigit(c);
    while (i < s.size() && s[i] != ' ' && s[i] != ',' && s[i] != '-' && s[i] != '.' &&
           s[i] != '/') {
      // A word mixing digits and letters, such as "31st", refuses the cell.
      if (IsDigit(s[i]) != digit) return false;
      ++i;
    }
    words.push_back(s.substr(from, i - from));
    if (words.size() > 3) return false;
  }
  auto number = [](std::string_view w, std::size_t least, std::size_t most, int* v) {
    // Words are all digits or all letters, so checking the first character is enough.
    if (w.size() < least || w.size() > most || !IsDigit(w[0])) return false;
    *v = 0;
    for (char c : w) *v = *v * 10 + (c - '0');
    return true;
  };
  // Day 1 stands in for a form without a day, as in "Jan 2012".
  int month = 0, day = 1, year = 0;
  if (words.size() == 3) {
    if ((month = MonthOf(words[0])) != 0) {
      if (!number(words[1], 1, 2, &day)) return false;
    } else if ((month = MonthOf(words[1])) != 0) {
      if (!number(words[0], 1, 2, &day)) return false;
    } else {
      return false;
    }
    if (!number(words[2], 4, 4, &year)) return false;
  } else if (words.size() == 2) {
    if ((month = MonthOf(words[0])) == 0 || !number(words[1], 4, 4, &year)) return false;
  } else {
    return false;
  }
  if (!Plausible(month, day)) return false;
  out->form = DateForm::kMonthName;
  out->year = year;
  // With a month name, `first` is always the month and `second` the day.
  out->first = month;
  out->second = day;
  return true;
}

}  // namespace

bool ParseDateCell(std::string_view text, DateCell* out) {
  while (!text.empty() && IsCellBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsCellBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return false;
  *out = DateCell{};
  Scan in{text};
  // A cell that starts with anything but a digit can only be a month-name date.
  if (!IsDigit(text[0])) return ParseMonthName(text, out);
  int a = 0, b = 0, c = 0;
  // A year first: ISO (2012-01-31) or 2012/01/31.
  if (text.size() >= 7 && IsDigit(text[1]) && IsDigit(text[2]) && IsDigit(text[3]) &&
      (text[4] == '-' || text[4] == '/' || text[4] == '.')) {
    const char sep = text[4];
    in.Digits(4, 4, &a);
    ++in.i;
    if (!in.Digits(1, 2, &b)) return false;
    // A bare year and month is accepted only with '-' and exactly seven characters; "2012/01" is
    // refused.
    if (sep == '-' && in.End() && text.size() == 7) {
      c = 1;  // a month: 2012-01
    } else if (!in.Take(sep) || !in.Digits(1, 2, &c)) {
      return false;
    }
    if (!Plausible(b, c)) return false;
    // Only '-' makes ISO, so only that form may take a T and an offset.
    out->form = sep == '-' ? DateForm::kIso : DateForm::kYearFirst;
    out->year = a;
    out->first = b;
    out->second = c;
    return ParseTimeTail(in, out, sep == '-');
  }
  // A time of day alone.
  if (text.find(':') != std::string_view::npos && text.size() <= 20 &&
      (text[1] == ':' || (IsDigit(text[1]) && text.size() > 2 && text[2] == ':'))) {
    if (!ParseTime(in, &out->secondsOfDay) || !in.End()) return false;
    out->form = DateForm::kTimeOfDay;
    out->timePart = true;
    return true;
  }
  // Two numbers and a year: 01/31/2012, 31.01.2012, 31-01-2012.
  if (in.Digits(1, 2, &a)) {
    const char sep = in.Peek();
    if (sep == '/' || sep == '.' || sep == '-') {
      ++in.i;
      // The year must be exactly four digits with no digit after it, so "01/31/20123" is refused.
      if (in.Digits(1, 2, &b) && in.Take(sep) && in.Digits(4, 4, &c) && !IsDigit(in.Peek()) &&
          (Plausible(a, b) || Plausible(b, a))) {
        out->form = DateForm::kNumeric;
        out->year = c;
        out->first = a;
        out->second = b;
        return ParseTimeTail(in, out, false);
      }
    }
  }
  // 31 Jan 2012.
  return ParseMonthName(text, out);
}

std::optional<double> DateSeconds(const DateCell& cell, DayOrder order) {
  int month = cell.first, day = cell.second;
  switch (cell.form) {
    case DateForm::kNone:
      return std::nullopt;
    case DateForm::kTimeOfDay:
      return cell.secondsOfDay;
    case DateForm::kNumeric:
      // A numeric date gives no seconds until the day order is known.
      if (order == DayOrder::kUnknown) return std::nullopt;
      if (order == DayOrder::kDayFirst) std::swap(month, day);
      break;
    default:
      break;
  }
  using namespace std::chrono;
  const year_month_day ymd{year{cell.year}, std::chrono::month{static_cast<unsigned>(month)},
                           std::chrono::day{static_cast<unsigned>(day)}};
  // Feb 30 or Apr 31, which Plausible lets through, fails ymd.ok() here.
  if (month < 1 || day < 1 || !ymd.ok()) return std::nullopt;
  const double days = static_cast<double>(sys_days(ymd).time_since_epoch().count());
  // The offset is east of UTC and is taken off: "+01:00" subtracts 3600 seconds.
  return days * kSecondsPerDay + cell.secondsOfDay - cell.offsetMinutes * 60.0;
}

std::string FormatTemporal(double seconds, Temporal kind) {
  if (!std::isfinite(seconds)) return {};
  // Whole microseconds: a mean of dates rarely falls on a whole second.
  const long long micros = std::llround(seconds * 1e6);
  constexpr long long kDay = 86400LL * 1000000;
  long long days = micros / kDay, rest = micros % kDay;
  // Floors the day: -1 s becomes day -1 with 86399 s left, which prints as 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += kDay;
    --days;
  }
  char buf[64];
  std::string out;
  if (kind != Temporal::kTime) {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    out = buf;
    // A date at midnight prints without a time only for kDate; kDateTime always shows the time.
    if (rest == 0 && kind == Temporal::kDate) return out;
    out += ' ';
  } else {
    // For a time alone, 90000 seconds prints "25:00:00".
    rest += days * kDay;  // a time of day past midnight keeps counting hours
  }
  const long long secs = rest / 1000000, frac = rest % 1000000;
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", secs / 3600, secs / 60 % 60, secs % 60);
  out += buf;
  if (frac != 0) {
    std::snprintf(buf, sizeof buf, ".%06lld", frac);
    std::string f = buf;
    while (f.back() == '0') f.pop_back();
    out += f;
  }
  return out;
}

std::optional<double> ParseIsoTemporal(std::string_view text, Temporal* kind) {
  DateCell cell;
  if (!ParseDateCell(text, &cell)) return std::nullopt;
  // Only the unambiguous forms are taken: ISO dates and times of day.
  if (cell.form != DateForm::kIso && cell.form != DateForm::kTimeOfDay) return std::nullopt;
  if (kind != nullptr) {
    *kind = cell.form == DateForm::kTimeOfDay ? Temporal::kTime
            : cell.timePart                   ? Temporal::kDateTime
                                              : Temporal::kDate;
  }
  return DateSeconds(cell);
}

CalendarStep CalendarStepFor(double lo, double hi) {
  // A span of at least one second gives even an empty range a step.
  const double span = std::max(hi - lo, 1.0);
  const double days = span / kSecondsPerDay;
  constexpr double kYear = 365.25 * kSecondsPerDay;
  // The largest unit that still gives ten bins; years and minutes take several at a time.
  CalendarStep step;
  if (days >= 15 * 365.25) {
    // About 60 bins at most: 200 years gives ceil(200/60) = 4 years a bin.
    step = {CalendarUnit::kYear, std::max(1, static_cast<int>(std::ceil(span / kYear / 60)))};
  } else if (days >= 5 * 365.25) {
    step = {CalendarUnit::kQuarter, 1};
  } else if (days >= 300) {
    step = {CalendarUnit::kMonth, 1};
  } else if (days >= 70) {
    step = {CalendarUnit::kWeek, 1};
  } else if (days >= 2) {
    step = {CalendarUnit::kDay, 1};
  } else if (span >= 10 * 3600) {
    step = {CalendarUnit::kHour, 1};
  } else {
    // One minute per hour of span: 5 hours gives 5-minute bins.
    step = {CalendarUnit::kMinute, std::max(1, static_cast<int>(std::ceil(span / 60 / 60)))};
  }
  return step;
}

std::vector<double> CalendarEdges(double lo, double hi, CalendarStep step) {
  using namespace std::chrono;
  std::vector<double> edges;
  // Comparisons written negated also reject NaN.
  if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi)) return edges;
  const int n = std::max(step.count, 1);
  // Floors, so a time before 1970 lands on its own day and not the next.
  const double dayOf = std::floor(lo / kSecondsPerDay);
  const year_month_day ymd{sys_days{std::chrono::days{static_cast<long long>(dayOf)}}};
  // Months, quarters and years by the calendar; the rest by a fixed length.
  if (step.unit == CalendarUnit::kMonth || step.unit == CalendarUnit::kQuarter ||
      step.unit == CalendarUnit::kYear) {
    const int per = step.unit == CalendarUnit::kMonth     ? n
                    : step.unit == CalendarUnit::kQuarter ? 3 * n
                                                          : 12 * n;
    int y = static_cast<int>(ymd.year());
    int m0 = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;  // months since January
    long long index = static_cast<long long>(y) * 12 + m0;
    // Snaps the month index (months since year 0) down to a multiple of `per` with a non-negative
    // remainder. For quarters from May 2012, 24148 becomes 24147, which is April 2012.
    index -= ((index % per) + per) % per;
    while (true) {
      const year_month_day first{year{static_cast<int>(index / 12)},
                                 month{static_cast<unsigned>(index % 12 + 1)}, day{1}};
      const double at =
          static_cast<double>(sys_days(first).time_since_epoch().count()) * kSecondsPerDay;
      edges.push_back(at);
      // Stops after the first edge past `hi`, so the edges cover the whole range; 100001 edges at
      // most.
      if (at > hi || edges.size() > 100000) break;
      index += per;
    }
    return edges;
  }
  double length = 60.0 * n;
  double origin = 0;
  switch (step.unit) {
    case CalendarUnit::kHour:
      length = 3600.0 * n;
      break;
    case CalendarUnit::kDay:
      length = kSecondsPerDay * n;
      break;
    case CalendarUnit::kWeek:
      length = 7 * kSecondsPerDay * n;
      // Weeks start on Mondays: edges are counted from four days after the epoch.
      origin = 4 * kSecondsPerDay;  // 1970-01-05, a Monday
      break;
    default:
      break;
  }
  double at = origin + std::floor((lo - origin) / length) * length;
  while (true) {
    edges.push_back(at);
    if (at > hi || edges.size() > 100000) break;
    at += length;
  }
  return edges;
}

TemporalColumn ReadTemporal(const std::vector<std::string>& texts, Temporal declared,
                            DayOrder order) {
  TemporalColumn out;
  if (texts.empty()) return out;
  std::vector<DateCell> cells(texts.size());
  DateForm form = DateForm::kNone;
  bool mixed = false, times = false;
  std::vector<std::size_t> others;  // texts that read as no date
  for (std::size_t t = 0; t < texts.size(); ++t) {
    if (!ParseDateCell(texts[t], &cells[t])) {
      // A declared column refuses at its first non-date and reports the index.
      if (declared != Temporal::kNone) {
        out.refused = t;
        out.refusal = "is not a date";
        return out;
      }
      others.push_back(t);
      // More than three non-dates leave the column as text, with no note.
      if (others.size() > 3) return out;
      continue;
    }
    times = times || cells[t].timePart;
    if (form == DateForm::kNone) form = cells[t].form;
    mixed = mixed || cells[t].form != form;
  }
  auto quoted = [&](std::size_t t) { return ShownText(texts[t], 40); };
  if (!others.empty()) {
    // Dates with a few words among them: a missing value written out, most likely.
    if (texts.size() - others.size() >= 10 && !mixed) {
      std::string list;
      for (std::size_t t : others) list += (list.empty() ? "" : ", ") + quoted(t);
      out.note = "reads as text: " + list + (others.size() == 1 ? " is" : " are") +
                 " no date (an empty cell is a missing date)";
    }
    return out;
  }
  if (mixed) {
    std::size_t a = 0, b = 0;
    while (cells[b].form == cells[a].form) ++b;
    out.note = "reads as text: its dates are written in different forms (" + quoted(a) + ", " +
               quoted(b) + ")";
    return out;
  }
  // A part above 12 must be the day: "31/01/2012" makes the column day-first. Parts above 12 in
  // both places contradict each other; none in either leaves the order unknown.
  if (form == DateForm::kNumeric && order == DayOrder::kUnknown) {
    std::optional<std::size_t> dayFirst, monthFirst;  // a text whose first (second) part is > 12
    for (std::size_t t = 0; t < cells.size(); ++t) {
      if (cells[t].first > 12 && !dayFirst) dayFirst = t;
      if (cells[t].second > 12 && !monthFirst) monthFirst = t;
    }
    if (dayFirst && monthFirst) {
      out.note = "reads as text: its dates put the day first (" + quoted(*dayFirst) +
                 ") and second (" + quoted(*monthFirst) + ")";
      return out;
    }
    if (!dayFirst && !monthFirst) {
      out.note = "reads as text: " + quoted(0) +
                 " could be day/month or month/day, and no date tells (a dictionary's "
                 "\"order\" does)";
      return out;
    }
    order = dayFirst ? DayOrder::kDayFirst : DayOrder::kMonthFirst;
  }
  out.seconds.resize(texts.size());
  for (std::size_t t = 0; t < texts.size(); ++t) {
    const std::optional<double> s = DateSeconds(cells[t], order);
    // One date the calendar lacks, such as 2013-02-29, refuses the column, and `seconds` is left
    // empty.
    if (!s) {
      out.refused = t;
      out.refusal = "is no date of the calendar";
      out.seconds.clear();
      return out;
    }
    out.seconds[t] = *s;
  }
  // A declared kind overrides the kind found from the cells.
  out.kind = declared != Temporal::kNone    ? declared
             : form == DateForm::kTimeOfDay ? Temporal::kTime
             : times                        ? Temporal::kDateTime
                                            : Temporal::kDate;
  return out;
}

}  // namespace kestgagv::data
