// Scaling the icon and applying its mask.
#include "common/dialog_icon.h"

#include <QPainter>

namespace gDialogFunctions {

QImage MaskedIcon(const QImage& picture, const QImage& mask, QSize size) {
  if (picture.isNull() || mask.isNull() || size.isEmpty()) return QImage();
  QImage icon(size, QImage::Format_ARGB32);
  icon.fill(Qt::white);
  {
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), picture, picture.rect());
  }
  QImage alpha = mask.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_Grayscale8);
  alpha.invertPixels();  // black in the mask is fully opaque
  icon.setAlphaChannel(alpha);
  return icon;
}

}  // namespace gDialogFunctions
