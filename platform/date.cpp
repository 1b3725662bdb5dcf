// Date over QDateTime and the system locale.
#include "platform/date.h"

#include <QLocale>
#include <QTimeZone>

namespace platform {

Date::Date() : moment_(QDateTime::currentDateTime()) {}

Date::Date(QDateTime moment) : moment_(std::move(moment)) {}

Date Date::FromUnixTime(std::int64_t seconds, std::int64_t nanoseconds) {
  const qint64 ms = seconds * 1000 + nanoseconds / 1000000;
  return Date(QDateTime::fromMSecsSinceEpoch(ms).toLocalTime());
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
