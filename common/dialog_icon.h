// The message dialog's icon: its picture scaled to a size, made transparent where its mask says.
#pragma once

#include <QImage>
#include <QSize>

namespace gDialogFunctions {

// Both pictures are scaled from their whole area to the whole size. The mask is black where the
// picture shows and white where it does not (grey between). A null picture or mask gives a null
// image, and the caller draws nothing.
QImage MaskedIcon(const QImage& picture, const QImage& mask, QSize size);

}  // namespace gDialogFunctions
