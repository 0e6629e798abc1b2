/*
 * Derives time stamps, local date texts and zone offsets from one replaceable clock. Readings pass
 * through Now() and are floored to 100-nanosecond ticks since 1970, which the callers then shift,
 * divide or format as integers. Local results add the C library's zone offset for a given UTC
 * second, so the offset in 1970 and the offset today can differ within one calculation. The clock
 * slot is the only state kept here between calls, and replacing it affects every later reading.
 */
#include "host/net/time_helper.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace Common::Utils {
namespace {

using Ticks = TimeHelper::Ticks;
using TimeType = TimeHelper::TimeType;

constexpr int64_t kTicksPerMillisecond = 10000;
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerMinute = 600000000;
constexpr int64_t kTicksPerHour = 36000000000;
constexpr int64_t kTicksPerDay = 864000000000;
// The runtime's date range: 0001-01-01 to 9999-12-31 23:59:59.9999999, as ticks from 1970.
constexpr int64_t kMinTicks = -TimeHelper::kEpochTicks;
constexpr int64_t kMaxTicks = 3155378975999999999 - TimeHelper::kEpochTicks;

// The clock is built on first use, so it exists even when called during static initialisation. It
// starts empty, which makes Now() use the system clock.
TimeHelper::Clock& ClockSlot() {
  static TimeHelper::Clock clock;
  return clock;
}

std::chrono::system_clock::time_point Now() {
  const auto& clock = ClockSlot();
  return clock ? clock() : std::chrono::system_clock::now();
}

// UTC ticks since 1970 of a time point, rounded down to a whole tick.
int64_t UtcTicks(std::chrono::system_clock::time_point t) {
  return std::chrono::floor<Ticks>(t.time_since_epoch()).count();
}

// C++ division truncates toward zero, while this rounds down: one tick before 1970 gives
// FloorDiv(-1, 10000000) = -1, not 0, so it belongs to the second before the epoch.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The zone's offset from UTC, in seconds, at the given UTC second.
long OffsetAt(int64_t utcSecond) {
  const time_t t = static_cast<time_t>(utcSecond);
  struct tm tm{};
  // localtime_r need not reread TZ by itself, so tzset comes first to pick up a changed zone.
  tzset();
  if (!localtime_r(&t, &tm)) return 0;
  return tm.tm_gmtoff;
}

struct tm LocalTm(int64_t utcSecond) {
  const time_t t = static_cast<time_t>(utcSecond);
  struct tm tm{};
  tzset();
  localtime_r(&t, &tm);
  return tm;
}

// Local now minus the local epoch, in ticks.
int64_t LocalSpanTicks() {
  const int64_t utc = UtcTicks(Now());
  const int64_t offsetNow = OffsetAt(FloorDiv(utc, kTicksPerSecond));
  const int64_t offsetEpoch = OffsetAt(0);
  // Both ends are local readings, so only the change of offset matters. A zone at +1 hour in 1970
  // and +2 hours now adds 3600 seconds; with equal offsets the result is the plain UTC span.
  return utc + (offsetNow - offsetEpoch) * kTicksPerSecond;
}

double RoundHalfEven(double x) {
  const double r = std::round(x);  // halves away from zero
  // On a tie, halving first makes the result even: 2.5 becomes 1.25, then 1, then 2, and 3.5
  // becomes 1.75, then 2, then 4.
  if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
  return r;
}

int64_t UtcTicksSinceYearOne() { return UtcTicks(Now()) + TimeHelper::kEpochTicks; }

std::string Strftime(const char* format) {
  const int64_t second = FloorDiv(UtcTicks(Now()), kTicksPerSecond);
  struct tm tm = LocalTm(second);
  char buffer[64];
  // strftime returns 0 when the text does not fit, which would give an empty string; the formats
  // used here need at most 14 characters for four-digit years.
  const size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
  return std::string(buffer, n);
}

}  // namespace

double TimeHelper::FuncCostTime(const std::function<void()>& _func) {
  const auto start = Now();
  // An empty function is skipped, and an exception from the call passes through without a time
  // being returned.
  if (_func) _func();
  const auto end = Now();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double TimeHelper::GetCurrentTimeStamp(TimeType timeType) {
  const double ticks = static_cast<double>(LocalSpanTicks());
  switch (timeType) {
    case TimeType::Millisecond: return ticks / kTicksPerMillisecond;
    case TimeType::Second: return RoundHalfEven(ticks / kTicksPerSecond);
    case TimeType::Minute: return RoundHalfEven(ticks / kTicksPerMinute);
    case TimeType::Hour: return RoundHalfEven(ticks / kTicksPerHour);
    case TimeType::Day: return RoundHalfEven(ticks / kTicksPerDay);
  }
  return 0;
}

TimeHelper::LocalDateTime TimeHelper::GetTimeWithTimeSpan(double timeDif, TimeType timeType) {
  // This is what a local clock showed at the UTC epoch, for example 08:00 for an offset of +8
  // hours.
  const int64_t epoch = OffsetAt(0) * kTicksPerSecond;
  const auto outOfRange = [] { return std::out_of_range("TimeHelper: the date-time is outside the years 1 to 9999"); };
  if (!std::isfinite(timeDif)) throw outOfRange();
  int64_t unit = 0;
  switch (timeType) {
    case TimeType::Millisecond: {
      // Whole milliseconds, cut to 32 bits.
      if (std::fabs(timeDif) >= 9.2e18) throw outOfRange();
      const auto whole = static_cast<int64_t>(std::trunc(timeDif));
      // Going through unsigned types keeps the low 32 bits: 4294967297 becomes 1 and 2147483648
      // becomes -2147483648.
      timeDif = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole))));
      unit = kTicksPerMillisecond;
      break;
    }
    case TimeType::Second: unit = kTicksPerSecond; break;
    case TimeType::Minute: unit = kTicksPerMinute; break;
    case TimeType::Hour: unit = kTicksPerHour; break;
    case TimeType::Day: unit = kTicksPerDay; break;
  }
  if (unit == 0) return LocalDateTime(Ticks(epoch));
  // Whole values multiply exactly; a fraction is rounded to the nearest tick.
  const double ticks = timeDif * static_cast<double>(unit);
  // Written as a negated comparison so that an infinite product is refused too. It also guarantees
  // that neither branch below overflows.
  if (!(std::fabs(ticks) < 9.2e18)) throw outOfRange();
  // Whole values below 9.0e15 are exact in a double, so they multiply as integers; 1.5 seconds
  // takes the other branch and gives 15000000 ticks.
  const int64_t delta = std::trunc(timeDif) == timeDif && std::fabs(timeDif) < 9.0e15
                            ? static_cast<int64_t>(timeDif) * unit
                            : static_cast<int64_t>(std::llround(ticks));
  int64_t result = 0;
  // The overflow test comes first, so the range is checked only on a valid sum.
  if (__builtin_add_overflow(epoch, delta, &result) || result < kMinTicks || result > kMaxTicks) throw outOfRange();
  return LocalDateTime(Ticks(result));
}

double TimeHelper::GetCurrentTimeStampMillisecond() {
  // The year-one offset cancels out, leaving UTC ticks since 1970 with no zone applied. Integer
  // division drops the remainder, so 1.9 seconds counts as 1 in the second variant, where
  // GetCurrentTimeStamp would round to 2.
  return static_cast<double>((UtcTicksSinceYearOne() - kEpochTicks) / kTicksPerMillisecond);
}
double TimeHelper::GetCurrentTimeStampSecond() {
  return static_cast<double>((UtcTicksSinceYearOne() - kEpochTicks) / kTicksPerSecond);
}
double TimeHelper::GetCurrentTimeStampMinute() {
  return static_cast<double>((UtcTicksSinceYearOne() - kEpochTicks) / kTicksPerMinute);
}
double TimeHelper::GetCurrentTimeStampHour() {
  return static_cast<double>((UtcTicksSinceYearOne() - kEpochTicks) / kTicksPerHour);
}
double TimeHelper::GetCurrentTimeStampDay() {
  return static_cast<double>((UtcTicksSinceYearOne() - kEpochTicks) / kTicksPerDay);
}

std::string TimeHelper::GetCurrentDateWithYMD() { return Strftime("%Y%m%d"); }
std::string TimeHelper::GetCurrentDateWithYMDHMS() { return Strftime("%Y%m%d%H%M%S"); }

std::string TimeHelper::GetSysTimeZone() {
  const long offset = OffsetAt(FloorDiv(UtcTicks(Now()), kTicksPerSecond));
  // The sign is removed before dividing and written separately; an offset of 19800 seconds gives
  // GMT+5.
  const long hours = (offset < 0 ? -offset : offset) / 3600;
  return std::string("GMT") + (offset < 0 ? "-" : "+") + std::to_string(hours);
}

int32_t TimeHelper::GetSysGMTTimeZone() {
  const long offset = OffsetAt(FloorDiv(UtcTicks(Now()), kTicksPerSecond));
  return static_cast<int32_t>(offset / 3600);
}

std::string TimeHelper::Format(LocalDateTime time) {
  const int64_t ticks = time.time_since_epoch().count();
  // Rounding down keeps inDay non-negative before 1970: tick -1 falls on day -1 with 863999999999
  // ticks into it, printed as 1969-12-31 23:59:59.9999999.
  const int64_t days = FloorDiv(ticks, kTicksPerDay);
  const int64_t inDay = ticks - days * kTicksPerDay;
  const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
  const int64_t h = inDay / kTicksPerHour, m = inDay / kTicksPerMinute % 60, s = inDay / kTicksPerSecond % 60;
  const int64_t f = inDay % kTicksPerSecond;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02lld:%02lld:%02lld.%07lld", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<long long>(h),
                static_cast<long long>(m), static_cast<long long>(s), static_cast<long long>(f));
  return buffer;
}

void TimeHelper::SetClockForTesting(Clock clock) { ClockSlot() = std::move(clock); }

}  // namespace Common::Utils
