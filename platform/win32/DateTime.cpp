/*
 * Turns Windows file times and the local clock into the double date-time values that
 * EncodeDateTime builds. LastWriteTime converts a FILETIME to local time and cuts it to the even
 * second below, using the DOS date and time where possible and the calendar time otherwise.
 * FileTimeToDateTime builds a FILETIME from Unix seconds and passes it through the same path,
 * while Now reads the local clock with its milliseconds.
 */
#include "platform/DateTime.h"

#include "platform/win32/FileInfo.h"
#include "platform/win32/WindowsApi.h"

namespace qvx::platform {
namespace {

// 100-nanosecond steps between 1601-01-01, where file times begin, and 1970-01-01.
constexpr std::int64_t kUnixEpochInFileTime = 116444736000000000;
constexpr std::int64_t kFileTimeStepsPerSecond = 10000000;

double FromSystemTime(const SYSTEMTIME& time, double partOfSecond) {
  // The seconds of the day are summed: 13:05:07 with 0.25 gives 46800 + 300 + 7 + 0.25 = 47107.25.
  return EncodeDateTime(time.wYear, time.wMonth, time.wDay,
                        time.wHour * 3600.0 + time.wMinute * 60.0 + time.wSecond + partOfSecond);
}

}  // namespace

namespace win32 {

double LastWriteTime(const FILETIME& lastWrite) {
  FILETIME local{};
  WORD dosDate = 0;
  WORD dosTime = 0;
  if (::FileTimeToLocalFileTime(&lastWrite, &local) &&
      ::FileTimeToDosDateTime(&local, &dosDate, &dosTime)) {
    // The DOS fields hold the year since 1980 in bits 9–15, the month in 5–8 and the day in 0–4,
    // then hours in 11–15, minutes in 5–10 and half the seconds in 0–4; a field value of 13 is 26
    // seconds.
    return EncodeDateTime(
        1980 + (dosDate >> 9), (dosDate >> 5) & 0x0F, dosDate & 0x1F,
        (dosTime >> 11) * 3600.0 + ((dosTime >> 5) & 0x3F) * 60.0 + (dosTime & 0x1F) * 2.0);
  }
  // Outside the DOS years 1980 to 2107: the same cut, from the calendar time.
  SYSTEMTIME time{};
  // A time that cannot be converted comes back as 0.0.
  if (!::FileTimeToSystemTime(&local, &time)) return 0.0;
  // Clearing the lowest bit gives the same two-second steps as DOS: 27 seconds becomes 26.
  time.wSecond = static_cast<WORD>(time.wSecond & ~1u);
  return FromSystemTime(time, 0.0);
}

}  // namespace win32

double FileTimeToDateTime(std::int64_t unixSeconds) {
  // Seconds are scaled to 100-nanosecond steps and moved to the 1601 origin; 0 gives exactly
  // kUnixEpochInFileTime.
  const auto steps =
      static_cast<std::uint64_t>(unixSeconds * kFileTimeStepsPerSecond + kUnixEpochInFileTime);
  FILETIME time{};
  // The 64-bit count is split into FILETIME's low and high 32-bit halves.
  time.dwLowDateTime = static_cast<DWORD>(steps);
  time.dwHighDateTime = static_cast<DWORD>(steps >> 32);
  return win32::LastWriteTime(time);
}

double Now() {
  SYSTEMTIME time{};
  ::GetLocalTime(&time);
  // Milliseconds become the fraction of the second: 250 adds 0.25.
  return FromSystemTime(time, time.wMilliseconds / 1000.0);
}

}  // namespace qvx::platform
