#include "platform/DateTime.h"

#include <time.h>

#include <ctime>

namespace qvx::platform {
namespace {

// A moment given as Unix seconds plus a part of a second, as a local TDateTime.
double ToLocalDateTime(std::time_t seconds, double partOfSecond) {
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) {
    // Beyond the years the calendar functions handle; the offset from UTC is of no account there.
    return EncodeDateTime(1970, 1, 1, static_cast<double>(seconds) + partOfSecond);
  }
  const int secondOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return EncodeDateTime(std::int64_t{local.tm_year} + 1900, static_cast<unsigned>(local.tm_mon + 1),
                        static_cast<unsigned>(local.tm_mday), secondOfDay + partOfSecond);
}

}  // namespace

double FileTimeToDateTime(std::int64_t unixSeconds) {
  // Clearing the lowest bit rounds down to an even number for negative times too.
  const std::int64_t evenSecond = unixSeconds & ~std::int64_t{1};
  return ToLocalDateTime(static_cast<std::time_t>(evenSecond), 0.0);
}

double Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return ToLocalDateTime(now.tv_sec, static_cast<double>(now.tv_nsec) / 1e9);
}

}  // namespace qvx::platform
