// Case-insensitive text equality over UTF-8 byte strings.
#include "platform/text_compare.h"

#include <QString>
#include <QStringDecoder>

namespace platform {
namespace {

// Lengths must match first; each byte then folds only A to Z down by 32 (for example 'Q' 0x51 to
// 'q' 0x71), and every other byte, 0x80 and above included, must match exactly.
bool AsciiFoldEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
    if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Decodes strictly: nullopt-like empty result flagged through ok when the bytes are not UTF-8.
QString DecodeUtf8(std::string_view s, bool& ok) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
  ok = !decoder.hasError();
  return text;
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Byte-identical texts match at once, before any decoding.
  if (a == b) return true;
  // All-ASCII texts skip Qt entirely, since the byte fold gives the full answer there.
  if (IsAscii(a) && IsAscii(b)) return AsciiFoldEquals(a, b);
  bool ok_a = false;
  bool ok_b = false;
  const QString qa = DecodeUtf8(a, ok_a);
  const QString qb = DecodeUtf8(b, ok_b);
  // When either side is not UTF-8 the byte fold decides, so "\xFFA" matches "\xFFa" but never
  // "\xFEa".
  if (!ok_a || !ok_b) return AsciiFoldEquals(a, b);
  return QString::compare(qa, qb, Qt::CaseInsensitive) == 0;
}

}  // namespace platform
