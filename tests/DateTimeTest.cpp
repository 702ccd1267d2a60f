/*
 * Checks how Unix file times turn into day-count date values and how those values are formatted as
 * text. Each test runs in a time zone that it sets through TZ. The fixture saves TZ in SetUp and,
 * in TearDown, puts it back or removes it, calling tzset after each change so that the C library's
 * local-time calls see the new zone. Date values count days from 1899-12-30, with the time of day
 * as the fraction, so Unix time 0 in UTC is 25569.0.
 */
#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "platform/DateTime.h"
#include "tests/TestSupport.h"

namespace qvx::platform {
namespace {

// One second as a fraction of a day, the unit the expected values are built from: 2 * kSecond is
// 2/86400 of a day.
constexpr double kSecond = 1.0 / 86400.0;

// Runs each test in a fixed time zone, UTC unless a test picks another, and restores the zone.
class DateTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only a TZ that is set gets saved; savedZone_ stays empty otherwise, so TearDown unsets TZ
    // instead of leaving UTC in place for later tests.
    if (const char* zone = std::getenv("TZ")) savedZone_ = zone;
    SetZone("UTC");
  }
  void TearDown() override {
    if (savedZone_) {
      setenv("TZ", savedZone_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // tzset makes the library read TZ again; without it the restored zone would not reach later
    // tests in the same process.
    tzset();
  }
  static void SetZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  std::optional<std::string> savedZone_;
};

TEST_F(DateTimeTest, FileTimesAreCutToEvenSecondAndCountedFrom1899) {
  struct Case {
    std::int64_t unixSeconds;
    double dateTime;
  };
  // Expected values are 25569 plus whole days plus even seconds. Unix time 1 goes down to 0, -1
  // goes down to -2, and -3 goes down to -4, giving 25569 - 4 * kSecond. Unix time 86400 is one
  // day later, at 25570.
  const Case cases[] = {
      {0, 25569.0},
      {1, 25569.0},  // odd seconds go down to the even one
      {2, 25569.0 + 2 * kSecond},
      {-1, 25569.0 - 2 * kSecond},  // below zero too: down, not toward zero
      {-2, 25569.0 - 2 * kSecond},
      {-3, 25569.0 - 4 * kSecond},
      {86400, 25570.0},
      {1000000001, 37143.0 + 6400 * kSecond},  // 2001-09-09 01:46:40
      {-2208988800, 2.0},                      // 1900-01-01
      {-2209161600, 0.0},                      // 1899-12-30
      {951782400, 36585.0},                    // 2000-02-29
      {4102444800, 73051.0},                   // 2100-01-01
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(FileTimeToDateTime(c.unixSeconds), c.dateTime) << c.unixSeconds;
  }
}

TEST_F(DateTimeTest, FileTimesAreLocalTime) {
  // POSIX TZ strings count west as positive, so XST-3 is three hours ahead of UTC and Unix time 0
  // becomes 25569 plus 3/24.
  SetZone("XST-3");  // three hours east of UTC
  EXPECT_DOUBLE_EQ(FileTimeToDateTime(0), 25569.0 + 3.0 / 24.0);
  SetZone("XST+10");
  EXPECT_DOUBLE_EQ(FileTimeToDateTime(0), 25569.0 - 10.0 / 24.0);
}

TEST_F(DateTimeTest, FormatsDateAndTimeLeavingOutMidnight) {
  // A value that falls on midnight prints only the date. A value within half a second before
  // midnight rounds up to it, while 0.6 seconds before stays on the day before. 61.0 lands on
  // 1900-03-01 because the count from 1899-12-30 has no 29 February in 1900.
  const std::pair<double, const char*> cases[] = {
      {25569.0, "1970-01-01"},
      {25569.5, "1970-01-01 12:00:00"},
      {FileTimeToDateTime(1000000001), "2001-09-09 01:46:40"},
      {0.0, "1899-12-30"},
      {2.0 + 59 * kSecond, "1900-01-01 00:00:59"},
      {61.0, "1900-03-01"},  // 1900 has no 29 February
      {36585.0, "2000-02-29"},
      {36526.0 - 0.4 * kSecond, "2000-01-01"},           // rounds up to midnight
      {36526.0 - 0.6 * kSecond, "1999-12-31 23:59:59"},  // rounds down
      {36526.0 + kSecond - 1e-9, "2000-01-01 00:00:01"},
      {-1.5, "1899-12-28 12:00:00"},
      {-693593.0, "0001-01-01"},
      {2958465.0 + 86399 * kSecond, "9999-12-31 23:59:59"},
  };
  for (const auto& [dateTime, text] : cases) {
    EXPECT_EQ(FormatDateTime(dateTime), text) << dateTime;
  }
}

TEST_F(DateTimeTest, ValuesWithoutACalendarDateFormatEmpty) {
  // The formatted range runs from -693593 (0001-01-01) to 2958465 (9999-12-31). One day beyond
  // either end, NaN, infinities and huge magnitudes all give the empty string.
  for (double value :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300,
        -1e300, -693594.0, 2958466.0}) {
    EXPECT_EQ(FormatDateTime(value), "") << value;
  }
}

// Every even second formats back as exactly that second, whatever error the double carries.
TEST_F(DateTimeTest, FileTimesFormatAsTheirOwnEvenSecond) {
  // Steps of 37 days plus 7777 seconds reach many different times of day between 1900 and 2100.
  // The expected text comes from gmtime_r, which agrees with the UTC zone that SetUp sets.
  for (std::int64_t t = -2208988800; t < 4102444800; t += 86400 * 37 + 7777) {
    // Clearing the low bit rounds negative times down as well, in two's complement: -3 becomes -4,
    // matching the conversion's own cut.
    const std::int64_t even = t & ~std::int64_t{1};
    const auto seconds = static_cast<std::time_t>(even);
    std::tm utc{};
    ASSERT_NE(gmtime_r(&seconds, &utc), nullptr);
    char expected[32];
    std::strftime(
        expected, sizeof expected,
        utc.tm_hour == 0 && utc.tm_min == 0 && utc.tm_sec == 0 ? "%Y-%m-%d" : "%Y-%m-%d %H:%M:%S",
        &utc);
    ASSERT_EQ(FormatDateTime(FileTimeToDateTime(t)), expected) << t;
  }
}

TEST_F(DateTimeTest, NowLiesBetweenClockReadings) {
  const std::time_t before = std::time(nullptr);
  const double now = Now();
  const std::time_t after = std::time(nullptr);
  EXPECT_GE(now, FileTimeToDateTime(before));
  // FileTimeToDateTime cuts to an even second, which can lie below the true current time, so the
  // upper bound adds two seconds to the second clock reading.
  EXPECT_LE(now, FileTimeToDateTime(after + 2));
}

}  // namespace
}  // namespace qvx::platform
