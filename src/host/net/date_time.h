#pragma once
// A local date-time as scripts get it from the time helper: its parts, its ticks and its text.
#include <cstdint>
#include <string>

#include "host/net/time_helper.h"

namespace Common::Utils {

class DateTime {
 public:
  explicit DateTime(TimeHelper::LocalDateTime time = TimeHelper::dtOriginTime) : time_(time) {}

  int Year() const;
  int Month() const;        // 1 to 12
  int Day() const;          // 1 to 31
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;
  int DayOfWeek() const;    // 0 Sunday to 6 Saturday
  int DayOfYear() const;    // 1 to 366
  // 100-nanosecond ticks since 0001-01-01 00:00:00.
  int64_t Ticks() const { return time_.time_since_epoch().count() + TimeHelper::kEpochTicks; }
  // "yyyy-MM-dd HH:mm:ss.fffffff".
  std::string ToString() const { return TimeHelper::Format(time_); }
  TimeHelper::LocalDateTime time() const { return time_; }

 private:
  TimeHelper::LocalDateTime time_;
};

}  // namespace Common::Utils
