// A moment in local time, with its texts in the system's date and time formats.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QDateTime>

namespace platform {

class Date {
 public:
  Date();  // now
  explicit Date(QDateTime moment);
  // A file time as the OS gives it (seconds and nanoseconds since the Unix epoch). Nanoseconds
  // outside 0 to 999,999,999 carry into the seconds. None for a moment that a Date cannot hold
  // (beyond about 292 million years either side of 1970), which only made-up metadata gives.
  static std::optional<Date> FromUnixTime(std::int64_t seconds, std::int64_t nanoseconds = 0);

  std::string LongDate() const;   // the system locale's long date
  std::string LongTime() const;   // the system locale's long time
  std::string ShortDate() const;  // the system locale's short date
  std::string ShortTime() const;  // the system locale's short time
  // Whole seconds since the Unix epoch, rounded down, so moments within one second share it.
  std::int64_t TotalSeconds() const;

  const QDateTime& ToQDateTime() const { return moment_; }

 private:
  QDateTime moment_;
};

}  // namespace platform
