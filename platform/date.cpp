// Date over QDateTime and the system locale.
#include "platform/date.h"

#include <limits>

#include <QLocale>
#include <QTimeZone>

namespace platform {

Date::Date() : moment_(QDateTime::currentDateTime()) {}

Date::Date(QDateTime moment) : moment_(std::move(moment)) {}

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
// Milliseconds since the epoch must fit in 64 bits; the day to spare keeps any time zone's offset,
// added on the way to local time, inside as well.
constexpr std::int64_t kLimitSeconds = std::numeric_limits<std::int64_t>::max() / 1000 - 86400;

bool Holdable(std::int64_t seconds) {
  return seconds >= -kLimitSeconds && seconds <= kLimitSeconds;
}

}  // namespace

std::optional<Date> Date::FromUnixTime(std::int64_t seconds, std::int64_t nanoseconds) {
  // Checked before the carry as well, so that adding it cannot overflow either.
  if (!Holdable(seconds)) return std::nullopt;
  std::int64_t carry = nanoseconds / kNanosecondsPerSecond;
  std::int64_t rest = nanoseconds % kNanosecondsPerSecond;
  if (rest < 0) {
    rest += kNanosecondsPerSecond;
    --carry;
  }
  seconds += carry;
  if (!Holdable(seconds)) return std::nullopt;
  return Date(QDateTime::fromMSecsSinceEpoch(seconds * 1000 + rest / 1000000).toLocalTime());
}

std::string Date::LongDate() const {
  return QLocale::system().toString(moment_.date(), QLocale::LongFormat).toStdString();
}

std::string Date::LongTime() const {
  return QLocale::system().toString(moment_.time(), QLocale::LongFormat).toStdString();
}

std::string Date::ShortDate() const {
  return QLocale::system().toString(moment_.date(), QLocale::ShortFormat).toStdString();
}

std::string Date::ShortTime() const {
  return QLocale::system().toString(moment_.time(), QLocale::ShortFormat).toStdString();
}

std::int64_t Date::TotalSeconds() const {
  const qint64 ms = moment_.toMSecsSinceEpoch();
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

}  // namespace platform
