#pragma once
// TDateTime: days since 1899-12-30 as a double, the fraction being the part of the day, in local
// time.

#include <cstdint>
#include <string>

namespace qvx::platform {

// A file time (seconds since the Unix epoch) as a TDateTime in local time, cut to the even second
// below as a file system with a 2-second step keeps it.
double FileTimeToDateTime(std::int64_t unixSeconds);

// A date of the proleptic Gregorian calendar and the seconds since its midnight as a TDateTime
// (seconds beyond one day carry into the following days).
double EncodeDateTime(std::int64_t year, unsigned month, unsigned day, double secondOfDay);

// The current local time as a TDateTime (not cut to the even second).
double Now();

// "YYYY-MM-DD HH:MM:SS", rounded to the nearest second; just the date when the time is exactly
// midnight. Empty for a value outside the years 1 to 9999 or not a number.
std::string FormatDateTime(double dateTime);

}  // namespace qvx::platform
