#include "platform/DateTime.h"

#include <cmath>
#include <cstdio>

namespace qvx::platform {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// The inverse of DaysFromCivil.
constexpr CivilDate CivilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 = March
  const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  return {yearOfEra + era * 400 + (month <= 2), month, day};
}

// TDateTime day numbers: day 0 is 1899-12-30.
constexpr std::int64_t kUnixEpochDay = -DaysFromCivil(1899, 12, 30);
constexpr std::int64_t kFirstFormattableDay = DaysFromCivil(1, 1, 1) + kUnixEpochDay;
constexpr std::int64_t kEndOfFormattableDays = DaysFromCivil(10000, 1, 1) + kUnixEpochDay;

}  // namespace

double EncodeDateTime(std::int64_t year, unsigned month, unsigned day, double secondOfDay) {
  return static_cast<double>(DaysFromCivil(year, month, day) + kUnixEpochDay) +
         secondOfDay / kSecondsPerDay;
}

std::string FormatDateTime(double dateTime) {
  if (!(dateTime >= static_cast<double>(kFirstFormattableDay) &&
        dateTime < static_cast<double>(kEndOfFormattableDays))) {
    return {};
  }
  // Rounding the whole value to seconds absorbs the error of the double, so a time stored from a
  // whole second formats as that second, and 23:59:59.7 carries into the next day.
  const long long totalSeconds = std::llround(dateTime * kSecondsPerDay);
  long long dayNumber = totalSeconds / kSecondsPerDay;
  long long secondOfDay = totalSeconds % kSecondsPerDay;
  if (secondOfDay < 0) {  // before 1899-12-30: the day starts below the value
    --dayNumber;
    secondOfDay += kSecondsPerDay;
  }
  const CivilDate date = CivilFromDays(dayNumber - kUnixEpochDay);

  char text[40];
  int length = std::snprintf(text, sizeof text, "%04lld-%02u-%02u",
                             static_cast<long long>(date.year), date.month, date.day);
  if (secondOfDay != 0) {
    length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                            " %02lld:%02lld:%02lld", secondOfDay / 3600, secondOfDay / 60 % 60,
                            secondOfDay % 60);
  }
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace qvx::platform
