// ElideFolderPath: the longest end of a path that a label can show, with its start before "…".
#include "scanner/path_elision.h"

#include <climits>
#include <optional>

#include <QFontMetrics>
#include <QStringList>

namespace scanner {
namespace {

const QString kEllipsis(QChar(0x2026));

// Measured with the flags that a word-wrapped, top-left aligned QLabel draws its text with.
bool Fits(const QString& text, const QFontMetrics& metrics, QSize box) {
  const QRect needed = metrics.boundingRect(QRect(0, 0, box.width(), INT_MAX),
                                            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
  return needed.width() <= box.width() && needed.height() <= box.height();
}

}  // namespace

QString ElideFolderPath(const QString& path, const QFont& font, QSize box) {
  const QFontMetrics metrics(font);
  if (Fits(path, metrics, box)) return path;
  const QStringList parts = path.split(QLatin1Char('/'));
  const qsizetype n = parts.size();
  // The first head parts and the last tail parts, with "…" for at least one part between them.
  const auto joined = [&](qsizetype head, qsizetype tail) {
    return parts.mid(0, head).join(QLatin1Char('/')) + QLatin1Char('/') + kEllipsis + QLatin1Char('/') +
           parts.mid(n - tail).join(QLatin1Char('/'));
  };
  // The first head parts and as many of the last ones as fit, then as many more of the first ones.
  const auto widest = [&](qsizetype min_head) -> std::optional<QString> {
    for (qsizetype tail = n - 1 - min_head; tail >= 1; --tail) {
      if (!Fits(joined(min_head, tail), metrics, box)) continue;
      qsizetype head = n - tail - 1;
      while (head > min_head && !Fits(joined(head, tail), metrics, box)) --head;
      return joined(head, tail);
    }
    return std::nullopt;
  };
  // The first folder says which disk or home the path is on, so it is kept when it can be; the end
  // tells folders apart, so it comes next.
  const qsizetype first_folder = parts.front().isEmpty() ? 2 : 1;
  if (std::optional<QString> shown = widest(first_folder)) return *shown;
  if (first_folder > 1)
    if (std::optional<QString> shown = widest(1)) return *shown;
  // Not even the last name fits whole: as much of the path's end as fits, never half a character.
  QString shown = kEllipsis;
  for (qsizetype from = path.size() - 1; from >= 0; --from) {
    if (path.at(from).isLowSurrogate()) continue;
    const QString longer = kEllipsis + path.mid(from);
    if (!Fits(longer, metrics, box)) break;
    shown = longer;
  }
  return shown;
}

}  // namespace scanner
