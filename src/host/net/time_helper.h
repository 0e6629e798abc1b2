#pragma once
// Unix-epoch time stamps in several units, local date texts, the local time-zone offset and a stopwatch for
// one call. Local time is the C library's (localtime_r, which honours TZ), including the zone's historical
// rules: the epoch is converted to local time with the zone's rules of 1970-01-01.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace Common::Utils {

class TimeHelper {
 public:
  enum class TimeType { Millisecond = 0, Second = 1, Minute = 2, Hour = 3, Day = 4 };

  // 100-nanosecond ticks, the runtime's unit of date-times.
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
  // A date-time without a zone (a local wall-clock reading), counted from 1970-01-01 00:00:00.
  using LocalDateTime = std::chrono::local_time<Ticks>;

  // Ticks from 0001-01-01 to 1970-01-01.
  static constexpr int64_t kEpochTicks = 621355968000000000;
  // 1970-01-01 00:00:00 without a zone.
  static constexpr LocalDateTime dtOriginTime{};

  // Runs the function and returns the elapsed wall-clock (UTC) time in milliseconds, with fractions.
  static double FuncCostTime(const std::function<void()>& _func);

  // Local now minus the epoch converted to local time. Millisecond: the total with fractions; Second to
  // Day: the total in that unit rounded to the nearest whole number, ties to even; any other value: 0.
  static double GetCurrentTimeStamp(TimeType timeType);

  // The epoch converted to local time, plus timeDif of the unit, fractions kept to the nearest tick (for
  // Millisecond timeDif is first truncated to a 32-bit whole number, two's complement); any other unit
  // value gives the local epoch itself. A result outside the years 1 to 9999, or a timeDif that is not
  // a number, throws std::out_of_range.
  static LocalDateTime GetTimeWithTimeSpan(double timeDif, TimeType timeType);

  // (UTC ticks now - kEpochTicks) divided (whole-number division) by the unit's ticks.
  static double GetCurrentTimeStampMillisecond();
  static double GetCurrentTimeStampSecond();
  static double GetCurrentTimeStampMinute();
  static double GetCurrentTimeStampHour();
  static double GetCurrentTimeStampDay();

  // Local date "yyyyMMdd" and date-time "yyyyMMddHHmmss".
  static std::string GetCurrentDateWithYMD();
  static std::string GetCurrentDateWithYMDHMS();

  // "GMT" + the local offset from UTC now in whole hours (toward zero), with its sign: GMT+8, GMT-5, GMT+0.
  static std::string GetSysTimeZone();
  // The same whole hours: 8, -5, 0.
  static int32_t GetSysGMTTimeZone();

  // "yyyy-MM-dd HH:mm:ss.fffffff" of a local date-time.
  static std::string Format(LocalDateTime time);

  // Replaces the UTC clock (tests); an empty function restores the system clock.
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  static void SetClockForTesting(Clock clock);
};

}  // namespace Common::Utils
