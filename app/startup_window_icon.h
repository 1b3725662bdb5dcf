// The start-up window's centre icon made see-through where its mask says so.
#pragma once

#include <QImage>

namespace StartupWindowIcon {

// The icon, at its own size, with the mask laid over it from the top left corner unscaled: black in
// the mask shows the icon, white hides it, greys let it through in part. Where the mask is smaller
// than the icon, the rest of the icon shows. A missing icon or a missing mask gives a null image, so
// nothing is drawn rather than an icon without its shape.
QImage MaskedIcon(const QImage& icon, const QImage& mask);

}  // namespace StartupWindowIcon
