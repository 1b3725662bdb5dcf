// Localised-text lookup through Qt's translators.
#include "platform/localized_string.h"

#include <QCoreApplication>
#include <QString>

namespace platform {

std::string GetLocalizedString(std::string_view key, std::string_view default_text) {
  const std::size_t dot = key.find('.');
  if (dot == std::string_view::npos || QCoreApplication::instance() == nullptr)
    return std::string(default_text);
  const std::string context(key.substr(0, dot));
  const std::string source(key.substr(dot + 1));
  const QString translated = QCoreApplication::translate(context.c_str(), source.c_str());
  // Without a translation Qt hands back the source text itself, which is the constant's name.
  if (translated.isEmpty() || translated == QLatin1String(source.c_str())) return std::string(default_text);
  return translated.toStdString();
}

}  // namespace platform
