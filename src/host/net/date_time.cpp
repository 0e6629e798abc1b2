/*
 * Splits a local time, counted in 100-nanosecond ticks from 1970-01-01, into calendar and clock
 * parts. Days gives the day number and InDay the ticks left within that day; the date getters go
 * through the calendar types of chrono, the clock getters divide the remainder.
 */
#include "host/net/date_time.h"

#include <chrono>

namespace Common::Utils {
namespace {

constexpr int64_t kTicksPerDay = 864000000000;

// Rounds down also before 1970, where plain division would round towards zero. One tick before the
// epoch gives day -1, and InDay then gives 863999999999, the last tick of that day, so clock parts
// are never negative.
int64_t Days(TimeHelper::LocalDateTime t) {
  const int64_t ticks = t.time_since_epoch().count();
  return ticks >= 0 ? ticks / kTicksPerDay : -((-ticks + kTicksPerDay - 1) / kTicksPerDay);
}
int64_t InDay(TimeHelper::LocalDateTime t) { return t.time_since_epoch().count() - Days(t) * kTicksPerDay; }
std::chrono::year_month_day Ymd(TimeHelper::LocalDateTime t) {
  return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{Days(t)}}};
}

}  // namespace

int DateTime::Year() const { return static_cast<int>(Ymd(time_).year()); }
int DateTime::Month() const { return static_cast<int>(static_cast<unsigned>(Ymd(time_).month())); }
int DateTime::Day() const { return static_cast<int>(static_cast<unsigned>(Ymd(time_).day())); }
int DateTime::Hour() const { return static_cast<int>(InDay(time_) / 36000000000); }
// 600000000 ticks make a minute; the remainder by 60 drops the full hours.
int DateTime::Minute() const { return static_cast<int>(InDay(time_) / 600000000 % 60); }
int DateTime::Second() const { return static_cast<int>(InDay(time_) / 10000000 % 60); }
int DateTime::Millisecond() const { return static_cast<int>(InDay(time_) / 10000 % 1000); }
int DateTime::DayOfWeek() const {
  return static_cast<int>(std::chrono::weekday{std::chrono::sys_days{std::chrono::days{Days(time_)}}}.c_encoding());
}
int DateTime::DayOfYear() const {
  const auto ymd = Ymd(time_);
  const auto jan1 = std::chrono::sys_days{ymd.year() / std::chrono::January / 1};
  // January 1 is day 1, so February 1 gives 31 + 1 = 32.
  return static_cast<int>((std::chrono::sys_days{ymd} - jan1).count()) + 1;
}

}  // namespace Common::Utils
