// The masked centre icon, composed with Qt's own alpha-channel handling.
#include "app/startup_window_icon.h"

#include <QPainter>

namespace StartupWindowIcon {

QImage MaskedIcon(const QImage& icon, const QImage& mask) {
  if (icon.isNull() || mask.isNull()) return {};

  // The mask at the icon's size: cut off where it is larger, opaque (black) where it does not reach.
  QImage fitted(icon.size(), QImage::Format_RGB32);
  fitted.fill(Qt::black);
  {
    QPainter painter(&fitted);
    painter.drawImage(0, 0, mask);
  }
  // Qt reads a grey alpha channel as opacity, white opaque; the mask means the reverse.
  QImage alpha = fitted.convertToFormat(QImage::Format_Grayscale8);
  alpha.invertPixels();

  QImage masked = icon.convertToFormat(QImage::Format_ARGB32);
  masked.setAlphaChannel(alpha);
  return masked;
}

}  // namespace StartupWindowIcon
