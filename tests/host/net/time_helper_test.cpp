/*
 * Checks time stamps, local times, zone offsets and cost measurement under a chosen zone and
 * clock. ZoneGuard sets TZ and FixedClock replaces the UTC clock, both for one scope; TZ belongs
 * to the whole process, so these tests must not share it with parallel threads. The stamp
 * functions named after a unit count from the UTC epoch and truncate. GetCurrentTimeStamp
 * subtracts the local epoch from local time and rounds units above the millisecond, so the two
 * disagree where a zone's offset differs from that of January 1970.
 */
#include "host/net/time_helper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

using Common::Utils::TimeHelper;
using TimeType = TimeHelper::TimeType;
using namespace std::chrono;

// Sets TZ for its lifetime and restores the previous value.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    // Copied into a string at once, as setenv may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Has no value when TZ was not set, which differs from TZ set to an empty text; the destructor
  // then removes the variable.
  std::optional<std::string> old_;
};

// Fixes the UTC clock for its lifetime.
class FixedClock {
 public:
  explicit FixedClock(system_clock::time_point t) {
    // Captured by value, because the clock function outlives the constructor's parameter.
    TimeHelper::SetClockForTesting([t] { return t; });
  }
  // Goes back to the real clock, not to an enclosing FixedClock. Once an inner one ends, the rest
  // of the outer scope runs on real time.
  ~FixedClock() { TimeHelper::SetClockForTesting({}); }
};

// 2024-01-31 12:34:56 UTC plus a fraction.
system_clock::time_point At(int64_t unixSeconds, int64_t nanos = 0) {
  // nanos may exceed a second: 1900000000 moves the result on by 1.9 s. The cast is needed because
  // system_clock may tick more coarsely than a nanosecond.
  return system_clock::time_point(duration_cast<system_clock::duration>(seconds(unixSeconds) + nanoseconds(nanos)));
}
// 19753 days of 86400 s plus 45296 s, which is 12:34:56.
constexpr int64_t kJan31 = 1706704496;

TEST(TimeHelper, Constants) {
  EXPECT_EQ(TimeHelper::kEpochTicks, 621355968000000000);
  EXPECT_EQ(TimeHelper::dtOriginTime.time_since_epoch().count(), 0);
  EXPECT_EQ(static_cast<int>(TimeType::Millisecond), 0);
  EXPECT_EQ(static_cast<int>(TimeType::Day), 4);
}

TEST(TimeHelper, UtcStampsTruncate) {
  ZoneGuard zone("UTC");
  FixedClock clock(At(kJan31, 1900000000));  // 1.9 s after a whole second
  EXPECT_EQ(TimeHelper::GetCurrentTimeStampSecond(), static_cast<double>(kJan31 + 1));
  EXPECT_EQ(TimeHelper::GetCurrentTimeStampMillisecond(), static_cast<double>((kJan31 + 1) * 1000 + 900));
  EXPECT_EQ(TimeHelper::GetCurrentTimeStampMinute(), static_cast<double>((kJan31 + 1) / 60));
  EXPECT_EQ(TimeHelper::GetCurrentTimeStampHour(), static_cast<double>((kJan31 + 1) / 3600));
  // 19753.52 days is cut to 19753 here, where GetCurrentTimeStamp would give 19754.
  EXPECT_EQ(TimeHelper::GetCurrentTimeStampDay(), static_cast<double>((kJan31 + 1) / 86400));
}

TEST(TimeHelper, SecondTruncatesWhereTimeStampRounds) {
  ZoneGuard zone("UTC");
  {
    FixedClock clock(At(kJan31, 900000000));  // x.9 s
    EXPECT_EQ(TimeHelper::GetCurrentTimeStampSecond(), static_cast<double>(kJan31));
    EXPECT_EQ(TimeHelper::GetCurrentTimeStamp(TimeType::Second), static_cast<double>(kJan31 + 1));
    EXPECT_DOUBLE_EQ(TimeHelper::GetCurrentTimeStamp(TimeType::Millisecond), kJan31 * 1000.0 + 900.0);
  }
  {
    FixedClock clock(At(kJan31, 123456700));  // fractions of a millisecond are kept
    // Doubles near 1.7e12 lie about 0.00024 apart, so the sum is not exact and the comparison has
    // to allow a few such steps.
    EXPECT_DOUBLE_EQ(TimeHelper::GetCurrentTimeStamp(TimeType::Millisecond), kJan31 * 1000.0 + 123.4567);
  }
  // Ties go to the even number: 1706704496.5 s -> ...496, 1706704497.5 s -> ...498.
  {
    FixedClock clock(At(kJan31, 500000000));
    EXPECT_EQ(TimeHelper::GetCurrentTimeStamp(TimeType::Second), static_cast<double>(kJan31));
  }
  {
    FixedClock clock(At(kJan31 + 1, 500000000));
    EXPECT_EQ(TimeHelper::GetCurrentTimeStamp(TimeType::Second), static_cast<double>(kJan31 + 2));
  }
  {
    FixedClock clock(At(90));  // 1.5 minutes -> 2; 150 s = 2.5 minutes -> 2
    EXPECT_EQ(TimeHelper::GetCurrentTimeStamp(TimeType::Minute), 2.0);
  }
  {
    FixedClock clock(At(150));
    EXPECT_EQ(TimeHelper::GetCurrentTimeStamp(TimeType::Minute), 2.0);
    EXPECT_EQ(TimeHelper::GetCurrentTimeStamp(TimeType::Hour), 0.0);
    EXPECT_EQ(TimeHelper::GetCurrentTimeStamp(TimeType::Day), 0.0);
  }
  {
    FixedClock clock(At(kJan31));
    // nearbyint rounds ties to even by default, the same rule as the stamps; here 474084.58
    // becomes 474085.
    EXPECT_EQ(TimeHelper::GetCurrentTimeStamp(TimeType::Hour), std::nearbyint(kJan31 / 3600.0));
    EXPECT_EQ(TimeHelper::GetCurrentTimeStamp(TimeType::Day), 19754.0);  // 19753.52... rounds up
  }
}

TEST(TimeHelper, UndefinedUnitGivesZeroOrTheLocalEpoch) {
  ZoneGuard zone("Asia/Shanghai");
  EXPECT_EQ(TimeHelper::GetCurrentTimeStamp(static_cast<TimeType>(5)), 0.0);
  EXPECT_EQ(TimeHelper::GetCurrentTimeStamp(static_cast<TimeType>(-1)), 0.0);
  // The span is ignored: 12345 of an unknown unit adds nothing to the epoch, which is 08:00 in
  // Shanghai.
  EXPECT_EQ(TimeHelper::Format(TimeHelper::GetTimeWithTimeSpan(12345, static_cast<TimeType>(9))),
            "1970-01-01 08:00:00.0000000");
}

TEST(TimeHelper, LocalTimeWithTimeSpan) {
  ZoneGuard zone("Asia/Shanghai");
  EXPECT_EQ(TimeHelper::Format(TimeHelper::GetTimeWithTimeSpan(0, TimeType::Second)), "1970-01-01 08:00:00.0000000");
  EXPECT_EQ(TimeHelper::Format(TimeHelper::GetTimeWithTimeSpan(kJan31, TimeType::Second)),
            "2024-01-31 20:34:56.0000000");
  EXPECT_EQ(TimeHelper::Format(TimeHelper::GetTimeWithTimeSpan(1500, TimeType::Millisecond)),
            "1970-01-01 08:00:01.5000000");
  EXPECT_EQ(TimeHelper::Format(TimeHelper::GetTimeWithTimeSpan(90, TimeType::Minute)), "1970-01-01 09:30:00.0000000");
  EXPECT_EQ(TimeHelper::Format(TimeHelper::GetTimeWithTimeSpan(-8, TimeType::Hour)), "1970-01-01 00:00:00.0000000");
  // 1970 has 365 days, so 366 days lead to the second of January, not the first.
  EXPECT_EQ(TimeHelper::Format(TimeHelper::GetTimeWithTimeSpan(366, TimeType::Day)), "1971-01-02 08:00:00.0000000");
  // Milliseconds are cut to 32 bits first: 2^32 + 1000 ms is 1 s; 2^31 ms wraps to -2^31 ms.
  EXPECT_EQ(TimeHelper::Format(TimeHelper::GetTimeWithTimeSpan((int64_t{1} << 32) + 1000, TimeType::Millisecond)),
            "1970-01-01 08:00:01.0000000");
  // A tick is 100 ns, 10000 to a millisecond: 8 hours of zone offset less the wrapped 2147483648
  // ms.
  EXPECT_EQ(TimeHelper::GetTimeWithTimeSpan(int64_t{1} << 31, TimeType::Millisecond).time_since_epoch().count(),
            (8 * 3600000LL - 2147483648LL) * 10000);
  EXPECT_THROW(TimeHelper::GetTimeWithTimeSpan(int64_t{1} << 60, TimeType::Day), std::out_of_range);
  // 3000000 days are 2.592e18 ticks, which would still fit in 64 bits, so this is more than a
  // guard against integer overflow.
  EXPECT_THROW(TimeHelper::GetTimeWithTimeSpan(3000000, TimeType::Day), std::out_of_range);
  // Fractions of a unit are kept (to the nearest tick); milliseconds are whole.
  EXPECT_EQ(TimeHelper::Format(TimeHelper::GetTimeWithTimeSpan(1.5, TimeType::Second)), "1970-01-01 08:00:01.5000000");
  EXPECT_EQ(TimeHelper::Format(TimeHelper::GetTimeWithTimeSpan(0.5, TimeType::Day)), "1970-01-01 20:00:00.0000000");
  EXPECT_EQ(TimeHelper::Format(TimeHelper::GetTimeWithTimeSpan(-1.25, TimeType::Hour)), "1970-01-01 06:45:00.0000000");
  EXPECT_EQ(TimeHelper::Format(TimeHelper::GetTimeWithTimeSpan(1500.9, TimeType::Millisecond)), "1970-01-01 08:00:01.5000000");
  EXPECT_THROW(TimeHelper::GetTimeWithTimeSpan(std::nan(""), TimeType::Second), std::out_of_range);
  // Far beyond any integer type, so it throws instead of being cut to 32 bits like the values
  // above.
  EXPECT_THROW(TimeHelper::GetTimeWithTimeSpan(1e300, TimeType::Millisecond), std::out_of_range);
}

TEST(TimeHelper, ZoneTexts) {
  FixedClock clock(At(kJan31));  // winter in the north
  struct Case { const char* zone; const char* text; int hours; };
  // Offsets lose their minutes toward zero: +5:45 gives 5, and -3:30 gives -3, not -4. Chatham
  // stands at +13:45 because January is summer there.
  for (const Case& c : {Case{"UTC", "GMT+0", 0}, Case{"Asia/Shanghai", "GMT+8", 8}, Case{"America/New_York", "GMT-5", -5},
                        Case{"Asia/Kolkata", "GMT+5", 5}, Case{"Asia/Kathmandu", "GMT+5", 5},
                        Case{"America/St_Johns", "GMT-3", -3}, Case{"Pacific/Chatham", "GMT+13", 13}}) {
    ZoneGuard zone(c.zone);
    EXPECT_EQ(TimeHelper::GetSysTimeZone(), c.text) << c.zone;
    EXPECT_EQ(TimeHelper::GetSysGMTTimeZone(), c.hours) << c.zone;
  }
  // Summer time in New York: the offset of now.
  FixedClock summer(At(1719835200));  // 2024-07-01 12:00 UTC
  ZoneGuard zone("America/New_York");
  EXPECT_EQ(TimeHelper::GetSysTimeZone(), "GMT-4");
  EXPECT_EQ(TimeHelper::GetSysGMTTimeZone(), -4);
}

TEST(TimeHelper, LocalDateTexts) {
  FixedClock clock(At(kJan31 + 12 * 3600));  // 2024-02-01 00:34:56 UTC
  {
    ZoneGuard zone("UTC");
    EXPECT_EQ(TimeHelper::GetCurrentDateWithYMD(), "20240201");
    EXPECT_EQ(TimeHelper::GetCurrentDateWithYMDHMS(), "20240201003456");
  }
  {
    ZoneGuard zone("America/New_York");
    // Five hours back from 00:34:56 is 19:34:56 on the day before, so both day and month change.
    EXPECT_EQ(TimeHelper::GetCurrentDateWithYMD(), "20240131");
    EXPECT_EQ(TimeHelper::GetCurrentDateWithYMDHMS(), "20240131193456");
  }
}

TEST(TimeHelper, HalfHourZonesKeepTheirMinutesInStamps) {
  // Kolkata is +5:30 now and was +5:30 in 1970: local now minus local epoch equals the UTC-based stamp.
  ZoneGuard zone("Asia/Kolkata");
  FixedClock clock(At(kJan31));
  EXPECT_EQ(TimeHelper::GetCurrentTimeStamp(TimeType::Second), static_cast<double>(kJan31));
  EXPECT_EQ(TimeHelper::GetCurrentTimeStampSecond(), static_cast<double>(kJan31));
}

TEST(TimeHelper, ZonesWhoseRulesChangedSince1970) {
  FixedClock clock(At(kJan31));
  {
    // Singapore: +7:30 on 1970-01-01, +8 since 1982: stamps run 30 minutes ahead of the UTC-based ones.
    ZoneGuard zone("Asia/Singapore");
    // The stamp is UTC seconds plus the offset now minus the offset in 1970: 8:00 - 7:30 leaves
    // 1800 s.
    EXPECT_EQ(TimeHelper::GetCurrentTimeStamp(TimeType::Second), static_cast<double>(kJan31 + 1800));
    EXPECT_EQ(TimeHelper::GetCurrentTimeStampSecond(), static_cast<double>(kJan31));
    EXPECT_EQ(TimeHelper::Format(TimeHelper::GetTimeWithTimeSpan(0, TimeType::Second)), "1970-01-01 07:30:00.0000000");
  }
  {
    // Kathmandu: +5:30 then, +5:45 now.
    ZoneGuard zone("Asia/Kathmandu");
    EXPECT_EQ(TimeHelper::GetCurrentTimeStamp(TimeType::Second), static_cast<double>(kJan31 + 900));
    EXPECT_EQ(TimeHelper::Format(TimeHelper::GetTimeWithTimeSpan(0, TimeType::Second)), "1970-01-01 05:30:00.0000000");
  }
  {
    // London kept summer time all year in 1970 (+1) and is +0 in January now: an hour behind.
    ZoneGuard zone("Europe/London");
    EXPECT_EQ(TimeHelper::GetCurrentTimeStamp(TimeType::Second), static_cast<double>(kJan31 - 3600));
    EXPECT_EQ(TimeHelper::GetCurrentTimeStamp(TimeType::Hour), std::nearbyint((kJan31 - 3600) / 3600.0));
  }
  {
    // New York in summer: EDT now, EST in January 1970.
    FixedClock summer(At(1719835200));
    ZoneGuard zone("America/New_York");
    // -4 hours now minus -5 hours then puts the stamp one hour ahead.
    EXPECT_EQ(TimeHelper::GetCurrentTimeStamp(TimeType::Second), 1719835200.0 + 3600);
  }
}

TEST(TimeHelper, FuncCostTime) {
  // On the real clock: a function that runs until the UTC clock has moved 3 ms costs at least that.
  const double ms = TimeHelper::FuncCostTime([] {
    const auto until = system_clock::now() + milliseconds(3);
    while (system_clock::now() < until) {
    }
  });
  EXPECT_GE(ms, 3.0);
  int calls = 0;
  int64_t fake = 0;
  // Each reading moves the clock on, so a result of 1.5 means that the end reading directly
  // follows the start reading. The lambda refers to the local variable fake, so the clock must be
  // reset before the test returns.
  TimeHelper::SetClockForTesting([&] { return At(0, (fake += 1500000)); });  // 1.5 ms per reading
  EXPECT_DOUBLE_EQ(TimeHelper::FuncCostTime([&] { ++calls; }), 1.5);
  TimeHelper::SetClockForTesting({});
  EXPECT_EQ(calls, 1);
}

TEST(TimeHelper, RealClockIsConsistent) {
  const double a = TimeHelper::GetCurrentTimeStampMillisecond();
  // Read after a and cut to whole milliseconds, so it is not smaller unless the system clock is
  // set back in between. The 5 s allowed below leave room for a slow machine.
  const double b = static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  EXPECT_LE(a, b);
  EXPECT_LT(b - a, 5000.0);
}

}  // namespace
